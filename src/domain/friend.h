// One relation between the current user and another user of the service.
#pragma once

#include <QString>

// The position of a value is its code on the wire.
enum class Status { requested, accepted, declined, requestNow };

class Friend {
public:
    QString username; // the other user's name, upper-cased
    qint64 userId = -1;
    qint64 id = -1; // the relation's id on the service
    Status status = Status::requested;

    // The status code on the wire ("0" to "3").
    static int code(Status status) { return int(status); }
    bool operator==(const Friend &) const = default;
};
