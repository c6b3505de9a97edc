// The address a request comes from, as the per-address limits count it. Behind a
// reverse proxy every connection comes from the proxy; only then, and only when the
// operator named that proxy, is X-Forwarded-For read: its last address that is not
// itself a trusted proxy is the client's. IPv6 clients are counted by their /64 network,
// since one host commonly holds a whole one.
#pragma once

#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace service {

std::string clientAddress(const httplib::Request &request,
                          const std::vector<std::string> &trustedProxies);

// The text by which an address is counted: IPv4 as it is, IPv6 as its /64 prefix, an
// IPv4 address mapped into IPv6 as the IPv4 address. Empty for text that is no address.
std::string addressKey(const std::string &address);

} // namespace service
