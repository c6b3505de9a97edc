// The outcome of one request to the online service, decoded: the value, or why there is
// none, and where the value came from. Never thrown; the caller decides what a failure
// means for it (usually: go on as with an empty reply).
#pragma once

#include <QString>

enum class ServiceFailure {
    None,       // the value is the service's reply
    NoSession,  // nothing sent: nobody is logged in
    NotSent,    // nothing sent: the service is offline for this load
    Transport,  // refused, unreachable, timed out, cut off
    Status,     // a reply with a status other than 200
    Unreadable, // a reply that is not the JSON expected (text, syntax or type)
};

// Where a result's value came from.
enum class ReplySource {
    Service,     // the service's reply (or nothing, when the request failed)
    Revalidated, // the kept copy of the last reply, which the service said is unchanged
    OfflineCopy, // the kept copy of the last reply: the service could not be asked
};

// A request that keeps its last good reply on disk, for the next run and for the time the
// service cannot be reached. `owner` is the logged-in user's name in lower case: a copy
// serves only the user it was kept for. An empty owner keeps nothing.
struct KeepCopy {
    QString owner;
};

template <typename T> struct ServiceResult {
    T value{}; // empty unless the request succeeded or a kept copy stands in (see source)
    ServiceFailure failure = ServiceFailure::None;
    QString reason; // why there is no value, for the log
    // With failure Transport or NotSent, OfflineCopy: `value` is the last reply kept.
    ReplySource source = ReplySource::Service;

    bool ok() const { return failure == ServiceFailure::None; }
    // Whether the service was asked and answered (any status, any body).
    bool answered() const
    {
        return failure == ServiceFailure::None || failure == ServiceFailure::Status ||
               failure == ServiceFailure::Unreadable;
    }
};
