#include "http/connection_front.h"

#include "http/connection_stream.h"
#include "http/http_server.h"
#include "http/whole_number.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

using Clock = std::chrono::steady_clock;

struct ConnectionFront::Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    std::string received;
    std::size_t headBytes = 0; // once a whole head is in `received`
    std::uint64_t contentLength = 0;
    bool chunked = false;
    std::size_t requests = 0;
    Clock::time_point deadline;
    bool lingering = false;
    std::size_t drained = 0;
};

namespace {

constexpr std::string_view headEnd = "\r\n\r\n";
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr std::size_t lingerBytes = 1024 * 1024;
constexpr auto acceptPause = std::chrono::milliseconds(100);

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

ConnectionFront::ConnectionFront(HttpServer &server, TransportLimits limits, int workers)
    : server_(server), limits_(limits), workerCount_(std::max(1, workers)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    server_.set_keep_alive_max_count(limits_.requestsPerConnection);
    server_.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.headerDeadline).count());
    // A reply to a request whose body was not read to its end closes the connection: what
    // is left of that body must not be taken for the next request.
    server_.set_post_routing_handler([](const httplib::Request &, httplib::Response &response) {
        const ConnectionStream *stream = ConnectionStream::current();
        if (stream && !stream->readWhole()) {
            response.set_header("Connection", "close");
        }
    });
}

ConnectionFront::~ConnectionFront()
{
    stop();
    for (auto &worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

int ConnectionFront::bind(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return 0;
    }
    for (addrinfo *entry = found; entry && listenFd_ < 0; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                entry->ai_protocol);
        if (fd < 0) {
            continue;
        }
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (::bind(fd, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listenFd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) {
        return 0;
    }
    server_.setListeningSocket(listenFd_);
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length);
    int bound = 0;
    peerText(address, bound);
    return bound;
}

bool ConnectionFront::run()
{
    if (listenFd_ < 0) {
        return false;
    }
    if (wakeFd_ < 0) {
        return false;
    }
    // Every connection is a descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    for (int i = 0; i < workerCount_; ++i) {
        workers_.emplace_back([this] { work(); });
    }
    readHeads();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    server_.setListeningSocket(-1); // replies being streamed end
    readyChanged_.notify_all();
    for (auto &worker : workers_) {
        worker.join();
    }
    workers_.clear();
    for (auto &connection : reading_) {
        close(*connection);
    }
    reading_.clear();
    std::deque<std::unique_ptr<Connection>> waiting;
    std::vector<std::unique_ptr<Connection>> returned;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(ready_);
        returned.swap(returned_);
    }
    for (auto &connection : waiting) {
        close(*connection);
    }
    for (auto &connection : returned) {
        close(*connection);
    }
    return true;
}

void ConnectionFront::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    readyChanged_.notify_all();
    wake();
}

void ConnectionFront::wake()
{
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof(one));
    }
}

void ConnectionFront::readHeads()
{
    std::vector<pollfd> polled;
    for (;;) {
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            back.swap(returned_);
        }
        for (auto &connection : back) {
            if (connection->lingering) {
                reading_.push_back(std::move(connection));
                continue;
            }
            connection->deadline = Clock::now() + limits_.headerDeadline;
            bool whole = false;
            if (examineHead(*connection, whole) && whole) {
                dispatch(std::move(connection));
            } else {
                reading_.push_back(std::move(connection));
            }
        }

        polled.clear();
        polled.push_back({wakeFd_, POLLIN, 0});
        const bool accepting = Clock::now() >= acceptPausedUntil_;
        polled.push_back({accepting ? listenFd_ : -1, POLLIN, 0});
        auto nearest = accepting ? Clock::now() + std::chrono::seconds(60) : acceptPausedUntil_;
        for (const auto &connection : reading_) {
            polled.push_back({connection->fd, POLLIN, 0});
            nearest = std::min(nearest, connection->deadline);
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now());
        const int timeout = static_cast<int>(std::max<long>(0, wait.count()) + 1);
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
            std::cerr << "tuneshelf-server: poll failed: " << std::strerror(errno) << "\n";
            return;
        }
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof(count));
        }

        // The connections polled are reading_[0 .. polled.size() - 2); accepting appends.
        const std::size_t polledConnections = polled.size() - 2;
        std::vector<std::unique_ptr<Connection>> still;
        still.reserve(reading_.size());
        const auto now = Clock::now();
        for (std::size_t i = 0; i < reading_.size(); ++i) {
            auto &connection = reading_[i];
            const bool readable = i < polledConnections && polled[i + 2].revents != 0;
            if (connection->lingering) {
                if (readable) {
                    drain(*connection);
                }
                if (connection->fd >= 0 && now >= connection->deadline) {
                    close(*connection);
                }
            } else if (readable && receive(*connection)) {
                bool whole = false;
                if (examineHead(*connection, whole) && whole) {
                    dispatch(std::move(connection));
                    continue;
                }
            }
            if (connection->fd >= 0 && !connection->lingering && now >= connection->deadline) {
                if (connection->received.empty()) {
                    // Idle between requests: closed without a word. A 408 left in the socket
                    // would be read by the client as the answer to its next request.
                    close(*connection);
                } else {
                    refuse(*connection, 408, "Request Timeout",
                           "The request's headers did not arrive in time.");
                }
            }
            if (connection->fd >= 0) {
                still.push_back(std::move(connection));
            }
        }
        reading_.swap(still);
        if (polled[1].revents != 0) {
            acceptAll();
        }
    }
}

void ConnectionFront::acceptAll()
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr *>(&address), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the waiting connections stay in the listen queue.
                acceptPausedUntil_ = Clock::now() + acceptPause;
            }
            return;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->address = peerText(address, connection->port);
        connection->deadline = Clock::now() + limits_.headerDeadline;
        bool full = false;
        bool fromAddressFull = false;
        {
            std::lock_guard lock(mutex_);
            std::size_t &fromAddress = perAddress_[connection->address];
            full = open_ >= limits_.maxConnections;
            fromAddressFull =
                limits_.connectionsPerAddress != 0 && fromAddress >= limits_.connectionsPerAddress;
            ++open_;
            ++fromAddress;
        }
        if (full) {
            // No lingering here: descriptors are what is short.
            refuse(*connection, 503, "Service Unavailable",
                   "The service is busy; please try again later.");
            close(*connection);
            continue;
        }
        if (fromAddressFull) {
            refuse(*connection, 503, "Service Unavailable",
                   "Too many connections from your address.");
        }
        reading_.push_back(std::move(connection));
    }
}

bool ConnectionFront::receive(Connection &connection)
{
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            connection.received.append(chunk, static_cast<std::size_t>(n));
            if (connection.received.size() > limits_.headerBytes) {
                return true; // examineHead decides
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        close(connection); // closed by the client, or broken
        return false;
    }
}

bool ConnectionFront::examineHead(Connection &connection, bool &whole)
{
    whole = false;
    const std::string_view received = connection.received;
    const auto end = received.find(headEnd);
    const std::string_view head =
        received.substr(0, end == std::string_view::npos ? received.size() : end + 2);
    const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
    // The request line, then the headers.
    if (head.size() > limits_.headerBytes || lines > limits_.headerCount + 1 ||
        (end == std::string_view::npos && received.size() > limits_.headerBytes)) {
        refuse(connection, 431, "Request Header Fields Too Large",
               "The request's headers are too large.");
        return false;
    }
    if (end == std::string_view::npos) {
        return true;
    }
    connection.headBytes = end + headEnd.size();
    connection.contentLength = 0;
    connection.chunked = false;
    std::size_t start = head.find('\n') + 1;
    while (start < head.size()) {
        const auto stop = head.find('\n', start);
        const std::string_view line = head.substr(start, stop - start);
        start = stop + 1;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string name = lower(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            connection.contentLength =
                wholeNumber<std::uint64_t>(value).value_or(std::uint64_t(-1));
        } else if (name == "transfer-encoding") {
            connection.chunked = true;
        }
    }
    whole = true;
    return true;
}

void ConnectionFront::dispatch(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(mutex_);
        if (ready_.size() < limits_.readyQueue) {
            ready_.push_back(std::move(connection));
            readyChanged_.notify_one();
            return;
        }
    }
    refuse(*connection, 503, "Service Unavailable", "The service is busy; please try again later.");
    reading_.push_back(std::move(connection));
}

void ConnectionFront::returnToReader(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            returned_.push_back(std::move(connection));
        }
    }
    if (connection) {
        close(*connection);
        return;
    }
    wake();
}

void ConnectionFront::work()
{
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock lock(mutex_);
            readyChanged_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
            if (stopping_) {
                return;
            }
            connection = std::move(ready_.front());
            ready_.pop_front();
        }
        ++connection->requests;
        const bool lastRequest = connection->requests >= limits_.requestsPerConnection;
        ConnectionStream stream(connection->fd, connection->address, connection->port, limits_,
                                std::move(connection->received), connection->headBytes,
                                connection->chunked ? std::nullopt
                                                    : std::optional(connection->contentLength));
        bool clientClosed = false;
        bool carriesOn = false;
        {
            ConnectionStream::Scope scope(stream);
            carriesOn =
                static_cast<HttpServer &>(server_).serveRequest(stream, lastRequest, clientClosed);
        }
        connection->received = stream.takeUnread();
        connection->headBytes = 0;
        if (!(carriesOn && !clientClosed && !lastRequest && stream.readWhole())) {
            linger(*connection);
        }
        returnToReader(std::move(connection));
    }
}

void ConnectionFront::refuse(Connection &connection, int status, const char *reason,
                             const char *message)
{
    const std::string body = std::string("{\"message\":\"") + message + "\"}";
    const std::string reply =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    // Best effort: a reply this small fits the socket's buffer, and the client may be gone.
    [[maybe_unused]] const auto sent =
        ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    linger(connection);
}

void ConnectionFront::linger(Connection &connection)
{
    ::shutdown(connection.fd, SHUT_WR);
    connection.lingering = true;
    connection.received.clear();
    connection.received.shrink_to_fit();
    connection.deadline = Clock::now() + lingerTime;
}

void ConnectionFront::drain(Connection &connection)
{
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n <= 0) {
            close(connection);
            return;
        }
        connection.drained += static_cast<std::size_t>(n);
        if (connection.drained > lingerBytes) {
            close(connection);
            return;
        }
    }
}

void ConnectionFront::close(Connection &connection)
{
    if (connection.fd < 0) {
        return;
    }
    ::close(connection.fd);
    connection.fd = -1;
    std::lock_guard lock(mutex_);
    --open_;
    const auto found = perAddress_.find(connection.address);
    if (found != perAddress_.end() && --found->second == 0) {
        perAddress_.erase(found);
    }
}

} // namespace service
