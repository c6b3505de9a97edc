// The "/mysetups" page: the user's setups (the merged catalogue) as cards with their badges,
// a search field, car and track filters and a sort order; a setup file dropped onto the page
// is imported into the game's Setups folder after its track has been chosen.
#pragma once

#include "logic/setup_import.h"
#include "widgets/setups/setup_list_page.h"

#include <QTimer>
#include <QVariantAnimation>

class MySetupView : public SetupListPage {
    Q_OBJECT
public:
    explicit MySetupView(UiState &ui, QWidget *parent = nullptr);

    bool dropHover() const { return dropHover_; }
    bool importBusy() const { return importBusy_; }
    const QString &importTrack() const { return importTrack_; }

    // The part below the top bar: the drop target.
    QWidget *body() const { return body_; }
    QWidget *dropHint() const { return hint_; }
    // True while the list and the drop hint cross-fade.
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }

    QCoro::Task<void> uploadSetup(SetupPtr setup);
    QCoro::Task<void> takeOfflineSetup(SetupPtr setup);

    // How long a drop keeps further drops out.
    static constexpr int kImportLockMs = 1000;
    static constexpr int kFadeMs = 300;

protected:
    SetupList source() const override;
    ListSource sourceKind() const override;
    void bindTiles(BadgeRow *row, const SetupPtr &setup, bool animate) override;
    bool highlighted(const Setup &setup) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDropHint();
    void setDropHover(bool hover);
    void applyFade();
    void importDrop(const QList<QUrl> &urls);
    QCoro::Task<void> finishImport(SetupImport::Dropped dropped, QString track);
    void showMessage(const QString &text);

    bool dropHover_ = false;
    bool importBusy_ = false;
    QString importTrack_;
    QTimer importLock_;

    QWidget *body_;
    QWidget *content_;
    QWidget *hint_;
    QVariantAnimation fade_;
};
