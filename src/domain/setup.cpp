/*
 * Builds setup records from text or file bytes, reads the car out of the JSON content and computes
 * the hashes once, at construction. New content passes through readCar and the constructor that
 * takes its result. sameFile skips both parsing and hashing by copying the derived values of a
 * scanned record. equals then uses the stored content hash to reject most differences cheaply.
 */
#include "setup.h"

#include <QCryptographicHash>
#include <algorithm>
#include <optional>
#include <simdjson.h>
#include <vector>

namespace {

const QString kUnknownCar = QStringLiteral("?");

// simdjson may read up to SIMDJSON_PADDING bytes past the text. readCar parses in place when
// kReadPadding spare bytes exist, so a smaller constant would allow reads outside the buffer.
static_assert(Setup::kReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

// A digest as lower-case hexadecimal digits, written straight into the text.
QString hexOf(QByteArrayView digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString hex(digest.size() * 2, Qt::Uninitialized);
    QChar *out = hex.data();
    // The high half comes first: 0x3f gives "3f". Without the cast to uchar, bytes from 0x80 up
    // would give a negative index where char is signed.
    for (const char byte : digest) {
        *out++ = QLatin1Char(kDigits[uchar(byte) >> 4]);
        *out++ = QLatin1Char(kDigits[uchar(byte) & 0xf]);
    }
    return hex;
}

} // namespace

Setup::Setup(const SetupFields &f) : Setup(f, readCar(f.content.toUtf8())) {}

// The hash is taken from the member content because f.content has already been moved from. Members
// are initialised in the order the class declares them, so content, name and track must come
// before the hashes, and contentHash_ before keyHash_.
Setup::Setup(SetupFields f, CarInfo info)
    : name(std::move(f.name)), content(std::move(f.content)), track(std::move(f.track)),
      id(std::move(f.id)), username(std::move(f.username)), path(std::move(f.path)),
      brand(std::move(f.brand)), borrowingPolicy(std::move(f.borrowingPolicy)),
      carWidget(std::move(f.carWidget)), trackWidget(std::move(f.trackWidget)),
      car_(std::move(info.car)), carAsText_(std::move(info.carAsText)),
      contentHash_(contentHashOf(content)), keyHash_(qHashMulti(0, contentHash_, name, track))
{
}

std::shared_ptr<Setup> Setup::fromFile(const QString &name, const QByteArray &bytes,
                                       const QString &track, const QString &path)
{
    const bool validUtf8 = simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()));
    QString content = QString::fromUtf8(bytes);
    // Invalid sequences become U+FFFD in the content; the id and the car then follow the
    // decoded text, so that a record always matches its own content.
    const QByteArray utf8 = validUtf8 ? bytes : content.toUtf8();

    // Name, content and track are hashed in the same order as in localId; changing one without the
    // other would make their ids disagree.
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(name.toUtf8());
    md5.addData(utf8);
    md5.addData(track.toUtf8());
    const QString id = hexOf(md5.resultView());

    // This empties the local content, so the UTF-8 bytes had to be settled before; readCar below
    // works from those bytes.
    SetupFields f{
        .name = name, .content = std::move(content), .track = track, .id = id, .path = path};
    return std::shared_ptr<Setup>(new Setup(std::move(f), readCar(utf8)));
}

// username, carWidget and trackWidget are not taken over and start at their defaults.
Setup::Setup(const Setup &scanned, const QString &at)
    : name(scanned.name), content(scanned.content), track(scanned.track), id(scanned.id), path(at),
      brand(scanned.brand), borrowingPolicy(scanned.borrowingPolicy), car_(scanned.car_),
      carAsText_(scanned.carAsText_), contentHash_(scanned.contentHash_), keyHash_(scanned.keyHash_)
{
}

// Nothing is read from the new path: the caller must know that the file there has the same name,
// content and track as the scanned one.
std::shared_ptr<Setup> Setup::sameFile(const Setup &scanned, const QString &at)
{
    return std::shared_ptr<Setup>(new Setup(scanned, at));
}

QString Setup::localId(const QString &name, const QString &content, const QString &track)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((name + content + track).toUtf8(), QCryptographicHash::Md5)
            .toHex());
}

Setup::CarInfo Setup::readCar(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return {kUnknownCar, kUnknownCar};
    // One parser per thread: building one allocates, and the scan asks thousands of times.
    thread_local simdjson::ondemand::parser parser;
    // Bytes read with spare capacity past their end are parsed where they lie; others are
    // copied once into a padded string.
    std::optional<simdjson::padded_string> copy;
    simdjson::padded_string_view view;
    if (utf8.capacity() - utf8.size() >= kReadPadding) {
        view = simdjson::padded_string_view(utf8.constData(), size_t(utf8.size()),
                                            size_t(utf8.capacity()));
    } else {
        // The view merely refers to these bytes, so the copy is declared outside the branch to
        // outlive the parsing.
        copy.emplace(utf8.constData(), size_t(utf8.size()));
        view = *copy;
    }
    auto doc = parser.iterate(view);
    simdjson::ondemand::object object;
    // The parser works on demand: errors surface on access, and damage after carName can go
    // unnoticed.
    if (doc.get_object().get(object) != simdjson::SUCCESS)
        return {kUnknownCar, kUnknownCar};
    simdjson::ondemand::value value;
    if (object.find_field_unordered("carName").get(value) != simdjson::SUCCESS)
        return {kUnknownCar, kUnknownCar};
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS) {
        // The text points into a buffer that the next call on this thread reuses, so it is copied
        // before returning.
        const QString car = QString::fromUtf8(text.data(), qsizetype(text.size()));
        return {car, car};
    }
    std::string_view raw;
    if (simdjson::to_json_string(value).get(raw) != simdjson::SUCCESS)
        return {kUnknownCar, kUnknownCar};
    // A carName that is not a string, such as 42, leaves the car as "?" but keeps "42" as the text
    // to show.
    return {kUnknownCar, QString::fromUtf8(raw.data(), qsizetype(raw.size()))};
}

QString Setup::getHumanCar() const
{
    return QString(carAsText_).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString Setup::getHumanTrack() const
{
    return QString(track).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString Setup::getHumanName() const
{
    QString shown = name;
    // "race.json" is shown as "race"; the match is case-sensitive, so "race.JSON" stays whole.
    const auto at = shown.indexOf(QLatin1String(".json"));
    if (at >= 0)
        shown.remove(at, 5);
    return shown;
}

// The id, path and user name play no part. The long content is compared last, and still has to be,
// since different contents can share a hash.
bool Setup::equals(const Setup &other) const
{
    if (this == &other)
        return true;
    // The car is read from the content, so equal contents have equal cars.
    return contentHash_ == other.contentHash_ && name == other.name && track == other.track &&
           content == other.content;
}

void sortByName(SetupList &setups)
{
    // Lower-case keys are made once per record instead of in each comparison. The pointers are
    // moved out of the list and put back in order by the last loop; none may be null.
    std::vector<std::pair<QString, SetupPtr>> keyed;
    keyed.reserve(size_t(setups.size()));
    for (auto &s : setups)
        keyed.emplace_back(s->name.toLower(), std::move(s));
    // Stable, so names that differ only in case keep their order: "B", "a", "b" becomes "a", "B",
    // "b".
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < setups.size(); ++i)
        setups[i] = std::move(keyed[size_t(i)].second);
}
