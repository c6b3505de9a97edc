/*
 * Drives one connection through its requests as a state machine fed with bytes and with the time.
 * take() gathers the head in buffer_, has it parsed, then passes bytes to a BodyReceiver until
 * that is finished; check() enforces the time limits and deadline() says when to call it next.
 * Once the request is Whole, its head and body are taken, and begin() starts the next one from the
 * bytes left in buffer_.
 */
#include "http/request_intake.h"

#include <algorithm>
#include <utility>

namespace service {

namespace {

constexpr std::string_view headEnd = "\r\n\r\n";

} // namespace

RequestIntake::RequestIntake(const Setting &setting) : setting_(setting) {}

RequestIntake::~RequestIntake() = default;

RequestIntake::State RequestIntake::refuse(int status, const char *reason, const char *message,
                                           Metrics::Refusal cause)
{
    refusal_ = Refusal{status, reason, message, cause};
    state_ = State::Refused;
    // Replacing the string drops the bytes held, since nothing more is read from a refused head.
    buffer_ = std::string();
    return state_;
}

void RequestIntake::begin(Clock::time_point now)
{
    state_ = State::Head;
    headDeadline_ = now + setting_.limits.headerDeadline;
    head_ = RequestHead();
    body_.reset();
    continueWanted_ = false;
    reusable_ = false;
    // A pipelined request may already be here in full, so it is examined now rather than when more
    // bytes arrive. This can leave the state beyond Head when begin() returns.
    if (!buffer_.empty()) {
        examineHead(now);
    }
}

RequestIntake::State RequestIntake::take(std::string_view bytes, Clock::time_point now)
{
    switch (state_) {
    case State::Head:
        buffer_.append(bytes);
        return examineHead(now);
    case State::Body: {
        const std::size_t consumed = body_->feed(bytes);
        if (body_->finished()) {
            // What the body did not consume belongs to the next request.
            buffer_.assign(bytes.substr(consumed));
            becomeWhole(now);
        }
        return state_;
    }
    case State::Whole:
        buffer_.append(bytes); // the next request's: kept until this one is answered
        return state_;
    case State::Refused:
    case State::Expired:
        break;
    }
    return state_;
}

RequestIntake::State RequestIntake::examineHead(Clock::time_point now)
{
    const TransportLimits &limits = setting_.limits;
    const auto end = buffer_.find(headEnd);
    // The view includes the last header's line break but not the empty line. A request line and
    // one header make 2 line breaks, which passes with a headerCount of 1. While the end is
    // missing, everything received so far counts, so an endless head is refused too.
    const std::string_view head =
        std::string_view(buffer_).substr(0, end == std::string::npos ? buffer_.size() : end + 2);
    const auto lines = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
    // The request line, then the headers.
    if (head.size() > limits.headerBytes || lines > limits.headerCount + 1 ||
        (end == std::string::npos && buffer_.size() > limits.headerBytes)) {
        return refuse(431, "Request Header Fields Too Large",
                      "The request's headers are too large.", Metrics::Refusal::TooLarge);
    }
    if (end == std::string::npos) {
        return state_;
    }
    head_ = RequestHead::parse(std::string_view(buffer_).substr(0, end + headEnd.size()));
    // Copied, because the view passed on must survive the clearing and refilling of buffer_.
    std::string rest = buffer_.substr(end + headEnd.size());
    buffer_.clear();
    return startBody(rest, now);
}

RequestIntake::State RequestIntake::startBody(std::string_view rest, Clock::time_point now)
{
    BodyPlan plan = setting_.planner ? setting_.planner(head_.method, head_.path) : BodyPlan();
    body_ = std::make_unique<BodyReceiver>(head_, std::move(plan), setting_.budgets);
    state_ = State::Body;
    startWindow(now);
    // The body can be finished before any byte is fed; then all of rest is the next request's.
    if (body_->finished()) {
        buffer_.assign(rest);
        becomeWhole(now);
        return state_;
    }
    // Set before the early bytes are taken: if they complete the body, becomeWhole() withdraws it
    // again.
    continueWanted_ = head_.expectsContinue;
    if (!rest.empty()) {
        take(rest, now);
    }
    return state_;
}

void RequestIntake::becomeWhole(Clock::time_point now)
{
    state_ = State::Whole;
    wholeAt_ = now;
    reusable_ = body_->readToEnd();
    continueWanted_ = false;
}

void RequestIntake::startWindow(Clock::time_point now)
{
    const TransportLimits &limits = setting_.limits;
    windowStart_ = now;
    windowReceived_ = body_->received();
    // With 1000 bytes per second and a window of 5000 ms, 5000 bytes are needed. If only 300 are
    // left to come, 300 will do, so a short tail is not held to the full rate.
    std::uint64_t needed =
        limits.bodyBytesPerSecond * static_cast<std::uint64_t>(limits.bodyWindow.count()) / 1000;
    if (const auto remaining = body_->remaining()) {
        needed = std::min(needed, *remaining);
    }
    windowNeeded_ = needed;
}

RequestIntake::State RequestIntake::check(Clock::time_point now)
{
    if (state_ == State::Head && now >= headDeadline_) {
        // Silence closes the connection without a reply, but a head begun and not finished gets a
        // 408.
        if (buffer_.empty()) {
            state_ = State::Expired;
        } else {
            refuse(408, "Request Timeout", "The request's headers did not arrive in time.",
                   Metrics::Refusal::HeadTooSlow);
        }
    } else if (state_ == State::Body && now >= windowStart_ + setting_.limits.bodyWindow) {
        // The rate is judged once per window, on the bytes gained since it opened. A body that is
        // too slow still makes the request Whole, so it leaves by the same path as a complete one.
        if (body_->received() - windowReceived_ < windowNeeded_) {
            body_->cutForTime();
            becomeWhole(now);
        } else {
            startWindow(now);
        }
    }
    return state_;
}

RequestIntake::Clock::time_point RequestIntake::deadline() const
{
    switch (state_) {
    case State::Head:
        return headDeadline_;
    case State::Body:
        return windowStart_ + setting_.limits.bodyWindow;
    default:
        break;
    }
    // No timer applies in the other states.
    return Clock::time_point::max();
}

bool RequestIntake::takeContinue()
{
    return std::exchange(continueWanted_, false);
}

ReceivedBody RequestIntake::takeBody()
{
    return body_ ? body_->take() : ReceivedBody();
}

} // namespace service
