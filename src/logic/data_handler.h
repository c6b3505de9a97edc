// The setup catalogue: the user's cloud setups merged with the local files, the
// marketplace without friends-only setups of strangers, the four questions the cards ask,
// and publishing and sharing. The car and track icons with the filter entries are
// CatalogueIcons. Holds the lists of the last load and where each came from; says when
// they changed.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "general/result.h"
#include "logic/setup_index.h"
#include "logic/sharing_info.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AccessHandler;
class AppContext;
class CatalogueIcons;
class FriendsHandler;
class LocalManager;
class SettingsHandler;

// How a reload of the catalogue runs (DataHandler::InitOptions).
struct DataHandlerInitOptions {
    // Yes: the last local scan is used instead of a new one.
    bool blockLocal = false;
    // When set: called at the start to show the "refreshing..." snack bar; returns the
    // function that closes it at the end of the load.
    std::function<std::function<void()>()> showRefreshing;
};

// Where a list of the catalogue came from.
enum class ListSource {
    Absent,      // not loaded
    Service,     // the service's answer
    OfflineCopy, // the service could not be reached: its last answer, kept on disk
    Unreachable, // the service could not be reached and no answer was kept: empty
    Failed,      // the service answered with an error or a reply that could not be read
    NoSession,   // nobody is logged in: nothing was asked
};

class DataHandler : public QObject {
    Q_OBJECT
public:
    using InitOptions = DataHandlerInitOptions;

    DataHandler(AppContext &context, AccessHandler &access, FriendsHandler &friends,
                LocalManager &local, CatalogueIcons &icons);
    ~DataHandler() override;

    // Reloads the whole catalogue. The lists of the load take the place of the earlier
    // ones together when it ends, unless a load started later has ended first.
    QCoro::Task<void> init(InitOptions options = {});
    // Loads the user's cloud setups.
    QCoro::Task<void> _loadMySetups();
    // Loads the marketplace and copies its user names onto equal setups of allSetups().
    QCoro::Task<void> _loadMarketSetups();
    // The whole load of the start, without its local scan repeated: the catalogue, then the
    // friends when their list is not the service's. Runs by itself when the service answers
    // again after the catalogue was loaded without it.
    QCoro::Task<void> reloadAll();

    // The marketplace list, empty while none is loaded.
    SetupList marketSetups() const;
    // The marketplace list, loaded first when none is.
    QCoro::Task<SetupList> getMarketSetups();
    // The last local scan, empty before the first.
    SetupList localSetups() const;
    // The merged list that My Setups shows (`_allSetups`).
    SetupList allSetups() const { return *allSetups_; }
    // The user's cloud setups, when loaded.
    std::optional<SetupList> cloudSetups() const;
    const std::shared_ptr<SetupList> &marketplaceSetups() const { return marketplaceSetups_; }

    // Some local setup equals it.
    bool isLocal(const Setup &setup) const;
    // Some cloud setup equals it.
    bool isOnline(const Setup &setup) const;
    // Some cloud setup equals it and has a policy other than "nobody".
    bool isShared(const Setup &setup) const;
    // Some marketplace setup equals it and is shared by someone other than the user.
    bool isOther(const Setup &setup) const;

    // Where the cloud and the marketplace lists came from.
    ListSource cloudSource() const { return cloudSource_; }
    ListSource marketSource() const { return marketSource_; }
    // The lists shown are not the service's own: a load could not reach it.
    bool offline() const;
    // A load is running.
    bool isLoading() const { return running_ > 0; }

    // Publishes a setup to the user's cloud setups; completes when the reply has arrived.
    // A failure when the service did not take it: no session, no reply, a status other than
    // 200, or a reply that could not be read. A setup that the marketplace names as another
    // user's is never published as the user's own: Refused, nothing sent.
    QCoro::Task<Result<Done>> uploadSetup(const Setup &setup);
    // Takes a published setup off the service; completes when the reply has arrived.
    // A failure when the service did not take it, as for uploadSetup.
    QCoro::Task<Result<Done>> takeOfflineSetup(const Setup &setup);
    // The sharing information of a published setup (an empty reply gives no policy and no
    // logs); a failure when there is no session or a shared log in the reply cannot be read
    // (the window then stays as it was).
    QCoro::Task<Result<SharingInfo>> getSharingInfo(const Setup &setup);
    // Sends a new borrowing policy, then reads the sharing information again. A failure
    // when the service did not take the change (no session, no reply, a status other than
    // 200, an unreadable reply): the policy is then the one shown before.
    QCoro::Task<Result<SharingInfo>> setSharingPolicy(const Setup &setup, QString policy);
    // Sends a MoTeC log file with the id of the setup it was driven with, streamed from
    // disk. Returns once the request has started; `onProgress` gets the bytes of the body
    // sent so far and its total size. The reply goes to standard output; a log the service
    // took counts as uploaded at once. A file that cannot be read sends nothing.
    // `onFinished` gets how the upload ended (the reply's body, or why not), once, on this thread
    // (for an unreadable file before this returns).
    QCoro::Task<void>
    uploadMotecData(const Motec_log &log, const Setup &setup,
                    std::function<void(qint64, qint64)> onProgress = {},
                    std::function<void(const Result<QByteArray> &)> onFinished = {});

    // Where the browser downloads a shared log.
    QString motecDownloadUrl(const Motec_log &log) const;

    // Forgets the cloud and marketplace lists of the session that ended; loads under way
    // for it change nothing any more.
    void forgetSession();
    // Puts a marketplace list in place as a load would (a prepared catalogue).
    void setMarketplaceSetups(std::shared_ptr<SetupList> list,
                              ListSource source = ListSource::Service);
    // Follows the settings store: a new Setups folder is loaded at once.
    void watchSettings(SettingsHandler &settings);

signals:
    // The lists changed (a load ended, a scan landed between loads, the session ended).
    void changed();
    // A load began (the first of overlapping ones) or the last one running ended.
    void loadingChanged(bool loading);

private:
    struct Fetched {
        std::shared_ptr<SetupList> list;
        ListSource source = ListSource::Absent;
    };
    struct Staged;
    class Running;

    QCoro::Task<Fetched> fetchCloud();
    QCoro::Task<Fetched> fetchMarket(std::shared_ptr<SetupList> all);
    void commit(quint64 number, const Staged &staged);
    void loadEnded();
    void onlineAgain();
    // Loads what the last loads did not get from the service.
    void catchUp();
    void settingsChanged();
    // The merged list again from the lists held now, without asking anything: a scan
    // landed between loads, or the service took a change of the user's setups.
    void remerge();
    // The service took a change of the user's cloud setups: `change` makes it in a copy of
    // the loaded cloud list, which takes the list's place, and the pages show it at once.
    // The reload that follows the action brings the service's own list.
    void changeCloud(const std::function<void(SetupList &)> &change);

    AppContext &context_;
    AccessHandler &access_;
    FriendsHandler &friends_;
    LocalManager &local_;
    CatalogueIcons &icons_;
    std::shared_ptr<SetupList> allSetups_ = std::make_shared<SetupList>();
    std::shared_ptr<SetupList> cloudSetups_;       // absent until a load has fetched them
    std::shared_ptr<SetupList> marketplaceSetups_; // absent until a load has fetched them
    ListSource cloudSource_ = ListSource::Absent;
    ListSource marketSource_ = ListSource::Absent;
    // Loads land in the order they started: a load that ends after a later one has landed
    // leaves that one's lists in place.
    quint64 loadsStarted_ = 0;
    quint64 allLanded_ = 0;
    quint64 cloudLanded_ = 0;
    quint64 marketLanded_ = 0;
    int running_ = 0;
    bool loadedOnce_ = false;
    bool reloadWanted_ = false;
    QString lastSetupPath_;
    // Lookups of equal setups, rebuilt when a list is replaced.
    mutable SetupIndex localIndex_;
    mutable SetupIndex cloudIndex_;
    mutable SetupIndex marketIndex_;
};
