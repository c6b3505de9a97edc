// The last good replies of the service, kept on disk (a folder under the program's cache
// location) for the next run and for the time the service cannot be reached: one file per
// request, written whole, holding the request it answers (address and endpoint, form
// fields, owner), the reply's validator (ETag), its content type and its body.
//
// A copy is trusted only when it reads whole, in this format version, and was kept for
// exactly the request asked about; anything else reads as no copy and is replaced by the
// next answer.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Which request a copy answers.
struct KeptKey {
    QString url;       // the service's address and the endpoint (or the picture's address)
    QByteArray fields; // the form fields as sent, without the session token
    QString owner;     // the user the copy was kept for; empty for pictures

    bool operator==(const KeptKey &) const = default;
};

// A request that keeps its last good reply on disk, for the next run and for the time the
// service cannot be reached. `owner` is the logged-in user's name in lower case: a copy
// serves only the user it was kept for. An empty owner keeps nothing.
struct KeepCopy {
    QString owner;
};

struct KeptReply {
    QByteArray etag; // the reply's validator; empty when it carried none
    QByteArray contentType;
    QByteArray body;
};

class KeptCopies {
public:
    // The version of the files' layout; a file of any other version is not read.
    static constexpr quint32 kFormatVersion = 1;

    explicit KeptCopies(QString folder);

    const QString &folder() const { return folder_; }
    // The file that holds the copy for `key`.
    QString fileOf(const KeptKey &key) const;

    // The copy kept for `key`, or nothing (no file, or one that is not trusted; see above).
    // Without `withBody` only the validator and content type are read (the body is empty).
    std::optional<KeptReply> read(const KeptKey &key, bool withBody = true) const;
    // Keeps `reply` for `key`, in place of any earlier copy; on failure (one log line) the
    // earlier file stays as it was.
    bool write(const KeptKey &key, const KeptReply &reply) const;
    void remove(const KeptKey &key) const;

private:
    QString folder_;
};
