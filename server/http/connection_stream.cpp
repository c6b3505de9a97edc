#include "http/connection_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace service {

namespace {

thread_local ConnectionStream *currentStream = nullptr;

bool waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long>(0, timeout.count())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

} // namespace

ConnectionStream::ConnectionStream(int fd, std::string peerAddress, int peerPort,
                                   const TransportLimits &limits, std::string received,
                                   std::size_t headBytes, std::optional<std::uint64_t> bodyLength)
    : fd_(fd), peerAddress_(std::move(peerAddress)), peerPort_(peerPort), limits_(limits),
      buffer_(std::move(received)), headLeft_(headBytes), bodyLength_(bodyLength),
      bodyLimit_(limits.bodyBytes)
{
}

bool ConnectionStream::waitReadable(std::chrono::milliseconds timeout) const
{
    return offset_ < buffer_.size() || waitFor(fd_, POLLIN, timeout);
}

bool ConnectionStream::is_readable() const
{
    return waitReadable(limits_.readTimeout);
}

bool ConnectionStream::is_writable() const
{
    return waitFor(fd_, POLLOUT, limits_.writeTimeout);
}

std::chrono::milliseconds ConnectionStream::bodyTimeLeft()
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!bodyStarted_) {
        bodyStarted_ = true;
        bodyStart_ = now;
    }
    const auto allowed =
        limits_.bodyGrace +
        milliseconds(bodyRead_ * 1000 / std::max<std::uint64_t>(1, limits_.bodyBytesPerSecond));
    return std::min(limits_.readTimeout, duration_cast<milliseconds>(bodyStart_ + allowed - now));
}

ssize_t ConnectionStream::read(char *ptr, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    if (headLeft_ == 0) {
        // The body: within its budget and its deadline.
        if (bodyRead_ >= bodyLimit_) {
            cutOff_ = true;
            return -1;
        }
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, bodyLimit_ - bodyRead_));
    } else {
        size = std::min(size, headLeft_);
    }

    std::size_t got = 0;
    if (offset_ < buffer_.size()) {
        got = std::min(size, buffer_.size() - offset_);
        std::memcpy(ptr, buffer_.data() + offset_, got);
        offset_ += got;
        if (offset_ == buffer_.size()) {
            buffer_.clear();
            offset_ = 0;
        }
    } else if (headLeft_ > 0) {
        failed_ = true; // the head was read whole by the front; nothing more can belong to it
        return -1;
    } else {
        const auto left = bodyTimeLeft();
        if (left.count() <= 0 || !waitFor(fd_, POLLIN, left)) {
            cutOff_ = bodyTimeLeft().count() <= 0;
            failed_ = true;
            return -1;
        }
        for (;;) {
            const ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!waitFor(fd_, POLLIN, bodyTimeLeft())) {
                    failed_ = true;
                    return -1;
                }
                continue;
            }
            if (n <= 0) {
                failed_ = true;
                return n;
            }
            got = static_cast<std::size_t>(n);
            break;
        }
    }
    if (headLeft_ > 0) {
        headLeft_ -= got;
    } else {
        bodyRead_ += got;
    }
    return static_cast<ssize_t>(got);
}

ssize_t ConnectionStream::write(const char *ptr, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, limits_.writeTimeout)) {
                failed_ = true;
                return -1;
            }
            continue;
        }
        if (n <= 0) {
            failed_ = true;
            return -1;
        }
        sent += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(sent);
}

void ConnectionStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = peerAddress_;
    port = peerPort_;
}

void ConnectionStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ip.clear();
    port = 0;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return;
    }
    ip = peerText(address, port);
}

std::string ConnectionStream::takeUnread()
{
    std::string rest = buffer_.substr(offset_);
    buffer_.clear();
    offset_ = 0;
    return rest;
}

ConnectionStream *ConnectionStream::current()
{
    return currentStream;
}

ConnectionStream::Scope::Scope(ConnectionStream &stream)
{
    currentStream = &stream;
}

ConnectionStream::Scope::~Scope()
{
    currentStream = nullptr;
}

std::string peerText(const sockaddr_storage &address, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
        port = ntohs(v6.sin6_port);
    }
    return text;
}

} // namespace service
