// One request as cpp-httplib reads it: the head the connection front received (with the
// framing headers replaced, the body being received already), then nothing; replies go
// straight to the socket. The received body rides along for the endpoint.
#pragma once

#include "http/received_body.h"
#include "http/transport_limits.h"

#include <httplib.h>

#include <chrono>
#include <string>

#include <sys/socket.h>

namespace service {

// The numeric address of a socket address, with its port in `port` (empty and 0 for a
// family other than IPv4 and IPv6).
std::string peerText(const sockaddr_storage &address, int &port);

class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, std::string peerAddress, int peerPort, const TransportLimits &limits,
                     std::string head, ReceivedBody &body,
                     std::chrono::steady_clock::time_point wholeAt);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, std::size_t size) override;
    ssize_t write(const char *ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return fd_; }

    ReceivedBody &body() { return body_; }
    // When the request was whole: its latency is counted from there.
    std::chrono::steady_clock::time_point wholeAt() const { return wholeAt_; }
    // The name the metrics give the request's address: set by its handler, else the
    // endpoint its body was received for, else "other".
    void setEndpoint(std::string name) { endpoint_ = std::move(name); }
    std::string endpoint() const;
    // False once a reply could not be written whole.
    bool healthy() const { return !failed_; }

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
    int fd_;
    std::string peerAddress_;
    int peerPort_;
    const TransportLimits &limits_;
    std::string head_;
    std::size_t offset_ = 0;
    ReceivedBody &body_;
    std::chrono::steady_clock::time_point wholeAt_;
    std::string endpoint_;
    bool failed_ = false;
};

} // namespace service
