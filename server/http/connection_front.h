// The service's listening socket and its connections, in front of cpp-httplib's request
// handling. One thread accepts connections and reads every request, head and body, without
// blocking: the head under a total deadline and caps on its size and header count, the body
// under its endpoint's budget and a minimum rate, into memory (a form) or onto disk (an
// upload's file). Only a whole request is handed to a worker, which has cpp-httplib serve
// it from a ConnectionStream; a kept-alive connection then goes back to the reading thread.
// So no worker ever waits for a client's bytes. The connections, those from one address,
// the whole requests waiting for a worker and the bytes of arriving bodies are bounded;
// every accepted socket has TCP_NODELAY set.
//
// stop() ends serving gracefully: every reply from then on closes its connection; no new
// connection is accepted (where a health check is watching, only after a moment, for it
// to notice) and idle connections are closed; whole requests are answered; requests still
// arriving have a grace period to become whole, and what is left when it ends is refused.
#pragma once

#include "http/body_plan.h"
#include "http/listening_socket.h"
#include "http/request_intake.h"
#include "http/transport_limits.h"
#include "support/byte_budget.h"
#include "support/metrics.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct pollfd;

namespace service {

class HttpServer;

class ConnectionFront {
public:
    // The server's handlers run on `workers` threads.
    ConnectionFront(HttpServer &server, TransportLimits limits, int workers, Metrics &metrics);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront &) = delete;
    ConnectionFront &operator=(const ConnectionFront &) = delete;

    // How bodies are received, by method and path; set before run().
    void setBodyPlanner(BodyPlanner planner) { planner_ = std::move(planner); }

    // Binds and listens; returns the port, or 0 when the address cannot be had.
    int bind(const std::string &host, int port);

    enum class Ending {
        NotStarted,  // serving could not start
        Clean,       // every request taken was answered
        WorkersLeft, // requests were still being served at the stop's deadline
    };
    // Serves until stop() has run its course.
    Ending run();
    // Begins the graceful stop; from any thread, also before run().
    void stop();
    bool stopping() const { return stopRequested_.load(); }
    // A health check was answered: someone watches, and a stop gives them time to notice.
    void noteHealthCheck();

    std::uint64_t openConnections() const;
    std::uint64_t waitingRequests() const;
    std::uint64_t spoolBytes() const { return spool_.used(); }
    std::uint64_t bodyMemoryBytes() const { return bodyMemory_.used(); }

    struct Connection;

private:
    void serveConnections();
    // Moves the graceful stop on; false once serving is over.
    bool followStop(std::chrono::steady_clock::time_point now);
    // Takes back the kept-alive connections the workers are done with.
    void takeBack(std::chrono::steady_clock::time_point now);
    // Reads, times out or lingers each reading connection; `polled` are their poll results
    // in the same order (connections added since have none).
    void serveReading(std::span<const pollfd> polled, std::chrono::steady_clock::time_point now);
    void acceptAll();
    void work();
    void serve(Connection &connection);
    // Reads what the socket holds (a fair share of it); false when the connection is closed.
    bool receive(Connection &connection, std::chrono::steady_clock::time_point now);
    // Acts on the connection's request state; false when it is no longer the reading
    // thread's (handed to a worker, or closed).
    bool advance(std::unique_ptr<Connection> &connection);
    // Hands a whole request to the workers; gives the connection back, refused, when
    // too many requests wait already.
    std::unique_ptr<Connection> dispatch(std::unique_ptr<Connection> connection);
    void beginDraining();
    bool drained();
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
    Metrics &metrics_;
    BodyPlanner planner_;
    ByteBudget bodyMemory_;
    ByteBudget spool_;
    RequestIntake::Setting intakeSetting_;
    int wakeFd_;
    ListeningSocket listener_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> closeAfterReply_{false}; // while stopping: every reply ends its connection
    std::atomic<std::chrono::steady_clock::rep> lastHealthCheck_{0};

    mutable std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::condition_variable workersChanged_;
    bool workersStop_ = false;
    std::size_t busyWorkers_ = 0;
    std::size_t runningWorkers_ = 0;
    std::deque<std::unique_ptr<Connection>> ready_;     // whole requests, waiting for a worker
    std::vector<std::unique_ptr<Connection>> returned_; // kept alive, back from a worker
    std::map<std::string, std::size_t> perAddress_;
    std::size_t open_ = 0;

    // Touched by the reading thread only.
    std::vector<std::unique_ptr<Connection>> reading_; // reading a request, or lingering
    std::chrono::steady_clock::time_point acceptPausedUntil_;
    bool stopStarted_ = false; // stop() was seen
    bool draining_ = false;    // no longer accepting
    bool graceOver_ = false;
    std::chrono::steady_clock::time_point stopStart_;
    std::chrono::steady_clock::time_point acceptUntil_;
    std::vector<std::thread> workers_;
};

} // namespace service
