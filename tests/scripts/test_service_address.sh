#!/usr/bin/env bash
# scripts/run starts a local service only for a local address, with the port it names.
set -u
. "$(dirname "$0")/../../scripts/service-address.sh"
failed=0
check() { # URL EXPECTED-PORT (empty: no local service)
  local got
  got="$(local_service_port "$1")"
  if [ "$got" != "$2" ]; then
    echo "FAIL: '$1' gave '$got', expected '$2'"
    failed=1
  fi
}
check "http://127.0.0.1:8787" 8787
check "http://localhost:9000/" 9000
check "https://tuneshelf.example.org" ""
check "https://127.0.0.1:8787" ""
check "http://127.0.0.1" ""
check "http://127.0.0.1:8787/tuneshelf" ""
check "http://127.0.0.1.evil.org:8787" ""
check "http://127.0.0.1:0" ""
check "http://127.0.0.1:99999" ""
check "http://127.0.0.1:87;rm -rf x" ""
check "" ""
[ $failed -eq 0 ] && echo "all addresses read as expected"
exit $failed
