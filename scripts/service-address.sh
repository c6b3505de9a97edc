# Sourced by scripts/run (and its test). local_service_port URL prints the port when URL is
# the address of a service on this machine (http://127.0.0.1:PORT or http://localhost:PORT,
# optionally with a final "/"), and prints nothing for any other address.
local_service_port() {
  local re='^http://(127\.0\.0\.1|localhost):([0-9]{1,5})/?$'
  if [[ "$1" =~ $re ]] && [ "${BASH_REMATCH[2]}" -ge 1 ] && [ "${BASH_REMATCH[2]}" -le 65535 ]; then
    echo "${BASH_REMATCH[2]}"
  fi
}
