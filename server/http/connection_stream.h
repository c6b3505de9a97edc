// One accepted connection as cpp-httplib reads it: the bytes the front has already
// received (at least a whole request head), then the socket. Every byte after the head,
// framing included, counts against the request's body budget; reads stop at the budget and
// at the body's deadline.
#pragma once

#include "http/transport_limits.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/socket.h>

namespace service {

// The numeric address of a socket address, with its port in `port` (empty and 0 for a
// family other than IPv4 and IPv6).
std::string peerText(const sockaddr_storage &address, int &port);

class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, std::string peerAddress, int peerPort, const TransportLimits &limits,
                     std::string received, std::size_t headBytes,
                     std::optional<std::uint64_t> bodyLength);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, std::size_t size) override;
    ssize_t write(const char *ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return fd_; }

    // Body bytes read so far (after the head), framing included.
    std::uint64_t bodyBytesRead() const { return bodyRead_; }
    std::uint64_t bodyLimit() const { return bodyLimit_; }
    void setBodyLimit(std::uint64_t bytes) { bodyLimit_ = bytes; }
    // True once a read was refused for the budget or the deadline.
    bool bodyCutOff() const { return cutOff_; }
    // True when the request was read to its end and nothing went wrong: only then can the
    // connection carry another request. A chunked body (length unknown here) never is.
    bool readWhole() const
    {
        return headLeft_ == 0 && !failed_ && !cutOff_ && bodyLength_ && bodyRead_ == *bodyLength_;
    }

    // The bytes received past what this request consumed (a pipelined next request).
    std::string takeUnread();

    // The stream of the request being served on this thread, or null.
    static ConnectionStream *current();
    class Scope {
    public:
        explicit Scope(ConnectionStream &stream);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

private:
    bool waitReadable(std::chrono::milliseconds timeout) const;
    std::chrono::milliseconds bodyTimeLeft();

    int fd_;
    std::string peerAddress_;
    int peerPort_;
    const TransportLimits &limits_;
    std::string buffer_;
    std::size_t offset_ = 0;
    std::size_t headLeft_;
    std::optional<std::uint64_t> bodyLength_;
    std::uint64_t bodyRead_ = 0;
    std::uint64_t bodyLimit_;
    bool bodyStarted_ = false;
    std::chrono::steady_clock::time_point bodyStart_;
    bool cutOff_ = false;
    bool failed_ = false;
};

} // namespace service
