// The "/onlinesetups" page: the setups that users share on the marketplace as cards with an
// install tile, who shares it (or the user's own sharing tile) and an examine tile; a search
// field, car and track filters and a sort order. Setups installed already are hidden unless
// the setting "installed_marketplace" is on; when nothing is left to show, the page says how
// many it hid and offers the settings.
#pragma once

#include "widgets/setups/setup_list_page.h"

class QStackedWidget;

class MarketPlaceView : public SetupListPage {
    Q_OBJECT
public:
    explicit MarketPlaceView(UiState &ui, QWidget *parent = nullptr);

    int hiddenInstalled() const { return hiddenInstalled_; }
    // Whether the marketplace list has arrived since the page was created.
    bool isLoaded() const { return loaded_; }

    // Shown instead of the list while nothing is to be shown.
    QWidget *emptyView() const { return empty_; }
    QLabel *emptyText() const { return emptyText_; }
    QLabel *emptyHint() const { return emptyHint_; }
    QToolButton *openSettingsButton() const { return openSettings_; }

signals:
    // The marketplace list has arrived and is shown.
    void loaded();

protected:
    SetupList source() const override;
    ListSource sourceKind() const override;
    SetupRows narrow(SetupRows rows) override;
    void bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate) override;
    bool highlighted(const Setup &setup) const override;
    void shown() override;

private:
    QCoro::Task<void> load();
    // The list has come: the preferred car, the filters, the drawing.
    void arrived();
    QWidget *buildEmptyView();

    int hiddenInstalled_ = 0;
    bool loaded_ = false;

    QStackedWidget *stack_;
    QWidget *empty_;
    QLabel *emptyText_;
    QLabel *emptyHint_;
    QToolButton *openSettings_;
};
