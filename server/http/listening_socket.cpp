/*
 * Turns a host and port into a listening TCP socket, then hands over waiting connections one per
 * call. bind() leaves the descriptor in fd_, which accept() uses and close() resets to -1, so
 * bind() must succeed before accept() has anything to work on. Both the listener and the accepted
 * sockets are non-blocking, which lets a caller drain the queue until accept() reports Empty.
 */
#include "http/listening_socket.h"

#include "http/connection_stream.h"

#include <cerrno>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

int ListeningSocket::bind(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return 0;
    }
    // A host may resolve to several addresses; the first one that can be bound and listened on
    // wins, and the others are not tried.
    for (addrinfo *entry = found; entry && fd_ < 0; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                entry->ai_protocol);
        if (fd < 0) {
            continue;
        }
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (::bind(fd, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (fd_ < 0) {
        return 0;
    }
    // Port 0 lets the system choose, so the real port is read back from the socket.
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    int bound = 0;
    peerText(address, bound);
    return bound;
}

void ListeningSocket::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ListeningSocket::Result ListeningSocket::accept(Accepted &accepted)
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        const int fd = ::accept4(fd_, reinterpret_cast<sockaddr *>(&address), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // An interrupted call or a connection dropped while queued says nothing about the next
            // one, so try again.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                return Result::OutOfDescriptors;
            }
            return Result::Empty;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        accepted.fd = fd;
        accepted.address = peerText(address, accepted.port);
        return Result::Accepted;
    }
}

} // namespace service
