// The outcome of an operation that can fail, from the network gateway up to the page: the
// value, or why there is none in words a person can read, and where the value came from.
// Never thrown; the caller decides what a failure means for it (usually: go on as with an
// empty reply, or show the reason).
#pragma once

#include <QString>
#include <utility>

enum class Failure {
    None,       // the value is what was asked for
    NoSession,  // nothing sent: nobody is logged in
    NotSent,    // nothing sent: the service is offline for this load
    Transport,  // refused, unreachable, timed out, cut off (a form's reply: or too large)
    Status,     // a reply with a status other than 200 (see Result::status)
    Unreadable, // a reply that cannot be taken: not the JSON expected, or too large
    File,       // a local file could not be read; nothing was sent
    Refused,    // not asked: the request does not apply (the reason says why)
};

// The value of an operation that gives nothing but whether it succeeded.
struct Done {
    bool operator==(const Done &) const = default;
};

// Where a result's value came from.
enum class ReplySource {
    Service,     // the service's reply (or nothing, when the request failed)
    Revalidated, // the kept copy of the last reply, which the service said is unchanged
    OfflineCopy, // the kept copy of the last reply: the service could not be asked
};

template <typename T> struct Result {
    T value{}; // empty unless it succeeded or a kept copy stands in (see source)
    Failure failure = Failure::None;
    QString reason; // why there is no value
    // With failure Transport or NotSent, OfflineCopy: `value` is the last reply kept.
    ReplySource source = ReplySource::Service;
    int status = 0; // with failure Status: the status the service answered with

    bool ok() const { return failure == Failure::None; }
    // Whether the service was asked and answered (any status, any body).
    bool answered() const
    {
        return failure == Failure::None || failure == Failure::Status ||
               failure == Failure::Unreadable;
    }

    // A failure with its reason.
    static Result failed(Failure why, const QString &reasonText)
    {
        Result r;
        r.failure = why;
        r.reason = reasonText;
        return r;
    }
    // The same outcome with another value (or none).
    template <typename U> Result<U> with(U other = {}) const
    {
        return Result<U>{.value = std::move(other),
                         .failure = failure,
                         .reason = reason,
                         .source = source,
                         .status = status};
    }
};
