#include "http/access_log.h"

#include "support/clock.h"

#include <httplib.h>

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

void AccessLog::write(const httplib::Request &request, const httplib::Response &response)
{
    const std::string line = Clock::isoUtc(Clock().now()) + " " + request.remote_addr + " " +
                             request.method + " " + redactedPath(request.path) + " " +
                             std::to_string(response.status) + "\n";
    std::lock_guard lock(mutex_);
    std::cerr << line << std::flush;
}

} // namespace service
