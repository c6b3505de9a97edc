// cpp-httplib's server with its request handling opened to ConnectionFront: the front owns
// the sockets and hands over one request at a time on a stream of its own.
//
// This reaches into two protected members of httplib::Server, which the library may change
// in any release without notice: process_request() and the listening-socket field svr_sock_.
// What the front relies on beyond their names and types:
//   - process_request() reads the request line and headers from the stream it is given and,
//     for a route registered with a ContentReader, reads no body of its own;
//   - a reply from a content provider is streamed only while svr_sock_ holds a socket, and
//     ends once it holds INVALID_SOCKET.
// So the build stops on any other version of the library until these have been checked
// against it (the service tests' marketplace, download and stop cases exercise them).
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <type_traits>

namespace service {

inline constexpr std::string_view checkedHttplibVersion = "0.11.4";
static_assert(std::string_view(CPPHTTPLIB_VERSION) == checkedHttplibVersion,
              "HttpServer relies on httplib::Server's process_request() and svr_sock_ as "
              "cpp-httplib 0.11.4 has them: check them against this version (see "
              "http/http_server.h), then update checkedHttplibVersion");

class HttpServer : public httplib::Server {
public:
    // Reads one request from the stream, routes it and writes the reply. False when the
    // connection cannot carry another request; `clientClosed` is set when the client
    // asked to close it.
    bool serveRequest(httplib::Stream &stream, bool closeAfter, bool &clientClosed)
    {
        return process_request(stream, closeAfter, clientClosed, nullptr);
    }

    // cpp-httplib streams a reply from a content provider only while it believes its own
    // listening socket open: the front tells it which socket listens, and -1 once none does.
    void setListeningSocket(int fd) { svr_sock_ = fd; }

private:
    using ProcessRequest = bool (httplib::Server::*)(
        httplib::Stream &, bool, bool &, const std::function<void(httplib::Request &)> &);
    static_assert(std::is_same_v<decltype(&HttpServer::process_request), ProcessRequest>,
                  "httplib::Server::process_request() changed its signature");
    static_assert(std::is_same_v<decltype(svr_sock_), std::atomic<::socket_t>>,
                  "httplib::Server::svr_sock_ is no longer the listening socket's atomic");
    static_assert(std::is_same_v<::socket_t, int> && INVALID_SOCKET == -1,
                  "the front's socket descriptors are no longer cpp-httplib's sockets");
};

} // namespace service
