// The service's listening socket and its connections, in front of cpp-httplib's request
// handling. One thread accepts connections and reads every request head (line and
// headers) without blocking, under a total deadline and caps on its size and header count;
// only a whole head is handed to a worker, which has cpp-httplib serve that one request
// from a ConnectionStream. A kept-alive connection then goes back to the reading thread,
// so a worker is never held by a client that is slow to send its head or idle between
// requests. The number of connections, those from one address and the whole requests
// waiting for a worker are bounded; every accepted socket has TCP_NODELAY set.
#pragma once

#include "http/transport_limits.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace service {

class HttpServer;

class ConnectionFront {
public:
    // The server's handlers run on `workers` threads.
    ConnectionFront(HttpServer &server, TransportLimits limits, int workers);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront &) = delete;
    ConnectionFront &operator=(const ConnectionFront &) = delete;

    // Binds and listens; returns the port, or 0 when the address cannot be had.
    int bind(const std::string &host, int port);
    // Serves until stop(); returns false when serving could not start.
    bool run();
    void stop();

    struct Connection;

private:
    void readHeads();
    void acceptAll();
    void work();
    // Reads what the socket holds; false when the connection is done with.
    bool receive(Connection &connection);
    // Checks the bytes received for a whole head; false when the connection was refused.
    bool examineHead(Connection &connection, bool &whole);
    void dispatch(std::unique_ptr<Connection> connection);
    void returnToReader(std::unique_ptr<Connection> connection);
    // Sends a short error reply, then lingers: what the client still sends is read and
    // dropped for a moment, so that the reply is not lost to a reset.
    void refuse(Connection &connection, int status, const char *reason, const char *message);
    void linger(Connection &connection);
    void drain(Connection &connection);
    void close(Connection &connection);
    void wake();

    HttpServer &server_;
    TransportLimits limits_;
    int workerCount_;
    int wakeFd_;
    int listenFd_ = -1;

    std::mutex mutex_;
    std::condition_variable readyChanged_;
    bool stopping_ = false;
    std::deque<std::unique_ptr<Connection>> ready_;     // whole heads, waiting for a worker
    std::vector<std::unique_ptr<Connection>> returned_; // kept alive, back from a worker
    std::map<std::string, std::size_t> perAddress_;
    std::size_t open_ = 0;

    // Touched by the reading thread only.
    std::vector<std::unique_ptr<Connection>> reading_; // reading a head, or lingering
    std::chrono::steady_clock::time_point acceptPausedUntil_;
    std::vector<std::thread> workers_;
};

} // namespace service
