// The catalogue part of DataHandler: loading, merging and the four questions.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "logic/access_handler.h"
#include "logic/app_state.h"
#include "logic/catalogue_icons.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"

#include <QSet>
#include <algorithm>

namespace {

CatalogueState &catalogue()
{
    return AppState::current().catalogue;
}

// A text member, or nothing (with the reason) when it is absent or of another type.
std::optional<QString> text(const JsonObject &o, const QString &key, QString &problem)
{
    const JsonValue v = o.value(key);
    if (!v.isString()) {
        if (problem.isEmpty())
            problem = QStringLiteral("its \"%1\" is not a text").arg(key);
        return std::nullopt;
    }
    return v.toString();
}

// A member that may be a text or absent (null, missing or of another type).
std::optional<QString> optionalText(const JsonObject &o, const QString &key)
{
    const JsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

enum class Source { Cloud, Market };

// The setup an element of a setup list describes, or nothing with the reason.
SetupPtr setupOf(const JsonValue &element, Source source, TextPool &texts, QString &problem)
{
    if (!element.isObject()) {
        problem = QStringLiteral("it is not an object");
        return nullptr;
    }
    const JsonObject o = element.toObject();
    const auto content = text(o, Protocol::Key::content, problem);
    const auto id = text(o, Protocol::Key::id, problem);
    const auto name = text(o, Protocol::Key::name, problem);
    const auto track = text(o, Protocol::Key::track, problem);
    const auto policy = text(o, Protocol::Key::borrowingPolicy, problem);
    std::optional<QString> username;
    if (source == Source::Market)
        username = text(o, Protocol::Key::username, problem);
    else
        username = optionalText(o, Protocol::Key::username);
    if (!problem.isEmpty())
        return nullptr;

    SetupFields fields{.name = texts.text(*name),
                       .content = texts.content(*content),
                       .track = texts.text(*track),
                       .id = *id,
                       .username = username,
                       .borrowingPolicy = *policy};
    if (source == Source::Cloud) {
        fields.brand = optionalText(o, Protocol::Key::brand);
    } else if (catalogue().tracknames.contains(*track)) {
        fields.trackWidget = IconView::asset(catalogue().tracknames.value(*track));
    }
    return std::make_shared<Setup>(std::move(fields));
}

// A setup list from the service; without a reply it is empty, and the load's car list is
// then not complete.
QCoro::Task<JsonArray> setupListFrom(const char *path)
{
    auto reply = co_await AccessHandler::requestKeptList(path);
    if (!reply.ok())
        catalogue().carsUnanswered = true;
    co_return std::move(reply.value);
}

bool isAcceptedFriend(const QString &username)
{
    const QString lower = username.toLower();
    const auto own = AccessHandler::username();
    if (own && own->toLower() == lower)
        return true;
    for (const Friend &f : FriendsHandler::friendsAccepted())
        if (f.username.toLower() == lower)
            return true;
    return false;
}

// Name, track and content of a setup as a hash key. The hash takes the content hash the
// setup worked out once, so neither a lookup nor the growth of a table reads the whole
// content again; the content is compared only when everything else matches.
struct MergeKey {
    size_t contentHash = 0;
    QString name;
    QString track;
    QString content;

    static MergeKey of(const Setup &s) { return {s.contentHash(), s.name, s.track, s.content}; }
    // The same with an empty track, for lookups that leave the track out.
    static MergeKey withoutTrack(const Setup &s)
    {
        return {s.contentHash(), s.name, {}, s.content};
    }

    bool operator==(const MergeKey &o) const
    {
        return contentHash == o.contentHash && name == o.name && track == o.track &&
               content == o.content;
    }
};

size_t qHash(const MergeKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.contentHash, key.name, key.track);
}

// Appends the local setups without an identical entry to `all`; an identical entry of the
// cloud takes the local file's path.
void mergeLocal(SetupList &all, const SetupList &local)
{
    const qsizetype most = all.size() + local.size();
    QSet<MergeKey> present;
    present.reserve(most);
    QHash<MergeKey, SetupPtr> firstByContentAndName;
    firstByContentAndName.reserve(most);
    QSet<const Setup *> localRecords;
    localRecords.reserve(local.size());
    const auto add = [&](const SetupPtr &s) {
        present.insert(MergeKey::of(*s));
        const MergeKey contentAndName = MergeKey::withoutTrack(*s);
        if (!firstByContentAndName.contains(contentAndName))
            firstByContentAndName.insert(contentAndName, s);
    };
    for (const auto &s : all)
        add(s);

    for (const auto &l : local) {
        if (!present.contains(MergeKey::of(*l))) {
            all.append(l);
            localRecords.insert(l.get());
            add(l);
            continue;
        }
        const SetupPtr w = firstByContentAndName.value(MergeKey::withoutTrack(*l));
        if (w->id != l->id)
            dlog(QStringLiteral("FOUND IDENTICAL SETUPS WITHOUT MATCHING ID'S!! %1")
                     .arg(l->path.value_or(QString())));
        // A second local copy leaves the first its own path, so each record keeps naming
        // the file it was read from.
        if (!localRecords.contains(w.get()))
            w->path = l->path;
    }
}

} // namespace

QCoro::Task<void> DataHandler::init(InitOptions options)
{
    // One load: once the service fails to answer, the rest of it asks nothing more.
    const NetworkGateway::Load load(AppState::current().gateway());
    std::function<void()> closeSnackBar;
    if (options.showRefreshing)
        closeSnackBar = options.showRefreshing();

    auto all = std::make_shared<SetupList>();
    catalogue().allSetups = all;
    catalogue().cloudSetups.reset();
    catalogue().marketplaceSetups.reset();
    catalogue().carsUnanswered = false;

    if (!options.blockLocal)
        co_await LocalManager().init();
    if (!AppState::current().local.scannedSetups)
        co_return; // nothing scanned yet: nothing to load; the snack bar times out

    co_await _loadMySetups();
    if (const auto cloud = catalogue().cloudSetups)
        all->append(*cloud);
    mergeLocal(*all, LocalManager::localSetups());

    co_await CatalogueIcons::getCaricons(*all);
    co_await CatalogueIcons::assosiacteTrackIcons(*all);
    CatalogueIcons::populateEntries();

    co_await _loadMarketSetups();
    if (closeSnackBar)
        closeSnackBar();
}

QCoro::Task<void> DataHandler::_loadMySetups()
{
    const JsonArray reply = co_await setupListFrom(Protocol::kMySetups);
    auto list = std::make_shared<SetupList>();
    TextPool texts;
    texts.add(LocalManager::localSetups());
    for (const JsonValue &element : reply) {
        QString problem;
        if (SetupPtr s = setupOf(element, Source::Cloud, texts, problem))
            list->append(s);
        else
            dlog(QStringLiteral("skipped a cloud setup: %1").arg(problem));
    }
    sortByName(*list);
    catalogue().cloudSetups = list;
    dlog(QStringLiteral("found %1 cloud setups.").arg(list->size()));
}

QCoro::Task<void> DataHandler::_loadMarketSetups()
{
    const JsonArray reply = co_await setupListFrom(Protocol::kMarketSetups);
    auto list = std::make_shared<SetupList>();
    TextPool texts;
    texts.add(LocalManager::localSetups());
    if (const auto cloud = catalogue().cloudSetups)
        texts.add(*cloud);
    for (const JsonValue &element : reply) {
        QString problem;
        SetupPtr s = setupOf(element, Source::Market, texts, problem);
        if (!s) {
            dlog(QStringLiteral("skipped a marketplace setup: %1").arg(problem));
            continue;
        }
        if (!FriendsHandler::friendsLoaded())
            co_await FriendsHandler::init();
        if (s->borrowingPolicy == Protocol::Policy::friends && !isAcceptedFriend(*s->username)) {
            dlog(QStringLiteral("removed %1 because %2 is not in friendlist.")
                     .arg(s->name, *s->username));
            continue;
        }
        list->append(s);
    }
    co_await CatalogueIcons::getCaricons(*list);
    co_await CatalogueIcons::assosiacteTrackIcons(*list);
    sortByName(*list);
    catalogue().marketplaceSetups = list;
    CatalogueIcons::populateEntries();

    const auto all = catalogue().allSetups;
    SetupIndex index;
    for (const auto &m : *list)
        if (const SetupPtr first = index.firstEqual(all, *m))
            first->username = m->username;
    dlog(QStringLiteral("found %1 market setups.").arg(list->size()));
}

SetupList DataHandler::marketSetups()
{
    const auto &market = catalogue().marketplaceSetups;
    return market ? *market : SetupList();
}

QCoro::Task<SetupList> DataHandler::getMarketSetups()
{
    if (!catalogue().marketplaceSetups)
        co_await _loadMarketSetups();
    co_return marketSetups();
}

SetupList DataHandler::localSetups()
{
    return LocalManager::localSetups();
}

SetupList DataHandler::allSetups()
{
    return *catalogue().allSetups;
}

std::optional<SetupList> DataHandler::cloudSetups()
{
    const auto &cloud = catalogue().cloudSetups;
    return cloud ? std::optional<SetupList>(*cloud) : std::nullopt;
}

bool DataHandler::isLocal(const Setup &setup)
{
    return catalogue().localIndex.anyEqual(AppState::current().local.scannedSetups, setup);
}

bool DataHandler::isOnline(const Setup &setup)
{
    return catalogue().cloudIndex.anyEqual(catalogue().cloudSetups, setup);
}

bool DataHandler::isShared(const Setup &setup)
{
    return catalogue().cloudIndex.anyEqual(catalogue().cloudSetups, setup, [](const Setup &s) {
        return s.borrowingPolicy != Protocol::Policy::nobody;
    });
}

bool DataHandler::isOther(const Setup &setup)
{
    const auto own = AccessHandler::username();
    return catalogue().marketIndex.anyEqual(catalogue().marketplaceSetups, setup,
                                            [&](const Setup &s) { return s.username != own; });
}
