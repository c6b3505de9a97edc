// The catalogue part of DataHandler: loading, merging and the four questions.
#include "data_handler.h"

#include "general/debug_log.h"
#include "general/json_value.h"
#include "general/start_chain.h"
#include "logic/access_handler.h"
#include "logic/app_context.h"
#include "logic/catalogue_icons.h"
#include "logic/friends_handler.h"
#include "logic/local_manager.h"
#include "logic/service_protocol.h"
#include "logic/settings_handler.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace {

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
SetupPtr setupOf(const JsonValue &element, Source source, TextPool &texts,
                 const OrderedNames &tracknames, QString &problem)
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
    } else if (tracknames.contains(*track)) {
        fields.trackWidget = IconView::asset(tracknames.value(*track));
    }
    return std::make_shared<Setup>(std::move(fields));
}

// An element of a setup list as read: the setup, or why there is none.
struct ReadElement {
    SetupPtr setup;
    QString problem;
};

// The setups that the elements of a list describe, in their order, read on the thread
// pool; `texts` and `tracknames` are the worker's own copies. (Not a coroutine: g++ 12
// frees a coroutine's parameter moved into a lambda twice.)
QFuture<QList<ReadElement>> readSetups(JsonArray elements, Source source, TextPool texts,
                                       OrderedNames tracknames)
{
    return QtConcurrent::run([elements = std::move(elements), source, texts = std::move(texts),
                              tracknames = std::move(tracknames)]() mutable {
        QList<ReadElement> read;
        read.reserve(elements.size());
        for (const JsonValue &element : std::as_const(elements)) {
            ReadElement one;
            one.setup = setupOf(element, source, texts, tracknames, one.problem);
            read.append(std::move(one));
        }
        return read;
    });
}

// Where a list came from, by how its request ended.
ListSource sourceOf(const Result<JsonArray> &reply)
{
    switch (reply.failure) {
    case Failure::None:
        return ListSource::Service;
    case Failure::NoSession:
        return ListSource::NoSession;
    case Failure::NotSent:
    case Failure::Transport:
        return reply.source == ReplySource::OfflineCopy ? ListSource::OfflineCopy
                                                        : ListSource::Unreachable;
    case Failure::Status:
    case Failure::Unreadable:
    case Failure::File:
    case Failure::Refused:
        break;
    }
    return ListSource::Failed;
}

bool isAcceptedFriend(const QString &username, const std::optional<QString> &own,
                      const QList<Friend> &accepted)
{
    const QString lower = username.toLower();
    if (own && own->toLower() == lower)
        return true;
    for (const Friend &f : accepted)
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

// The lists of one load, put in place together when it ends.
struct DataHandler::Staged {
    std::shared_ptr<SetupList> all = std::make_shared<SetupList>();
    Fetched cloud;
    Fetched market;
};

// Counts a load as running from its start to its end, however it ends.
class DataHandler::Running {
public:
    explicit Running(DataHandler *handler) : handler_(handler)
    {
        if (handler_->running_++ == 0)
            emit handler_->loadingChanged(true);
    }
    ~Running()
    {
        if (handler_)
            handler_->loadEnded();
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    QPointer<DataHandler> handler_;
};

DataHandler::DataHandler(AppContext &context, AccessHandler &access, FriendsHandler &friends,
                         LocalManager &local, CatalogueIcons &icons)
    : context_(context), access_(access), friends_(friends), local_(local), icons_(icons)
{
    connect(&context_.gateway(), &NetworkGateway::offlineChanged, this, [this](bool offline) {
        if (!offline)
            onlineAgain();
    });
    // A scan between loads changes the merged list and what isLocal answers: shown at
    // once. Within a load, the load's end tells.
    connect(&local_, &LocalManager::setupsScanned, this, [this] {
        if (running_ == 0)
            remerge();
    });
}

DataHandler::~DataHandler() = default;

void DataHandler::loadEnded()
{
    if (--running_ > 0)
        return;
    emit loadingChanged(false);
    // The service answered again while the loads ran: what they still did not get from it
    // is loaded now.
    if (std::exchange(reloadWanted_, false) && !context_.gateway().offline())
        catchUp();
}

void DataHandler::catchUp()
{
    if (offline())
        startChain(reloadAll(), "the reload after the service came back");
    else if (friends_.needsReload())
        startChain(friends_.init(), "the friends after the service came back");
}

bool DataHandler::offline() const
{
    const auto off = [](ListSource s) {
        return s == ListSource::OfflineCopy || s == ListSource::Unreachable;
    };
    return off(cloudSource_) || off(marketSource_);
}

void DataHandler::onlineAgain()
{
    // Only what was loaded without the service is loaded again; nobody logged in: nothing.
    const auto token = access_.token();
    if (!loadedOnce_ || !token || token->isEmpty() || !(offline() || friends_.needsReload()))
        return;
    if (running_ > 0) {
        reloadWanted_ = true;
        return;
    }
    catchUp();
}

QCoro::Task<void> DataHandler::reloadAll()
{
    const QPointer<DataHandler> self(this);
    dlog(QStringLiteral("the service answers again: loading everything"));
    InitOptions options;
    co_await init(std::move(options));
    if (!self || !friends_.needsReload())
        co_return;
    co_await friends_.init();
}

void DataHandler::watchSettings(SettingsHandler &settings)
{
    connect(&settings, &SettingsHandler::changed, this, &DataHandler::settingsChanged);
}

void DataHandler::settingsChanged()
{
    SettingsHandler &settings = context_.settings();
    if (!settings.loaded)
        return;
    const QString path = settings.getSetting(QStringLiteral("setup_path")).value.toString();
    if (path == lastSetupPath_)
        return;
    lastSetupPath_ = path;
    // Another Setups folder chosen after the start: its setups are shown at once.
    const auto &folder = local_.setupsFolder();
    if (loadedOnce_ && !path.isEmpty() && (!folder || *folder != path) && QFileInfo(path).isDir())
        startChain(init(), "the load of a new Setups folder");
}

void DataHandler::remerge()
{
    const auto &local = local_.scannedSetups();
    if (!local)
        return; // nothing scanned: the merged list stays as the last load left it
    auto all = std::make_shared<SetupList>();
    if (cloudSetups_)
        all->append(*cloudSetups_);
    mergeLocal(*all, *local);
    icons_.giveKnownIcons(*all);
    if (marketplaceSetups_) {
        SetupIndex index;
        for (const auto &m : std::as_const(*marketplaceSetups_))
            if (const SetupPtr first = index.firstEqual(all, *m))
                first->username = m->username;
    }
    allSetups_ = all;
    emit changed();
}

void DataHandler::changeCloud(const std::function<void(SetupList &)> &change)
{
    if (!cloudSetups_)
        return; // no list loaded yet: the next load brings it
    auto cloud = std::make_shared<SetupList>(*cloudSetups_);
    change(*cloud);
    sortByName(*cloud);
    cloudSetups_ = cloud;
    remerge();
}

void DataHandler::commit(quint64 number, const Staged &staged)
{
    bool any = false;
    if (number > allLanded_) {
        allLanded_ = number;
        allSetups_ = staged.all;
        any = true;
    }
    if (number > cloudLanded_) {
        cloudLanded_ = number;
        cloudSetups_ = staged.cloud.list;
        cloudSource_ = staged.cloud.source;
        any = true;
    }
    if (number > marketLanded_) {
        marketLanded_ = number;
        marketplaceSetups_ = staged.market.list;
        marketSource_ = staged.market.source;
        any = true;
    }
    loadedOnce_ = true;
    if (any)
        emit changed();
}

QCoro::Task<void> DataHandler::init(InitOptions options)
{
    const QPointer<DataHandler> self(this);
    // One load: once the service fails to answer, the rest of it asks nothing more.
    const NetworkGateway::Load load(context_.gateway());
    const Running running(this);
    const quint64 number = ++loadsStarted_;
    std::function<void()> closeSnackBar;
    if (options.showRefreshing)
        closeSnackBar = options.showRefreshing();
    icons_.beginLoad();

    Staged staged;
    if (!options.blockLocal) {
        co_await local_.init();
        if (!self || context_.closing())
            co_return;
    }
    if (!local_.scannedSetups()) {
        commit(number, staged); // nothing scanned yet: nothing to load; the snack bar times out
        co_return;
    }

    // What needs nothing but the session is asked at once, side by side; the replies are
    // taken below in the load's own order.
    access_.askAheadKeptList(Protocol::kMySetups);
    access_.askAheadKeptList(Protocol::kMarketSetups);
    if (friends_.needsReload())
        access_.askAheadKeptList(Protocol::kGetFriends);
    icons_.askAheadCarIcons(local_.localSetups());

    staged.cloud = co_await fetchCloud();
    if (!self || context_.closing())
        co_return;
    SetupList &all = *staged.all;
    all.append(*staged.cloud.list);
    mergeLocal(all, local_.localSetups());

    CatalogueIcons &icons = icons_;
    icons.askAheadCarIcons(all);
    co_await icons.getCaricons(all);
    if (!self || context_.closing())
        co_return;
    co_await icons.assosiacteTrackIcons(all);
    icons.populateEntries();

    staged.market = co_await fetchMarket(staged.all);
    if (!self || context_.closing())
        co_return;
    commit(number, staged);
    if (closeSnackBar)
        closeSnackBar();
}

QCoro::Task<DataHandler::Fetched> DataHandler::fetchCloud()
{
    const QPointer<DataHandler> self(this);
    const auto reply = co_await access_.requestKeptList(Protocol::kMySetups);
    if (!self || context_.closing())
        co_return Fetched{};
    if (!reply.ok())
        icons_.markCarsUnanswered();
    TextPool texts;
    texts.add(local_.localSetups());
    const QList<ReadElement> read =
        co_await readSetups(reply.value, Source::Cloud, std::move(texts), icons_.tracknames());
    if (!self || context_.closing())
        co_return Fetched{};
    auto list = std::make_shared<SetupList>();
    list->reserve(read.size());
    for (const ReadElement &element : read) {
        if (element.setup)
            list->append(element.setup);
        else
            dlog(QStringLiteral("skipped a cloud setup: %1").arg(element.problem));
    }
    sortByName(*list);
    dlog(QStringLiteral("found %1 cloud setups.").arg(list->size()));
    co_return Fetched{list, sourceOf(reply)};
}

QCoro::Task<DataHandler::Fetched> DataHandler::fetchMarket(std::shared_ptr<SetupList> all)
{
    const QPointer<DataHandler> self(this);
    const auto reply = co_await access_.requestKeptList(Protocol::kMarketSetups);
    if (!self || context_.closing())
        co_return Fetched{};
    if (!reply.ok())
        icons_.markCarsUnanswered();
    TextPool texts;
    texts.add(local_.localSetups());
    if (cloudSetups_)
        texts.add(*cloudSetups_);
    const QList<ReadElement> read =
        co_await readSetups(reply.value, Source::Market, std::move(texts), icons_.tracknames());
    if (!self || context_.closing())
        co_return Fetched{};
    auto list = std::make_shared<SetupList>();
    list->reserve(read.size());
    bool friendsAsked = false;
    for (const ReadElement &element : read) {
        const SetupPtr &s = element.setup;
        if (!s) {
            dlog(QStringLiteral("skipped a marketplace setup: %1").arg(element.problem));
            continue;
        }
        // A friends list that is not the service's own (not loaded yet, or loaded while
        // the service could not be reached) is loaded once for this list.
        if (!friendsAsked && friends_.needsReload()) {
            friendsAsked = true;
            co_await friends_.init();
            if (!self || context_.closing())
                co_return Fetched{};
        }
        if (s->borrowingPolicy == Protocol::Policy::friends &&
            !isAcceptedFriend(*s->username, access_.username(), friends_.friendsAccepted())) {
            dlog(QStringLiteral("removed %1 because %2 is not in friendlist.")
                     .arg(s->name, *s->username));
            continue;
        }
        list->append(s);
    }
    CatalogueIcons &icons = icons_;
    icons.askAheadCarIcons(*list);
    co_await icons.getCaricons(*list);
    if (!self || context_.closing())
        co_return Fetched{};
    co_await icons.assosiacteTrackIcons(*list);
    sortByName(*list);
    icons.setMarketKnown(true);
    icons.populateEntries();

    SetupIndex index;
    for (const auto &m : *list)
        if (const SetupPtr first = index.firstEqual(all, *m))
            first->username = m->username;
    dlog(QStringLiteral("found %1 market setups.").arg(list->size()));
    co_return Fetched{list, sourceOf(reply)};
}

QCoro::Task<void> DataHandler::_loadMySetups()
{
    const QPointer<DataHandler> self(this);
    const Running running(this);
    const quint64 number = ++loadsStarted_;
    const Fetched cloud = co_await fetchCloud();
    if (!self || number <= cloudLanded_)
        co_return;
    cloudLanded_ = number;
    cloudSetups_ = cloud.list;
    cloudSource_ = cloud.source;
    emit changed();
}

QCoro::Task<void> DataHandler::_loadMarketSetups()
{
    const QPointer<DataHandler> self(this);
    const Running running(this);
    const quint64 number = ++loadsStarted_;
    // The user names go onto the merged list shown now.
    const Fetched market = co_await fetchMarket(allSetups_);
    if (!self || number <= marketLanded_)
        co_return;
    marketLanded_ = number;
    marketplaceSetups_ = market.list;
    marketSource_ = market.source;
    emit changed();
}

void DataHandler::setMarketplaceSetups(std::shared_ptr<SetupList> list, ListSource source)
{
    marketLanded_ = ++loadsStarted_;
    marketSource_ = list ? source : ListSource::Absent;
    icons_.setMarketKnown(list != nullptr);
    marketplaceSetups_ = std::move(list);
    emit changed();
}

void DataHandler::forgetSession()
{
    // Loads under way belong to the session that ended: whatever they bring is dropped.
    cloudLanded_ = marketLanded_ = allLanded_ = loadsStarted_;
    cloudSetups_.reset();
    marketplaceSetups_.reset();
    cloudSource_ = marketSource_ = ListSource::Absent;
    emit changed();
}

SetupList DataHandler::marketSetups() const
{
    return marketplaceSetups_ ? *marketplaceSetups_ : SetupList();
}

QCoro::Task<SetupList> DataHandler::getMarketSetups()
{
    const QPointer<DataHandler> self(this);
    if (!marketplaceSetups_) {
        co_await _loadMarketSetups();
        if (!self)
            co_return SetupList();
    }
    co_return marketSetups();
}

SetupList DataHandler::localSetups() const
{
    return local_.localSetups();
}

std::optional<SetupList> DataHandler::cloudSetups() const
{
    return cloudSetups_ ? std::optional<SetupList>(*cloudSetups_) : std::nullopt;
}

bool DataHandler::isLocal(const Setup &setup) const
{
    return localIndex_.anyEqual(local_.scannedSetups(), setup);
}

bool DataHandler::isOnline(const Setup &setup) const
{
    return cloudIndex_.anyEqual(cloudSetups_, setup);
}

bool DataHandler::isShared(const Setup &setup) const
{
    return cloudIndex_.anyEqual(cloudSetups_, setup, [](const Setup &s) {
        return s.borrowingPolicy != Protocol::Policy::nobody;
    });
}

bool DataHandler::isOther(const Setup &setup) const
{
    const auto own = access_.username();
    return marketIndex_.anyEqual(marketplaceSetups_, setup,
                                 [&](const Setup &s) { return s.username != own; });
}
