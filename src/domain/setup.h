// One car setup: a local file, a cloud setup of the user or a marketplace setup.
#pragma once

#include "icon_view.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct SetupFields {
    QString name;
    QString content;
    QString track;
    QString id;
    std::optional<QString> username;
    std::optional<QString> path;
    std::optional<QString> brand;
    QString borrowingPolicy = QStringLiteral("nobody");
    IconView carWidget;
    IconView trackWidget;
};

class Setup {
public:
    explicit Setup(const SetupFields &fields);

    // A local file's record: the content is the file's bytes decoded as UTF-8 and the id
    // is the local identifier. Reuses the bytes so the file is not encoded twice; bytes
    // with kReadPadding spare bytes of capacity past their end are read for the car where
    // they lie, without a copy.
    static std::shared_ptr<Setup> fromFile(const QString &name, const QByteArray &bytes,
                                           const QString &track, const QString &path);

    // A new record of the same local file as `scanned`, a record fromFile() made: the same
    // texts, id and car, at `path`; the fields that change after creation start afresh. It
    // reads only what never changes, so another thread may change the rest of `scanned`
    // meanwhile.
    static std::shared_ptr<Setup> sameFile(const Setup &scanned, const QString &at);

    // The spare capacity past a file's bytes that lets fromFile() parse them in place.
    static constexpr qsizetype kReadPadding = 64;

    // MD5 of name + content + track as UTF-8, 32 lower-case hex digits.
    static QString localId(const QString &name, const QString &content, const QString &track);

    // The content never changes after creation; only these fields do.
    const QString name;
    const QString content;
    const QString track;
    const QString id;
    std::optional<QString> username;
    std::optional<QString> path;
    const std::optional<QString> brand;
    const QString borrowingPolicy;
    IconView carWidget;
    IconView trackWidget;

    // The content's "carName" text; "?" for empty content or content without a text
    // "carName" (not JSON, not an object, another type).
    const QString &getCarString() const { return car_; }

    // "carName" converted to text, "_" as blanks, upper-cased; "?" without one.
    QString getHumanCar() const;
    QString getHumanTrack() const;
    QString getHumanName() const;

    // Same name, content, track and car, as exact texts.
    bool equals(const Setup &other) const;

    // A hash of the content, worked out once when the record is made, so that lookups and
    // comparisons of setups need not read the whole content each time. It takes a fixed
    // seed, so equal contents have equal hashes in every record of the run; tables that file
    // setups by it mix in their own seed. The seed is not zero: Qt hashes long texts with a
    // zero seed by SipHash and with any other seed, where the processor has AES, by a hash
    // some five times faster, and the scan works this hash out for every file.
    size_t contentHash() const { return contentHash_; }
    // A hash of content, name and track, mixed from the content hash and the two short
    // texts: equal setups have equal key hashes.
    size_t keyHash() const { return keyHash_; }
    // The hash contentHash() gives for a record with this content.
    static size_t contentHashOf(const QString &content) { return qHash(content, kContentSeed); }

private:
    static constexpr size_t kContentSeed = size_t(0x9e3779b97f4a7c15ULL);

    struct CarInfo {
        QString car;       // text "carName", or "?"
        QString carAsText; // any "carName" value as text, or "?"
    };
    Setup(SetupFields fields, CarInfo info);
    Setup(const Setup &scanned, const QString &at);
    static CarInfo readCar(const QByteArray &utf8);

    QString car_;
    QString carAsText_;
    size_t contentHash_;
    size_t keyHash_;
};

using SetupPtr = std::shared_ptr<Setup>;
using SetupList = QList<SetupPtr>;

// Sorts by name, both names lower-cased and compared code unit by code unit; setups with
// equal names keep their order.
void sortByName(SetupList &setups);
