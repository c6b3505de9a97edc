/*
 * Keeps one file per request, named by a hash of that request, with the request itself written
 * ahead of the reply so that read() can compare it. write() and read() rely on the same field
 * order and stream version, so a change to the layout must be made in both, together with a new
 * kFormatVersion. A copy that is absent or does not match reads as nothing.
 */
#include "kept_copies.h"

#include "debug_log.h"
#include "whole_file.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

constexpr quint32 kMagic = 0x54534b52; // "TSKR"
// Fixed, so that texts and byte arrays keep one encoding on disk whichever later Qt the program
// runs with.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// The endpoint or picture a file is about, for log lines: never the fields or the owner.
QString pathOf(const KeptKey &key)
{
    return QUrl(key.url).path();
}

} // namespace

KeptCopies::KeptCopies(QString folder) : folder_(std::move(folder)) {}

QString KeptCopies::fileOf(const KeptKey &key) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &part : {key.url.toUtf8(), key.fields, key.owner.toUtf8()}) {
        // The length ahead of each part keeps the borders between parts in the hash: "ab" and "c"
        // go in as 2:ab1:c, "a" and "bc" as 1:a2:bc.
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return folder_ + QStringLiteral("/") + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".reply");
}

std::optional<KeptReply> KeptCopies::read(const KeptKey &key, bool withBody) const
{
    QFile file(fileOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // none kept (or none readable, which is the same here)
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    const auto ignored = [&](const char *why) {
        dlog(QStringLiteral("the kept reply of %1 was ignored: %2")
                 .arg(pathOf(key), QLatin1String(why)));
        return std::nullopt;
    };
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return ignored("not a kept reply");
    if (version != kFormatVersion)
        return ignored("another format version");
    KeptKey stored;
    KeptReply reply;
    in >> stored.url >> stored.fields >> stored.owner >> reply.etag >> reply.contentType;
    if (withBody)
        in >> reply.body;
    // After the body the file must end, so left-over bytes refuse it. Without the body there is
    // still unread data, and the end is not checked.
    if (in.status() != QDataStream::Ok || (withBody && !in.atEnd()))
        return ignored("it is incomplete");
    // This test and the next give the log a closer reason; the comparison of whole keys after them
    // also covers the fields.
    if (stored.url != key.url)
        return ignored("kept for another service address");
    if (stored.owner != key.owner)
        return ignored("kept for another user");
    if (stored != key)
        return ignored("kept for another request");
    return reply;
}

bool KeptCopies::write(const KeptKey &key, const KeptReply &reply) const
{
    QByteArray bytes;
    bytes.reserve(reply.body.size() + reply.etag.size() + key.fields.size() + 1024);
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        // The body goes last, so that read() can stop ahead of it when just the validator and
        // content type are wanted.
        out << kMagic << kFormatVersion << key.url << key.fields << key.owner << reply.etag
            << reply.contentType << reply.body;
    }
    QString problem;
    if (!QDir().mkpath(folder_))
        problem = QStringLiteral("the folder cannot be made");
    else
        problem = writeWholeFile(fileOf(key), bytes);
    if (problem.isEmpty())
        return true;
    dlog(QStringLiteral("the reply of %1 could not be kept: %2").arg(pathOf(key), problem));
    return false;
}

void KeptCopies::remove(const KeptKey &key) const
{
    QFile::remove(fileOf(key));
}
