// One line per request on standard error: time, client, method, path and status. Bodies,
// form fields and query strings are never written, and the names in download addresses
// (each is the capability to fetch a log) are left out.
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
    void write(const httplib::Request &request, const httplib::Response &response);

    static std::string redactedPath(const std::string &path);

private:
    std::mutex mutex_;
};

} // namespace service
