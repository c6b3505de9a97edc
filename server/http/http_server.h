// cpp-httplib's server with its request handling opened to ConnectionFront: the front owns
// the sockets and hands over one request at a time on a stream of its own.
#pragma once

#include <httplib.h>

namespace service {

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
};

} // namespace service
