/*
 * Chains the live states through one global pointer: the constructor saves the pointer and takes
 * its place, and the destructor puts the saved one back, so states must be destroyed in reverse
 * order of creation.
 */
#include "ui_state.h"

#include "image_cache.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <stdexcept>

namespace {

UiState *g_current = nullptr;

} // namespace

UiState::UiState() : images_(std::make_unique<ImageCache>()), previous_(g_current)
{
    // Callers may replace both actions after construction.
    exit = [](int status) { QCoreApplication::exit(status); };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    g_current = this;
}

UiState::~UiState()
{
    g_current = previous_;
}

UiState &UiState::current()
{
    if (!g_current)
        throw std::logic_error("no UiState");
    return *g_current;
}

bool UiState::exists()
{
    return g_current != nullptr;
}

QPixmap UiState::drawn(ImageCache::Drawn kind, const QString &key,
                       const std::function<QPixmap()> &draw)
{
    return g_current ? g_current->images().drawn(kind, key, draw) : draw();
}
