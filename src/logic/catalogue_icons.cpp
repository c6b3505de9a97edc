#include "catalogue_icons.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "general/string_similarity.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/service_protocol.h"
#include "logic/track_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSet>

// The track images are compiled into this library; registering them here also makes the
// linker keep them.
static void registerTrackImages()
{
    Q_INIT_RESOURCE(tracks);
}

namespace {

const QString kAny = QStringLiteral("any");
const QString kTrackAssets = QStringLiteral(":/tracks");
const QString kTrackPrefix = QStringLiteral("tracks/");

// Setups work out their car from their content; logs carry it.
QString carOf(const Setup &setup)
{
    return setup.getCarString();
}

QString carOf(const Motec_log &log)
{
    return log.car;
}

} // namespace

CatalogueIcons::CatalogueIcons(AppContext &context, AccessHandler &access)
    : context_(context), access_(access)
{
}

KeepCopy CatalogueIcons::keepPictureNames() const
{
    return KeepCopy{access_.username().value_or(QString()).toLower()};
}

// The picture name of a car: the service's answer, or, while the service cannot be asked,
// the answer it last gave (kept on disk); nothing without a session or a usable reply.
QCoro::Task<std::optional<CatalogueIcons::PictureName>> CatalogueIcons::askPicture(QString car)
{
    FormFields fields{{Protocol::Key::carname, car}};
    const auto reply =
        co_await access_.requestObject(Protocol::kCarIcons, fields, keepPictureNames());
    const bool kept = reply.source == ReplySource::OfflineCopy;
    // Not asked, no reply or an unreadable one: no icon now, asked again at the next load.
    if ((!reply.answered() && !kept) || reply.failure == Failure::Unreadable)
        co_return std::nullopt;
    const JsonValue picture = reply.value.value(Protocol::Key::picture);
    if (!picture.isString()) {
        dlog(QStringLiteral("no icon for the car %1").arg(car));
        co_return std::nullopt;
    }
    co_return PictureName{.name = picture.toString(), .kept = kept};
}

void CatalogueIcons::askAheadCarIcons(const SetupList &list)
{
    for (const SetupPtr &record : list) {
        const QString car = record->getCarString();
        if (carnames_.contains(car) || askedAhead_.contains(car))
            continue;
        askedAhead_.insert(car);
        access_.askAhead(Protocol::kCarIcons, FormFields{{Protocol::Key::carname, car}},
                         keepPictureNames());
    }
}

// One request per car not met before, taken strictly one after the other (the replies of
// those asked ahead are taken in the same order). A car without an
// answer keeps the icon it had and is asked for again at a later load, but only once in
// this one; one whose answer only a kept copy gave shows that picture meanwhile. True when
// the service named the picture of every car of the list.
template <typename List> QCoro::Task<bool> CatalogueIcons::carIcons(List list)
{
    const QPointer<CatalogueIcons> self(this);
    const QString base = context_.serviceBaseUrl();
    QSet<QString> unanswered;
    for (const auto &record : list) {
        const QString car = carOf(*record);
        if (carnames_.contains(car)) {
            record->carWidget = IconView::network(Protocol::carIconUrl(base, carnames_.value(car)));
            continue;
        }
        if (unanswered.contains(car)) {
            if (keptCarnames_.contains(car))
                record->carWidget =
                    IconView::network(Protocol::carIconUrl(base, keptCarnames_.value(car)));
            continue;
        }
        const auto picture = co_await askPicture(car);
        if (!self || context_.closing())
            co_return false;
        if (!picture) {
            unanswered.insert(car);
            continue;
        }
        record->carWidget = IconView::network(Protocol::carIconUrl(base, picture->name));
        if (picture->kept) {
            // Not the service's answer: asked for again at the next load.
            unanswered.insert(car);
            keptCarnames_.insert(car, picture->name);
        } else if (!carnames_.contains(car)) {
            carnames_.insert(car, picture->name);
        }
    }
    co_return unanswered.isEmpty();
}

// Each track name is matched once per run; the match is reused from then on.
template <typename List> void CatalogueIcons::trackIcons(const List &list)
{
    QStringList assets;
    bool listed = false;
    for (const auto &record : list) {
        const QString &track = record->track;
        if (!tracknames_.contains(track)) {
            if (!listed) {
                assets = trackAssets();
                listed = true;
            }
            const qsizetype best = StringSimilarity::bestMatch(track, assets);
            if (best < 0)
                continue; // no track images in this build
            tracknames_.insert(track, assets[best]);
        }
        record->trackWidget = IconView::asset(tracknames_.value(track));
    }
}

QCoro::Task<void> CatalogueIcons::getCaricons(SetupList list)
{
    const QPointer<CatalogueIcons> self(this);
    // Awaited apart from the condition: g++ 12 mishandles a co_await inside an if.
    const bool answered = co_await carIcons(std::move(list));
    if (self && !answered)
        carsUnanswered_ = true;
}

QCoro::Task<void> CatalogueIcons::getCaricons(MotecLogList list)
{
    co_await carIcons(std::move(list));
}

QStringList CatalogueIcons::trackAssets()
{
    registerTrackImages();
    QStringList names;
    const auto files = QDir(kTrackAssets).entryList(QDir::Files, QDir::Name);
    for (const auto &file : files)
        names << kTrackPrefix + file;
    return names;
}

QCoro::Task<void> CatalogueIcons::assosiacteTrackIcons(SetupList models)
{
    trackIcons(models);
    co_return;
}

QCoro::Task<void> CatalogueIcons::assosiacteTrackIcons(MotecLogList models)
{
    trackIcons(models);
    co_return;
}

void CatalogueIcons::giveKnownIcons(const SetupList &list)
{
    const QString base = context_.serviceBaseUrl();
    for (const SetupPtr &record : list) {
        const QString &car = record->getCarString();
        if (carnames_.contains(car))
            record->carWidget = IconView::network(Protocol::carIconUrl(base, carnames_.value(car)));
        else if (keptCarnames_.contains(car))
            record->carWidget =
                IconView::network(Protocol::carIconUrl(base, keptCarnames_.value(car)));
    }
    trackIcons(list);
}

void CatalogueIcons::beginLoad()
{
    carsUnanswered_ = false;
    marketKnown_ = false;
    askedAhead_.clear();
}

QString CatalogueIcons::carIconUrl(const QString &car) const
{
    if (!carnames_.contains(car))
        return {};
    return Protocol::carIconUrl(context_.serviceBaseUrl(), carnames_.value(car));
}

void CatalogueIcons::addCarname(const QString &car, const QString &picture)
{
    carnames_.insert(car, picture);
}

void CatalogueIcons::populateEntries()
{
    const QString base = context_.serviceBaseUrl();
    QList<FilterEntry> cars{
        {kAny, QCoreApplication::translate("CatalogueIcons", "ANY CAR"), IconView::placeholder()}};
    QList<FilterEntry> tracks{{kAny, QCoreApplication::translate("CatalogueIcons", "ANY TRACK"),
                               IconView::placeholder()}};
    for (const QString &car : carnames_.keys)
        cars.append({car, car.toUpper(),
                     IconView::network(Protocol::carIconUrl(base, carnames_.value(car)))});
    // One entry per track: the folder names of one game track share the entry of the game's
    // name and its image; a folder that names no track of the game has its own.
    QSet<QString> listed;
    QStringList assets;
    for (const QString &track : tracknames_.keys) {
        const std::optional<QString> game = TrackNames::canonical(track);
        const QString value = game.value_or(track);
        if (listed.contains(value))
            continue;
        listed.insert(value);
        QString asset = tracknames_.value(track);
        if (game) {
            if (assets.isEmpty())
                assets = trackAssets();
            if (assets.contains(TrackNames::assetOf(*game)))
                asset = TrackNames::assetOf(*game);
        }
        tracks.append({value, value.toUpper(), IconView::asset(asset)});
    }
    const bool same = cars == carEntries_ && tracks == trackEntries_;
    carEntries_ = cars;
    trackEntries_ = tracks;
    if (!same)
        emit entriesChanged();

    SettingsHandler &settings = context_.settings();
    if (!settings.loaded)
        return;
    const QString key = QStringLiteral("preferred_car");
    Setting &preferred = settings.getSetting(key);
    preferred.options.clear();
    QSet<QString> values;
    for (const FilterEntry &entry : cars)
        if (!values.contains(entry.value)) {
            values.insert(entry.value);
            preferred.options.append({entry.label, entry.value});
        }
    // Without the service's answers, or before the marketplace has come, the car list is
    // incomplete: a car missing from it may well exist, and the user's choice must not be
    // lost to a network failure.
    const bool complete = !carsUnanswered_ && marketKnown_;
    if (complete && !values.contains(preferred.value.toString()))
        settings.updateSetting(key, kAny);
}
