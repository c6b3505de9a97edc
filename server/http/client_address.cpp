#include "http/client_address.h"

#include <httplib.h>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace service {

namespace {

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The address's 16 bytes (IPv4 as mapped into IPv6); empty for text that is no address.
std::string addressBytes(const std::string &address)
{
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET, address.c_str(), bytes.data() + 12) == 1) {
        bytes[10] = bytes[11] = 0xff;
    } else if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) {
        return "";
    }
    return std::string(bytes.begin(), bytes.end());
}

// Proxies are trusted by their exact address.
bool isTrusted(const std::string &address, const std::vector<std::string> &trustedProxies)
{
    const std::string bytes = addressBytes(address);
    return !bytes.empty() &&
           std::any_of(trustedProxies.begin(), trustedProxies.end(),
                       [&](const std::string &proxy) { return addressBytes(proxy) == bytes; });
}

} // namespace

std::string addressKey(const std::string &address)
{
    std::array<unsigned char, 16> bytes{};
    if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
        return address;
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) {
        return "";
    }
    static constexpr std::array<unsigned char, 12> mapped = {0, 0, 0, 0, 0,    0,
                                                             0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(mapped.begin(), mapped.end(), bytes.begin())) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
        return text;
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return prefix;
}

std::string clientAddress(const httplib::Request &request,
                          const std::vector<std::string> &trustedProxies)
{
    std::string peer = addressKey(request.remote_addr);
    if (!isTrusted(request.remote_addr, trustedProxies) || !request.has_header("X-Forwarded-For")) {
        return peer.empty() ? request.remote_addr : peer;
    }
    // Each proxy appends the address it saw; read from the right, past our own proxies.
    std::vector<std::string> hops;
    const auto count = request.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string value = request.get_header_value("X-Forwarded-For", i);
        std::size_t start = 0;
        while (start <= value.size()) {
            const auto comma = value.find(',', start);
            hops.push_back(trimmed(value.substr(start, comma - start)));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (isTrusted(*hop, trustedProxies)) {
            continue;
        }
        const std::string key = addressKey(*hop);
        // A hop that is no address was written by someone we cannot trust: count the proxy.
        return key.empty() ? peer : key;
    }
    return peer;
}

} // namespace service
