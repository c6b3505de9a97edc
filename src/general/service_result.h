// The outcome of one request to the online service, decoded: the value, or why there is
// none. Never thrown; the caller decides what a failure means for it (usually: go on as
// with an empty reply).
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

template <typename T> struct ServiceResult {
    T value{}; // empty unless the request succeeded
    ServiceFailure failure = ServiceFailure::None;
    QString reason; // why there is no value, for the log

    bool ok() const { return failure == ServiceFailure::None; }
    // Whether the service was asked and answered (any status, any body).
    bool answered() const
    {
        return failure == ServiceFailure::None || failure == ServiceFailure::Status ||
               failure == ServiceFailure::Unreadable;
    }
};
