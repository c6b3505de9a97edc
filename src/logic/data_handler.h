// The setup catalogue: the user's cloud setups merged with the local files, the
// marketplace without friends-only setups of strangers, the four questions the cards ask,
// and publishing and sharing. The car and track icons with the filter entries are
// CatalogueIcons. Holds no state of its own; the state is AppState::catalogue.
#pragma once

#include "domain/motec_log.h"
#include "domain/setup.h"
#include "logic/sharing_info.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// How a reload of the catalogue runs (DataHandler::InitOptions).
struct DataHandlerInitOptions {
    // Yes: the last local scan is used instead of a new one.
    bool blockLocal = false;
    // When set: called at the start to show the "refreshing..." snack bar; returns the
    // function that closes it at the end of the load.
    std::function<std::function<void()>()> showRefreshing;
};

// How the upload of a MoTeC log ended.
struct MotecUploadResult {
    enum class Outcome {
        Sent,       // the service answered with status 200
        Refused,    // the service answered with another status
        Failed,     // the service was not reached, or the exchange broke off
        Unreadable, // the log file could not be read; nothing was sent
    };
    Outcome outcome = Outcome::Failed;
    int status = 0; // the reply's status when the service answered
    QString error;  // why it failed, in the network's or the file's words
};

class DataHandler {
public:
    using InitOptions = DataHandlerInitOptions;

    // Reloads the whole catalogue.
    static QCoro::Task<void> init(InitOptions options = {});
    // Loads the user's cloud setups.
    static QCoro::Task<void> _loadMySetups();
    // Loads the marketplace and copies its user names onto equal setups of allSetups().
    static QCoro::Task<void> _loadMarketSetups();

    // The marketplace list, empty while none is loaded.
    static SetupList marketSetups();
    // The marketplace list, loaded first when none is.
    static QCoro::Task<SetupList> getMarketSetups();
    // The last local scan, empty before the first.
    static SetupList localSetups();
    // The merged list that My Setups shows (`_allSetups`).
    static SetupList allSetups();
    // The user's cloud setups, when loaded.
    static std::optional<SetupList> cloudSetups();

    // Some local setup equals it.
    static bool isLocal(const Setup &setup);
    // Some cloud setup equals it.
    static bool isOnline(const Setup &setup);
    // Some cloud setup equals it and has a policy other than "nobody".
    static bool isShared(const Setup &setup);
    // Some marketplace setup equals it and is shared by someone other than the user.
    static bool isOther(const Setup &setup);

    // Publishes a setup to the user's cloud setups; completes when the reply has arrived.
    // False when the service did not take it: no session, no reply, a status other than
    // 200, or a reply that could not be read.
    static QCoro::Task<bool> uploadSetup(const Setup &setup);
    // Takes a published setup off the service; completes when the reply has arrived.
    // False when the service did not take it, as for uploadSetup.
    static QCoro::Task<bool> takeOfflineSetup(const Setup &setup);
    // The sharing information of a published setup; nothing when there is no session or a
    // shared log in the reply cannot be read (the window then stays as it was).
    static QCoro::Task<std::optional<SharingInfo>> getSharingInfo(const Setup &setup);
    // Sends a new borrowing policy, then reads the sharing information again. Nothing when
    // the service did not take the change (no session, no reply, a status other than 200,
    // an unreadable reply): the policy is then the one shown before.
    static QCoro::Task<std::optional<SharingInfo>> setSharingPolicy(const Setup &setup,
                                                                    QString policy);
    // Sends a MoTeC log file with the id of the setup it was driven with, streamed from
    // disk. Returns once the request has started; `onProgress` gets the bytes of the body
    // sent so far and its total size. The reply goes to standard output. A file that cannot
    // be read sends nothing. `onFinished` gets how the upload ended, once, on this thread
    // (for an unreadable file before this returns).
    static QCoro::Task<void>
    uploadMotecData(const Motec_log &log, const Setup &setup,
                    std::function<void(qint64, qint64)> onProgress = {},
                    std::function<void(const MotecUploadResult &)> onFinished = {});

    // Where the browser downloads a shared log.
    static QString motecDownloadUrl(const Motec_log &log);
};
