// The widgets' process-wide state: what the examine view shows next, the image cache, how
// the program ends and how it opens addresses in the browser. The application root owns it;
// tests make a fresh one per case.
#pragma once

#include "domain/setup.h"
#include "widgets/image_cache.h"

#include <functional>
#include <memory>
#include <utility>

class QUrl;
class QWidget;

class UiState {
public:
    UiState();
    ~UiState();
    UiState(const UiState &) = delete;
    UiState &operator=(const UiState &) = delete;

    // The most recently created state still alive.
    static UiState &current();
    static bool exists();

    // The setup that the next examine view shows; set by a card's examine button.
    SetupPtr setupToExamine;
    // The two setups that the next comparison page shows side by side; set by the examine
    // page's chooser.
    std::pair<SetupPtr, SetupPtr> setupsToCompare;

    ImageCache &images() { return *images_; }
    // A drawing kept in the running program's image cache (ImageCache::drawn); without a
    // UiState (a widget made on its own) it is drawn every time.
    static QPixmap drawn(ImageCache::Drawn kind, const QString &key,
                         const std::function<QPixmap()> &draw);

    // Ends the program with an exit status. By default the event loop quits with it;
    // tests put a recorder here.
    std::function<void(int status)> exit;

    // Asks the system's web browser to open an address; true when the browser was asked.
    // Tests put a recorder here.
    std::function<bool(const QUrl &url)> openUrl;

    // Opens the settings dialog over the page of `context`; `onDispose` runs once it has
    // closed. The program puts SettingsDialog::show here; empty: nothing opens.
    std::function<void(QWidget *context, std::function<void()> onDispose)> showSettings;

private:
    std::unique_ptr<ImageCache> images_;
    UiState *previous_ = nullptr;
};
