/*
 * Derives what is shown of a log from its name, without opening the file. fromPath splits the file
 * name at hyphens for track and car and hashes it into the id; getDT parses the date and time
 * fields, and getHumanName turns them into an age. getDT keeps its first result, so the name has
 * to be set before that call and a later change to it does not alter the date.
 */
#include "motec_log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

std::shared_ptr<Motec_log> Motec_log::fromPath(const QString &path)
{
    auto log = std::make_shared<Motec_log>();
    log->name = QFileInfo(path).fileName();
    const QStringList fields = log->name.split(QLatin1Char('-'));
    // A name with fewer fields leaves track and car empty, but the log still gets its id and path.
    if (fields.size() >= 2) {
        log->track = fields[0];
        log->car = fields[1];
    }
    // The hash covers the file name alone, so files of the same name in two folders share an id.
    log->id = QString::fromLatin1(
        QCryptographicHash::hash(log->name.toUtf8(), QCryptographicHash::Md5).toHex());
    log->path = path;
    return log;
}

QDateTime Motec_log::getDT() const
{
    if (dateTime)
        return *dateTime;
    QString stem = name;
    // The suffix would otherwise stay on the time field and make the parse fail.
    const auto at = stem.indexOf(QLatin1String(".ld"));
    if (at >= 0)
        stem.remove(at, 3);
    const QStringList fields = stem.split(QLatin1Char('-'));
    QDateTime parsed;
    // Fields 3 and 4 of "a-b-1-2024.03.05-14.07.09" become "2024-03-05 14:07:09".
    if (fields.size() >= 5) {
        const QString text = QString(fields[3]).replace(QLatin1Char('.'), QLatin1Char('-')) +
                             QLatin1Char(' ') +
                             QString(fields[4]).replace(QLatin1Char('.'), QLatin1Char(':'));
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // An invalid result is kept too, so a name without a date is parsed once.
    dateTime = parsed;
    return parsed;
}

QString Motec_log::getHumanName() const
{
    return getHumanName(QDateTime::currentDateTime());
}

QString Motec_log::getHumanName(const QDateTime &now) const
{
    const QDateTime when = getDT();
    if (!when.isValid())
        return QCoreApplication::translate("Motec_log", "age unknown");
    // 90 minutes are 5'400'000'000 microseconds: 0 whole days, then 1 whole hour, so the age reads
    // "1 hour ago" and the rest is dropped.
    const qint64 micros = when.msecsTo(now) * 1000;
    // Fewer than two of a unit (0 minutes too) read in the singular.
    const auto ago = [](qint64 number, const char *one, const char *more) {
        // The text is chosen at run time, so callers mark both literals with QT_TRANSLATE_NOOP for
        // the translation tools to find.
        return QCoreApplication::translate("Motec_log", number < 2 ? one : more).arg(number);
    };
    if (const qint64 days = micros / 86'400'000'000LL; days >= 1)
        return ago(days, QT_TRANSLATE_NOOP("Motec_log", "%1 day ago"),
                   QT_TRANSLATE_NOOP("Motec_log", "%1 days ago"));
    if (const qint64 hours = micros / 3'600'000'000LL; hours >= 1)
        return ago(hours, QT_TRANSLATE_NOOP("Motec_log", "%1 hour ago"),
                   QT_TRANSLATE_NOOP("Motec_log", "%1 hours ago"));
    return ago(micros / 60'000'000LL, QT_TRANSLATE_NOOP("Motec_log", "%1 minute ago"),
               QT_TRANSLATE_NOOP("Motec_log", "%1 minutes ago"));
}

QString Motec_log::getHumanTrack() const
{
    return QString(track).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString Motec_log::getHumanCar() const
{
    return QString(car).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}
