// One line per request on standard error: time, client, method, path and status, as plain
// text or as a JSON object (with the time the request took). Bodies, form fields and query
// strings are never written, and the names in download addresses (each is the capability
// to fetch a log) are left out.
#pragma once

#include <mutex>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace service {

class AccessLog {
public:
    enum class Format { Text, Json };

    explicit AccessLog(Format format = Format::Text) : format_(format) {}

    // `seconds`: from the whole request to its reply written.
    void write(const httplib::Request &request, const httplib::Response &response, double seconds);

    static std::string redactedPath(const std::string &path);

private:
    Format format_;
    std::mutex mutex_;
};

} // namespace service
