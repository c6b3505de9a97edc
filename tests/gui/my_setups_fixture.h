// A home with setup files, the reference service with accounts, and the program's window on
// My Setups: what the My Setups tests share.
#pragma once

#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/data_handler.h"
#include "logic/local_manager.h"
#include "service_fixture.h"
#include "service_process.h"
#include "temp_home.h"
#include "widgets/controls/snack_bar.h"
#include "widgets/setups/badge_row.h"
#include "widgets/setups/my_setup_view.h"
#include "widgets/setups/setup_card.h"
#include "widgets/setups/setup_list_view.h"

#include <QDir>
#include <QLabel>
#include <memory>

namespace mysetups {

inline QString content(const QString &car, int fuel = 60)
{
    return QStringLiteral(
               "{\n\t\"carName\": \"%1\",\n\t\"basicSetup\": {\"strategy\": {\"fuel\": %2}}\n}")
        .arg(car)
        .arg(fuel);
}

struct Fixture {
    ServiceProcess service;
    TempHome home;
    std::unique_ptr<MyApp> app;

    Fixture()
    {
        useService(home, service.url());
        QDir().mkpath(home.setupsFolder());
        QDir().mkpath(home.motecFolder());
    }

    // Writes a setup file below Setups/<car folder>/<track>/; its path.
    QString writeSetup(const QString &car, const QString &track, const QString &name,
                       const QString &text = {})
    {
        const QString relative = QStringLiteral("Documents/Assetto Corsa Competizione/Setups/") +
                                 car + QStringLiteral("/") + track + QStringLiteral("/") + name;
        home.writeFile(relative, (text.isNull() ? content(car) : text).toUtf8());
        return home.path() + QStringLiteral("/") + relative;
    }

    // Scans and loads the catalogue as the start-up does.
    void load()
    {
        await(home.local().init());
        DataHandler::InitOptions options{.blockLocal = true};
        await(home.catalogue().init(std::move(options)));
    }

    // Publishes a setup record as the logged-in user, with a policy.
    void publish(const Setup &setup, const QString &policy = QStringLiteral("nobody"))
    {
        if (!await(home.catalogue().uploadSetup(setup)).ok())
            throw std::runtime_error("not published");
        if (policy != QLatin1String("nobody"))
            await(home.catalogue().setSharingPolicy(setup, policy));
    }

    MySetupView *open()
    {
        app = std::make_unique<MyApp>(home.state(), QStringLiteral("/mysetups"));
        app->show();
        return view();
    }
    Navigator *nav() const { return app->navigator(); }
    MySetupView *view() const { return qobject_cast<MySetupView *>(nav()->topPage()); }
};

inline SetupPtr named(Fixture &f, const QString &name)
{
    for (const auto &s : f.home.catalogue().allSetups())
        if (s->name == name)
            return s;
    return {};
}

// The names of the setups the page shows, in order.
inline QStringList shownNames(const MySetupView *view)
{
    QStringList out;
    for (const auto &s : view->shownSetups())
        out << s->name;
    return out;
}

// One slot as a person sees it: "" (empty), "Shared by\n<user>", or the tile as
// "TEXT icon colour" with " selected" when drawn selected.
inline QString describe(const BadgeRow *row, int slot)
{
    if (!row)
        return QStringLiteral("no card");
    switch (row->kind(slot)) {
    case BadgeRow::Slot::Kind::Empty:
        return {};
    case BadgeRow::Slot::Kind::SharedBy:
        return row->sharedBy(slot)->text();
    case BadgeRow::Slot::Kind::Tile: {
        const Switcher *t = row->tile(slot);
        return QStringLiteral("%1 %2 %3%4")
            .arg(t->text(), t->params().icon, t->iconColor().name(),
                 t->isSelected() ? QStringLiteral(" selected") : QString());
    }
    }
    return {};
}

inline QStringList describe(const BadgeRow *row)
{
    if (!row)
        return {QStringLiteral("no card")};
    return {describe(row, 0), describe(row, 1), describe(row, 2)};
}

// The text of the snack bar shown now, or "".
inline QString snackText(Navigator *nav)
{
    SnackBar *bar = nav->currentSnackBar();
    if (!bar)
        return {};
    if (auto *label = qobject_cast<QLabel *>(bar->content()))
        return label->text();
    return bar->content()->objectName();
}

} // namespace mysetups
