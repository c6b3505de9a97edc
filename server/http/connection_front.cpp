/*
 * One reading thread polls the sockets and moves connections between four places: reading_ while a
 * request arrives or a client is drained, ready_ once the request is whole, a worker's hands while
 * it is served, and returned_ on the way back. A connection is owned by one place at a time, so
 * its fields need no lock; mutex_ guards the two queues, the counts and the handing over. Workers
 * write to an eventfd to get the reading thread out of poll. stop() sets a flag and wakes that
 * thread, which takes the stop through its stages.
 */
#include "http/connection_front.h"

#include "http/connection_stream.h"
#include "http/http_server.h"
#include "http/json_reply.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <span>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

using Clock = std::chrono::steady_clock;

// Held by one unique_ptr that moves from place to place. No destructor closes the socket, so
// close() must run before a Connection is dropped, or the descriptor and its place in the counts
// are lost. close() leaves fd negative, which the loops over reading_ take as the mark for
// removal.
struct ConnectionFront::Connection {
    explicit Connection(const RequestIntake::Setting &setting) : intake(setting) {}

    int fd = -1;
    std::string address;
    int port = 0;
    RequestIntake intake;
    std::size_t requests = 0;
    bool lingering = false;
    Clock::time_point lingerUntil;
    std::size_t drained = 0;
    // The whole request, for the worker.
    std::string head;
    ReceivedBody body;
    bool reusable = false;
    Clock::time_point wholeAt;
};

namespace {

constexpr auto lingerTime = std::chrono::seconds(2);
constexpr std::size_t lingerBytes = 1024 * 1024;
constexpr auto acceptPause = std::chrono::milliseconds(100);
// What one connection may have read in one round, so that a fast sender cannot keep the
// reading thread from the others.
constexpr std::size_t readBlock = 64 * 1024;
// Four full blocks of 64 KiB. What is left stays in the socket, and poll reports it again in the
// next round.
constexpr std::size_t readPerRound = 256 * 1024;
// After the stop's deadline, how long workers still get to end the replies they write.
constexpr auto workerAfterDeadline = std::chrono::milliseconds(500);

const char *const stoppingMessage = "The service is stopping; please try again.";

std::optional<Metrics::Refusal> refusalOf(ReceivedBody::Outcome outcome)
{
    switch (outcome) {
    case ReceivedBody::Outcome::Ok:
    case ReceivedBody::Outcome::Failed:
        return std::nullopt;
    case ReceivedBody::Outcome::TooLarge:
        return Metrics::Refusal::TooLarge;
    case ReceivedBody::Outcome::Malformed:
        return Metrics::Refusal::Malformed;
    case ReceivedBody::Outcome::TooSlow:
        return Metrics::Refusal::BodyTooSlow;
    case ReceivedBody::Outcome::Busy:
        break;
    }
    return Metrics::Refusal::Busy;
}

} // namespace

// limits_ is declared before the two budgets and so is set when they read it; keep that order. A
// worker count of zero or less becomes one, since without a worker no request would leave ready_.
ConnectionFront::ConnectionFront(HttpServer &server, TransportLimits limits, int workers,
                                 Metrics &metrics)
    : server_(server), limits_(limits), workerCount_(std::max(1, workers)), metrics_(metrics),
      bodyMemory_(limits_.bodyMemoryBytes),
      spool_(limits_.spoolBytes), intakeSetting_{limits_, planner_, {bodyMemory_, spool_}},
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    server_.set_keep_alive_max_count(limits_.requestsPerConnection);
    server_.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.headerDeadline).count());
    // A body refused on its way in is answered before any endpoint sees the request, in the
    // shape of the endpoint's replies.
    server_.set_pre_routing_handler([](const httplib::Request &, httplib::Response &response) {
        // The handler runs on a worker inside serve()'s Scope, which is what lets current() find
        // the stream. Without a stream, or with a body that arrived well, routing goes on as
        // usual.
        ConnectionStream *stream = ConnectionStream::current();
        if (!stream || stream->body().outcome == ReceivedBody::Outcome::Ok) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        const ReceivedBody &body = stream->body();
        reply::error(response, body.shape, body.status(), body.problem);
        return httplib::Server::HandlerResponse::Handled;
    });
}

// After WorkersLeft the threads are still in workers_, and destroying a joinable std::thread ends
// the program; so they are joined here, for as long as the last handler takes. wakeFd_ closes
// after that because a worker still writes to it when it is done.
ConnectionFront::~ConnectionFront()
{
    stop();
    {
        std::lock_guard lock(mutex_);
        workersStop_ = true;
    }
    readyChanged_.notify_all();
    for (auto &worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    listener_.close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

int ConnectionFront::bind(const std::string &host, int port)
{
    const int bound = listener_.bind(host, port);
    if (bound != 0) {
        server_.setListeningSocket(listener_.fd());
    }
    return bound;
}

std::uint64_t ConnectionFront::openConnections() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

std::uint64_t ConnectionFront::waitingRequests() const
{
    std::lock_guard lock(mutex_);
    return ready_.size();
}

ConnectionFront::Ending ConnectionFront::run()
{
    if (!listener_.open() || wakeFd_ < 0) {
        return Ending::NotStarted;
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
    serveConnections();
    listener_.close();
    for (auto &connection : reading_) {
        close(*connection);
    }
    reading_.clear();

    // The workers end once they are done with the request in their hands.
    const auto deadline = stopStart_ + limits_.stopDeadline;
    bool finished = false;
    {
        std::unique_lock lock(mutex_);
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the notice.
        workersStop_ = true;
        readyChanged_.notify_all();
        finished =
            workersChanged_.wait_until(lock, deadline, [this] { return runningWorkers_ == 0; });
        if (!finished) {
            lock.unlock();
            server_.setListeningSocket(-1); // replies being streamed end
            lock.lock();
            finished = workersChanged_.wait_for(lock, workerAfterDeadline,
                                                [this] { return runningWorkers_ == 0; });
        }
    }
    if (!finished) {
        return Ending::WorkersLeft;
    }
    for (auto &worker : workers_) {
        worker.join();
    }
    workers_.clear();
    // Swapped out first, because close() locks mutex_ itself and a std::mutex must not be locked
    // twice by one thread.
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
    return Ending::Clean;
}

void ConnectionFront::stop()
{
    stopRequested_ = true;
    wake();
}

// The eventfd adds the writes up, so several wakes before the next poll cost one read there. The
// result can be ignored: when the counter is too full to take the write, the descriptor is
// readable anyway.
void ConnectionFront::wake()
{
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof(one));
    }
}

void ConnectionFront::noteHealthCheck()
{
    lastHealthCheck_ = Clock::now().time_since_epoch().count();
}

void ConnectionFront::beginDraining()
{
    draining_ = true;
    // What the system has accepted already is taken and served; then nothing more.
    if (Clock::now() >= acceptPausedUntil_) {
        acceptAll();
    }
    listener_.close();
    for (auto &connection : reading_) {
        if (!connection->lingering && connection->intake.idle()) {
            close(*connection);
        }
    }
    std::erase_if(reading_, [](const auto &connection) { return connection->fd < 0; });
}

// A request is in reading_, in ready_, counted in busyWorkers_ or in returned_. Workers change two
// of these under one lock, and the other moves are made by the thread that asks here, so a request
// cannot slip past this test on its way.
bool ConnectionFront::drained()
{
    if (!reading_.empty()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return ready_.empty() && returned_.empty() && busyWorkers_ == 0;
}

void ConnectionFront::serveConnections()
{
    // Entry 0 is the wake descriptor, entry 1 the listener, and entry 2 + i belongs to
    // reading_[i]. That holds just until reading_ changes, so the list is built anew each round,
    // after takeBack().
    std::vector<pollfd> polled;
    for (;;) {
        auto now = Clock::now();
        if (!followStop(now)) {
            return;
        }
        takeBack(now);

        polled.clear();
        polled.push_back({wakeFd_, POLLIN, 0});
        const bool accepting = listener_.open() && now >= acceptPausedUntil_;
        // poll skips a negative descriptor, so the listener keeps its place in the list while it
        // is closed or paused.
        polled.push_back({accepting ? listener_.fd() : -1, POLLIN, 0});
        auto nearest =
            accepting || !listener_.open() ? now + std::chrono::seconds(60) : acceptPausedUntil_;
        // The end of a stage must wake poll too: first the end of accepting, then that of the
        // grace, then the deadline.
        if (stopStarted_) {
            nearest = std::min(nearest, !draining_   ? acceptUntil_
                                        : graceOver_ ? stopStart_ + limits_.stopDeadline
                                                     : stopStart_ + limits_.stopGrace);
        }
        for (const auto &connection : reading_) {
            polled.push_back({connection->fd, POLLIN, 0});
            nearest = std::min(nearest, connection->lingering ? connection->lingerUntil
                                                              : connection->intake.deadline());
        }
        // The cast cuts fractions, so one is added: with 0.4 ms to go it gives 0, and poll would
        // return at once, again and again, until the time is reached. A deadline 5 ms past gives
        // -4, clamped to 0, as a negative timeout would wait without end.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now);
        const int timeout = static_cast<int>(std::clamp<long>(wait.count() + 1, 0, 60'000));
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
            std::cerr << "tuneshelf-server: poll failed: " << std::strerror(errno) << "\n";
            stopRequested_ = true;
            // Puts the stop's deadline in the present, so that run() does not wait a full
            // stopDeadline for the workers but goes on to workerAfterDeadline.
            stopStart_ = Clock::now() - limits_.stopDeadline;
            return;
        }
        // Reading sets the counter back to zero; left alone, it would make the next poll return at
        // once.
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof(count));
        }
        // The connections polled are reading_[0 .. polled.size() - 2); accepting appends.
        serveReading(std::span(polled).subspan(2), Clock::now());
        if (polled[1].revents != 0 && listener_.open()) {
            acceptAll();
        }
    }
}

// Called at the start of each round. Accepting goes on until acceptUntil_, draining until
// stopGrace has passed, then what was refused lingers and workers finish until stopDeadline. The
// times count from the round that first saw the stop, and several stages can pass in one call.
bool ConnectionFront::followStop(Clock::time_point now)
{
    if (stopRequested_ && !stopStarted_) {
        stopStarted_ = true;
        stopStart_ = now;
        closeAfterReply_ = true;
        const Clock::time_point lastCheck{Clock::duration(lastHealthCheck_.load())};
        // With a healthWatch of 30 s, a check 10 s ago lets accepting go on for stopAccepting; one
        // 40 s ago, or none, sets acceptUntil_ to now, and draining begins in this same call.
        const bool watched = lastHealthCheck_.load() != 0 && now - lastCheck < limits_.healthWatch;
        acceptUntil_ = watched ? now + limits_.stopAccepting : now;
    }
    if (stopStarted_ && !draining_ && now >= acceptUntil_) {
        beginDraining();
    }
    if (!draining_) {
        return true;
    }
    if (!graceOver_ && now >= stopStart_ + limits_.stopGrace) {
        // Idle connections close; requests still arriving are cut.
        graceOver_ = true;
        for (auto &connection : reading_) {
            if (connection->lingering || connection->fd < 0) {
                continue;
            }
            if (connection->intake.idle()) {
                close(*connection);
            } else {
                metrics_.countRefusal(Metrics::Refusal::Stopping);
                refuse(*connection, 503, "Service Unavailable", stoppingMessage);
            }
        }
        std::erase_if(reading_, [](const auto &connection) { return connection->fd < 0; });
    }
    return now < stopStart_ + limits_.stopDeadline && !drained();
}

// The list is swapped out so that the work is done without mutex_: close() and dispatch(), reached
// through advance(), lock it themselves.
void ConnectionFront::takeBack(Clock::time_point now)
{
    std::vector<std::unique_ptr<Connection>> back;
    {
        std::lock_guard lock(mutex_);
        back.swap(returned_);
    }
    for (auto &connection : back) {
        if (connection->lingering) {
            reading_.push_back(std::move(connection));
            continue;
        }
        if (draining_) {
            close(*connection);
            continue;
        }
        connection->intake.begin(now);
        reading_.push_back(std::move(connection));
        // Bytes of the next request may have come along with the last one, and poll says nothing
        // about bytes already read; so the state is acted on now.
        if (!advance(reading_.back())) {
            reading_.pop_back();
        }
    }
}

void ConnectionFront::serveReading(std::span<const pollfd> polled, Clock::time_point now)
{
    std::vector<std::unique_ptr<Connection>> still;
    still.reserve(reading_.size());
    for (std::size_t i = 0; i < reading_.size(); ++i) {
        auto &connection = reading_[i];
        const bool readable = i < polled.size() && polled[i].revents != 0;
        if (connection->lingering) {
            if (readable) {
                drain(*connection);
            }
            if (connection->fd >= 0 && now >= connection->lingerUntil) {
                close(*connection);
            }
        } else {
            if (readable && !receive(*connection, now)) {
                continue;
            }
            // Done with or without new bytes, because a silent client must run out of time too.
            // receive() comes first, so that what has arrived counts before the deadline is
            // judged.
            connection->intake.check(now);
            if (!advance(connection)) {
                continue;
            }
        }
        if (connection->fd >= 0) {
            still.push_back(std::move(connection));
        }
    }
    reading_.swap(still);
}

bool ConnectionFront::receive(Connection &connection, Clock::time_point now)
{
    char block[readBlock];
    std::size_t left = readPerRound;
    while (left > 0) {
        const auto state = connection.intake.state();
        if (state != RequestIntake::State::Head && state != RequestIntake::State::Body) {
            break; // the rest waits until this request is answered
        }
        const ssize_t n = ::recv(connection.fd, block, std::min(sizeof(block), left), 0);
        if (n > 0) {
            connection.intake.take(std::string_view(block, static_cast<std::size_t>(n)), now);
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        close(connection); // closed by the client, or broken
        return false;
    }
    // A client that sent Expect: 100-continue may hold its body back until this line comes.
    if (connection.intake.takeContinue()) {
        static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] const auto sent =
            ::send(connection.fd, goOn.data(), goOn.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    return true;
}

// Takes the pointer by reference because dispatch() may empty it. After false the caller must drop
// its entry, which is then null or closed.
bool ConnectionFront::advance(std::unique_ptr<Connection> &connection)
{
    switch (connection->intake.state()) {
    case RequestIntake::State::Whole:
        // Back only when no worker could take it: then it was refused and lingers.
        connection = dispatch(std::move(connection));
        return connection != nullptr;
    case RequestIntake::State::Refused: {
        const auto &refusal = connection->intake.refusal();
        metrics_.countRefusal(refusal.cause);
        refuse(*connection, refusal.status, refusal.reason, refusal.message);
        return true;
    }
    case RequestIntake::State::Expired:
        // Idle between requests: closed without a word. A 408 left in the socket would be
        // read by the client as the answer to its next request.
        close(*connection);
        return false;
    case RequestIntake::State::Head:
    case RequestIntake::State::Body:
        break;
    }
    return true;
}

void ConnectionFront::acceptAll()
{
    ListeningSocket::Accepted accepted;
    for (;;) {
        const auto result = listener_.accept(accepted);
        // The connection not taken keeps the listener readable, so without the pause poll would
        // return at once, round after round, until a descriptor comes free.
        if (result == ListeningSocket::Result::OutOfDescriptors) {
            acceptPausedUntil_ = Clock::now() + acceptPause;
        }
        if (result != ListeningSocket::Result::Accepted) {
            return;
        }
        auto connection = std::make_unique<Connection>(intakeSetting_);
        connection->fd = accepted.fd;
        connection->address = std::move(accepted.address);
        connection->port = accepted.port;
        connection->intake.begin(Clock::now());
        bool full = false;
        bool fromAddressFull = false;
        {
            std::lock_guard lock(mutex_);
            std::size_t &fromAddress = perAddress_[connection->address];
            // Both tests look at the counts before this connection is added: a limit of 20 lets
            // the 20th in (19 < 20) and refuses the 21st. Zero switches off the limit per address,
            // but not the one on all connections.
            full = open_ >= limits_.maxConnections;
            fromAddressFull =
                limits_.connectionsPerAddress != 0 && fromAddress >= limits_.connectionsPerAddress;
            // Counted even when about to be refused, since close() takes one off both counts. With
            // maxConnections 1000 and 1000 open, this one makes 1001 for a moment, and close()
            // brings it back to 1000.
            ++open_;
            ++fromAddress;
        }
        if (full) {
            // No lingering here: descriptors are what is short.
            metrics_.countRefusal(Metrics::Refusal::Busy);
            refuse(*connection, 503, "Service Unavailable",
                   "The service is busy; please try again later.");
            close(*connection);
            continue;
        }
        if (fromAddressFull) {
            metrics_.countRefusal(Metrics::Refusal::Busy);
            refuse(*connection, 503, "Service Unavailable",
                   "Too many connections from your address.");
        }
        reading_.push_back(std::move(connection));
    }
}

std::unique_ptr<ConnectionFront::Connection>
ConnectionFront::dispatch(std::unique_ptr<Connection> connection)
{
    RequestIntake &intake = connection->intake;
    // The request is taken out of the intake before the queueing: once in ready_, the connection
    // belongs to whichever worker comes first and must not be touched here.
    connection->head = intake.takeHead();
    connection->body = intake.takeBody();
    connection->reusable = intake.reusable();
    connection->wholeAt = intake.wholeAt();
    // A refused body is counted here but still goes to a worker, where the pre-routing handler
    // writes the answer.
    if (const auto cause = refusalOf(connection->body.outcome)) {
        metrics_.countRefusal(*cause);
    }
    {
        std::lock_guard lock(mutex_);
        if (ready_.size() < limits_.readyQueue) {
            ready_.push_back(std::move(connection));
            readyChanged_.notify_one();
            return nullptr;
        }
    }
    metrics_.countRefusal(Metrics::Refusal::Busy);
    connection->body = ReceivedBody();
    refuse(*connection, 503, "Service Unavailable", "The service is busy; please try again later.");
    return connection;
}

void ConnectionFront::work()
{
    {
        std::lock_guard lock(mutex_);
        ++runningWorkers_;
    }
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock lock(mutex_);
            readyChanged_.wait(lock, [this] { return workersStop_ || !ready_.empty(); });
            if (workersStop_) {
                break;
            }
            connection = std::move(ready_.front());
            ready_.pop_front();
            ++busyWorkers_;
        }
        serve(*connection);
        std::unique_ptr<Connection> closing;
        {
            std::lock_guard lock(mutex_);
            --busyWorkers_;
            // After the stop the reading thread no longer collects from returned_, so the worker
            // closes the connection itself, outside the lock because close() takes it.
            if (workersStop_) {
                closing = std::move(connection);
            } else {
                returned_.push_back(std::move(connection));
            }
        }
        if (closing) {
            close(*closing);
        }
        // Lets the reading thread take the connection back and, during a stop, test drained()
        // again.
        wake();
    }
    {
        std::lock_guard lock(mutex_);
        --runningWorkers_;
    }
    workersChanged_.notify_all();
}

void ConnectionFront::serve(Connection &connection)
{
    ++connection.requests;
    // With requestsPerConnection at 100, the 100th request finds the count at 100 and is the last.
    const bool closeAfter = connection.requests >= limits_.requestsPerConnection ||
                            !connection.reusable || closeAfterReply_;
    ConnectionStream stream(connection.fd, connection.address, connection.port, limits_,
                            std::move(connection.head), connection.body, connection.wholeAt);
    bool clientClosed = false;
    bool carriesOn = false;
    {
        ConnectionStream::Scope scope(stream);
        carriesOn = server_.serveRequest(stream, closeAfter, clientClosed);
    }
    // The body's memory and disk are given back; an upload not kept is removed.
    connection.body = ReceivedBody();
    // Going on needs a yes from the library, the client, the limits and the socket. Otherwise the
    // connection lingers, and work() hands it back to the reading thread to be drained.
    if (!(carriesOn && !clientClosed && !closeAfter && stream.healthy())) {
        linger(connection);
    }
}

// The message goes into the JSON unescaped, so it must hold no quote, backslash or control
// character. A message of one letter gives a body of 15 bytes, which is what Content-Length then
// says.
void ConnectionFront::refuse(Connection &connection, int status, const char *reason,
                             const char *message)
{
    const std::string body = std::string("{\"message\":\"") + message + "\"}";
    const std::string reply =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // Best effort: a reply this small fits the socket's buffer, and the client may be gone.
    [[maybe_unused]] const auto sent =
        ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    linger(connection);
}

void ConnectionFront::linger(Connection &connection)
{
    ::shutdown(connection.fd, SHUT_WR);
    connection.lingering = true;
    connection.lingerUntil = Clock::now() + lingerTime;
}

// Relies on the socket not blocking: EAGAIN is what ends a round with the connection still open.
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
        // The count runs on over the calls. Exactly 1 MiB, 64 full chunks, still passes; the next
        // byte closes.
        if (connection.drained > lingerBytes) {
            close(connection);
            return;
        }
    }
}

// May be called twice: the second call finds fd negative and leaves the counts alone. It locks
// mutex_, so no caller may hold it.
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
    // An address with no connection left loses its entry, or the map would grow with each new
    // address seen.
    if (found != perAddress_.end() && --found->second == 0) {
        perAddress_.erase(found);
    }
}

} // namespace service
