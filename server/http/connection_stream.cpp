/*
 * Presents a request that has already been received to cpp-httplib as a stream: reads are served
 * from the stored head, while writes go to the socket and wait for room when it is full. While a
 * Scope lives, a thread-local pointer lets code on the same thread reach the stream, and through
 * it the body, which read() does not deliver. A failed write is remembered in failed_.
 */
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

// True also when poll reports an error or hang-up, which the next send then meets. A signal starts
// the wait again with the full timeout.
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
                                   const TransportLimits &limits, std::string head,
                                   ReceivedBody &body,
                                   std::chrono::steady_clock::time_point wholeAt)
    : fd_(fd), peerAddress_(std::move(peerAddress)), peerPort_(peerPort), limits_(limits),
      head_(std::move(head)), body_(body), wholeAt_(wholeAt)
{
}

bool ConnectionStream::is_readable() const
{
    return offset_ < head_.size();
}

bool ConnectionStream::is_writable() const
{
    return waitFor(fd_, POLLOUT, limits_.writeTimeout);
}

// A head of 300 bytes read with a size of 256 gives 256, then 44, then 0, the end of the input.
ssize_t ConnectionStream::read(char *ptr, std::size_t size)
{
    // Only the head is read here: the body was received by the front.
    const std::size_t got = std::min(size, head_.size() - offset_);
    std::memcpy(ptr, head_.data() + offset_, got);
    offset_ += got;
    return static_cast<ssize_t>(got);
}

// Sends the whole block or returns -1, even if part of it went out. writeTimeout bounds one wait
// for room, so a slow client that keeps taking bytes can make the call last longer.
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

std::string ConnectionStream::endpoint() const
{
    static constexpr std::string_view prefix = "/tuneshelf/";
    if (!endpoint_.empty()) {
        return endpoint_;
    }
    // rfind from position 0 can match at the start only: /tuneshelf/songs gives songs,
    // /x/tuneshelf/songs gives other.
    if (body_.route.rfind(prefix, 0) == 0) {
        return body_.route.substr(prefix.size());
    }
    return "other";
}

ConnectionStream *ConnectionStream::current()
{
    return currentStream;
}

// Scopes on one thread must not nest: the end of the inner one sets the pointer to null, not back
// to the outer stream.
ConnectionStream::Scope::Scope(ConnectionStream &stream)
{
    currentStream = &stream;
}

ConnectionStream::Scope::~Scope()
{
    currentStream = nullptr;
}

// A family other than IPv4 or IPv6 gives empty text and port 0. Ports are stored in network byte
// order, hence ntohs.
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
