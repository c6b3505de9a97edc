#include "http/access_log.h"

#include "support/clock.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace service {

std::string AccessLog::redactedPath(const std::string &path)
{
    static const std::string downloads = "/tuneshelf/motec_data/";
    if (path.rfind(downloads, 0) == 0) {
        return downloads + "...";
    }
    std::string out;
    for (const char c : path.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    return out;
}

void AccessLog::write(const httplib::Request &request, const httplib::Response &response,
                      double seconds)
{
    const std::string time = Clock::isoUtc(Clock().now());
    std::string line;
    if (format_ == Format::Json) {
        nlohmann::ordered_json entry = {
            {"time", time},
            {"client", request.remote_addr},
            {"method", request.method.substr(0, 16)},
            {"path", redactedPath(request.path)},
            {"status", response.status},
            {"ms", std::round(seconds * 1e6) / 1e3},
        };
        line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } else {
        line = time + " " + request.remote_addr + " " + request.method + " " +
               redactedPath(request.path) + " " + std::to_string(response.status) + "\n";
    }
    std::lock_guard lock(mutex_);
    std::cerr << line << std::flush;
}

} // namespace service
