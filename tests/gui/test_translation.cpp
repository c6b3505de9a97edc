// The program's language: the choice between the system's locale, English and German; the
// German texts on real pages; the English texts the pages are written in, still in the
// translation's sources and on screen when English is chosen; and the heading of My Setups,
// which reads "Meine Setups" in every language.
#include "app/language.h"
#include "app/my_app.h"
#include "gui_helpers.h"
#include "logic/settings_handler.h"
#include "service_process.h"
#include "temp_home.h"
#include "widgets/controls/switcher.h"
#include "widgets/controls/text_field.h"
#include "widgets/frame/title_general.h"
#include "widgets/setups/my_setup_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <memory>

namespace {

// Every text a person can read on the visible widgets under `root`: labels, buttons, menu
// entries, field labels and placeholders, tooltips and the names read out by screen readers.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    const auto add = [&texts](const QString &text) {
        if (!text.isEmpty())
            texts << text;
    };
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        add(w->toolTip());
        add(w->accessibleName());
        if (const auto *label = qobject_cast<const QLabel *>(w))
            add(label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            add(button->text());
        else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            add(edit->placeholderText());
        else if (const auto *menu = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < menu->count(); ++i)
                add(menu->itemText(i));
        else if (const auto *tile = dynamic_cast<const Switcher *>(w))
            add(tile->text());
        else if (const auto *field = dynamic_cast<const TextField *>(w))
            add(field->label());
    }
    return texts;
}

// The source texts of the German translation in the tree.
QSet<QString> translationSources()
{
    QFile file(QStringLiteral(TUNESHELF_TRANSLATIONS_DIR "/tuneshelf_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> sources;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("source"))
            sources.insert(xml.readElementText());
    return sources;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        service_ = std::make_unique<ServiceProcess>();
        url_ = std::make_unique<gui::ServiceUrl>(service_->url());
    }
    void cleanup() { Language::install(*qApp, QStringLiteral("en")); }

    // "system" follows the first language of the system's list that the program speaks.
    void theChoiceResolves_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("code"); // empty: English
        QTest::newRow("system in German")
            << "system" << QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US")} << "de";
        QTest::newRow("system in Austrian German")
            << "system" << QStringList{QStringLiteral("de-AT")} << "de";
        QTest::newRow("system prefers a language we lack, then German")
            << "system" << QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE")} << "de";
        QTest::newRow("system prefers English over German")
            << "system" << QStringList{QStringLiteral("en-GB"), QStringLiteral("de-DE")} << "";
        QTest::newRow("system in French only")
            << "system" << QStringList{QStringLiteral("fr-FR")} << "";
        QTest::newRow("English on a German system")
            << "en" << QStringList{QStringLiteral("de-DE")} << "";
        QTest::newRow("German on an English system")
            << "de" << QStringList{QStringLiteral("en-US")} << "de";
    }
    void theChoiceResolves()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, system);
        QFETCH(QString, code);
        QCOMPARE(Language::resolve(choice, system), code);
    }

    // The setting is stored with the others; an unknown or missing value means "system".
    void theChoiceIsStoredWithTheSettings()
    {
        TempHome home;
        QCOMPARE(Language::stored(home.settingsFile()), QStringLiteral("system"));
        const Setting &language =
            home.settings().getSetting(QLatin1String(SettingsHandler::kLanguageKey));
        QCOMPARE(language.options.size(), 3);
        QCOMPARE(language.options.at(1).label, QStringLiteral("English"));
        QCOMPARE(language.options.at(2).label, QStringLiteral("Deutsch"));
        home.settings().updateSetting(QLatin1String(SettingsHandler::kLanguageKey),
                                      QStringLiteral("de"));
        QCOMPARE(Language::stored(home.settingsFile()), QStringLiteral("de"));
        home.settings().updateSetting(QLatin1String(SettingsHandler::kLanguageKey),
                                      QStringLiteral("xx"));
        QCOMPARE(Language::stored(home.settingsFile()), QStringLiteral("system"));
    }

    // With German chosen in the settings, the next start shows the pages in German, the
    // heading of My Setups as it always reads.
    void germanPages()
    {
        TempHome home;
        home.settings().updateSetting(QLatin1String(SettingsHandler::kLanguageKey),
                                      QStringLiteral("de"));
        QCOMPARE(Language::install(*qApp, Language::stored(home.settingsFile())),
                 QStringLiteral("de"));
        home.restart();

        {
            MyApp app(home.state(), QStringLiteral("/login"));
            app.show();
            for (const char *text :
                 {"Anmelden", "Benutzername", "Passwort", "Absenden", "Konto erstellen"})
                QTRY_VERIFY2(shownTexts(&app).contains(QString::fromUtf8(text)), text);
            QVERIFY(!shownTexts(&app).contains(QStringLiteral("Submit")));
        }
        {
            MyApp app(home.state(), QStringLiteral("/mysetups"));
            app.show();
            auto *bar = app.navigator()->topPage()->findChild<TitleGeneral *>();
            QVERIFY(bar);
            QCOMPARE(QStringList({bar->mySetupsTab()->text(), bar->marketplaceTab()->text(),
                                  bar->motecTab()->text()}),
                     QStringList({QStringLiteral("Meine Setups"), QStringLiteral("Marktplatz"),
                                  QStringLiteral("MoTeC (Beta)")}));
            QCOMPARE(bar->refreshButton()->toolTip(), QStringLiteral("Aktualisieren"));
            auto *page = qobject_cast<MySetupView *>(app.navigator()->topPage());
            QVERIFY(page);
            QCOMPARE(page->heading()->text(), QStringLiteral("Meine Setups"));
            QTRY_VERIFY(shownTexts(&app).contains(QStringLiteral("JEDES AUTO")));
        }
        {
            MyApp app(home.state(), QStringLiteral("/settings"));
            app.show();
            QTRY_VERIFY(shownTexts(&app).contains(QStringLiteral("Sprache")));
            const QStringList texts = shownTexts(&app);
            QVERIFY(texts.contains(QStringLiteral("Setup-Ordner")));
            QVERIFY(texts.contains(QStringLiteral("Dein bevorzugtes Auto")));
            QVERIFY(!texts.contains(QStringLiteral("Setup folder")));
        }
    }

    // The texts the pages are written in: each is a source text of the translation (the
    // heading of My Setups is not, as it is never translated) and, with English chosen, is
    // what the page shows.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("translatable");
        const auto row = [](const char *route, const char *text, bool translatable = true) {
            QTest::addRow("%s %s", route, text)
                << QString::fromUtf8(route) << QString::fromUtf8(text) << translatable;
        };
        for (const char *text : {"Login", "Username", "Password", "Submit", "Create Account"})
            row("/login", text);
        for (const char *text : {"Create Account", "repeat password"})
            row("/createAccount", text);
        for (const char *text : {"My Setups", "Marketplace", "MoTeC (beta)", "Search", "ANY CAR",
                                 "ANY TRACK", "Refresh"})
            row("/mysetups", text);
        row("/mysetups", "Meine Setups", false);
        row("/onlinesetups", "Marketplace");
        for (const char *text :
             {"Setup folder", "Your preferred car",
              "Setups for this car will be highlighted or filtered", "No car selected",
              "Filter for preferred car", "Preset the preferred car as filter on every page",
              "Installed setups in marketplace", "Show already installed setups in marketplace"})
            row("/settings", text);
        // One text, written in three pieces.
        const char *motecWarning =
            "On this tab you can share your MoTeC-data to the creators of shared setups. If "
            "you wrongly combine MoTeC-data and setups, the creator is unable to improve the "
            "setup based on your shared data.";
        for (const char *text : {"MoTeC Beta", "Please be careful!", motecWarning,
                                 "Misusage can get you banned from this platform.",
                                 "I understand & will use this with caution", "Leave this tab"})
            row("/motec", text);
    }
    void englishTexts()
    {
        QFETCH(QString, route);
        QFETCH(QString, text);
        QFETCH(bool, translatable);
        const QSet<QString> sources = translationSources();
        QVERIFY(sources.size() > 100);
        QCOMPARE(sources.contains(text), translatable);

        QCOMPARE(Language::install(*qApp, QStringLiteral("en")), QStringLiteral("en"));
        TempHome home;
        // The MoTeC warning comes with a tap on the MoTeC tab, as a person reaches the page.
        const bool motecTab = route == QLatin1String("/motec");
        MyApp app(home.state(), motecTab ? QStringLiteral("/mysetups") : route);
        app.show();
        if (motecTab)
            gui::click(app.navigator()->topPage()->findChild<TitleGeneral *>()->motecTab());
        QTRY_VERIFY2(
            shownTexts(&app).contains(text),
            qPrintable(QStringLiteral("shown: ") + shownTexts(&app).join(QStringLiteral(" | "))));
    }

private:
    std::unique_ptr<ServiceProcess> service_;
    std::unique_ptr<gui::ServiceUrl> url_;
};

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
