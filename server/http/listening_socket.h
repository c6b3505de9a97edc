// The service's listening socket: bound, non-blocking, and giving out the connections
// waiting in its queue, each with TCP_NODELAY set and its peer's address.
#pragma once

#include <string>

namespace service {

class ListeningSocket {
public:
    ListeningSocket() = default;
    ~ListeningSocket() { close(); }
    ListeningSocket(const ListeningSocket &) = delete;
    ListeningSocket &operator=(const ListeningSocket &) = delete;

    // Binds and listens; returns the port, or 0 when the address cannot be had.
    int bind(const std::string &host, int port);
    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void close();

    struct Accepted {
        int fd = -1;
        std::string address;
        int port = 0;
    };
    enum class Result {
        Accepted,
        Empty,            // nothing waits
        OutOfDescriptors, // the process may open no more: the rest waits in the queue
    };
    Result accept(Accepted &accepted);

private:
    int fd_ = -1;
};

} // namespace service
