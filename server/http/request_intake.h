// Reads requests off one connection for the connection front, from the bytes the front
// receives: the head under its deadline and caps, then the body under the endpoint's plan
// and the minimum rate, until the request is whole and can go to a request thread. Bytes
// past the request (a pipelined next one) are kept for the next.
#pragma once

#include "http/body_receiver.h"
#include "http/transport_limits.h"
#include "support/metrics.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace service {

class RequestIntake {
public:
    using Clock = std::chrono::steady_clock;

    // What every connection's intake shares.
    struct Setting {
        const TransportLimits &limits;
        const BodyPlanner &planner;
        BodyReceiver::Budgets budgets;
    };

    enum class State {
        Head,    // reading the head
        Body,    // reading the body
        Whole,   // a whole request, its body received or refused
        Refused, // the head was refused: the front answers and closes
        Expired, // nothing of a request came in time: the connection is closed unanswered
    };

    struct Refusal {
        int status = 0;
        const char *reason = "";
        const char *message = "";
        Metrics::Refusal cause = Metrics::Refusal::Malformed;
    };

    explicit RequestIntake(const Setting &setting);
    ~RequestIntake();
    RequestIntake(const RequestIntake &) = delete;
    RequestIntake &operator=(const RequestIntake &) = delete;

    // A new request begins at `now`, with the bytes received past the last one.
    void begin(Clock::time_point now);
    // Takes bytes from the socket.
    State take(std::string_view bytes, Clock::time_point now);
    // Applies the deadline and the body's minimum rate at `now`.
    State check(Clock::time_point now);

    State state() const { return state_; }
    Clock::time_point deadline() const;
    // Nothing of a request has come.
    bool idle() const { return state_ == State::Head && buffer_.empty(); }
    // Whether a body is being read or was read in part.
    bool midRequest() const { return !idle() && state_ != State::Whole; }
    // True once, when the head is whole, the body is to be read and the client waits for a
    // "100 Continue" before sending it.
    bool takeContinue();
    const Refusal &refusal() const { return refusal_; }

    // Of a whole request: the head for the handler, the body, whether the connection can
    // carry another request (the body was read to its end), and when it became whole.
    std::string takeHead() { return std::move(head_.forHandler); }
    ReceivedBody takeBody();
    bool reusable() const { return reusable_; }
    Clock::time_point wholeAt() const { return wholeAt_; }

private:
    State examineHead(Clock::time_point now);
    State startBody(std::string_view rest, Clock::time_point now);
    State refuse(int status, const char *reason, const char *message, Metrics::Refusal cause);
    void becomeWhole(Clock::time_point now);
    void startWindow(Clock::time_point now);

    const Setting &setting_;
    State state_ = State::Head;
    std::string buffer_; // the head as it arrives; then what came past the request
    Clock::time_point headDeadline_;
    RequestHead head_;
    std::unique_ptr<BodyReceiver> body_;
    bool continueWanted_ = false;
    bool reusable_ = false;
    Refusal refusal_;
    Clock::time_point wholeAt_;
    Clock::time_point windowStart_;
    std::uint64_t windowReceived_ = 0;
    std::uint64_t windowNeeded_ = 0;
};

} // namespace service
