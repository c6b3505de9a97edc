// The search and filters of the setup pages: the substring rules, the order by id, and that
// what is kept between filterings follows a new list and forgotten user names.
#include "logic/setup_filter.h"
#include "setup_helpers.h"

#include <QTest>

namespace {

SetupPtr setup(const QString &name, const QString &car, const QString &track, const QString &id,
               std::optional<QString> user = {}, std::optional<QString> brand = {})
{
    return std::make_shared<Setup>(SetupFields{.name = name,
                                               .content = "{\"carName\": \"" + car + "\"}",
                                               .track = track,
                                               .id = id,
                                               .username = std::move(user),
                                               .brand = std::move(brand)});
}

} // namespace

class TestSetupFilter : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("shown"); // in id order
        QTest::newRow("all, by id") << ""
                                    << "any"
                                    << "any" << QStringList({"z", "y", "x", "w"});
        QTest::newRow("lower-cased needle") << "MONZA"
                                            << "any"
                                            << "any" << QStringList({"z", "x"});
        QTest::newRow("id in lower case") << "b0"
                                          << "any"
                                          << "any" << QStringList({"y"});
        QTest::newRow("across two parts") << "gt3 monza"
                                          << "any"
                                          << "any" << QStringList({"z"});
        QTest::newRow("brand kept as stored") << "Fast"
                                              << "any"
                                              << "any" << QStringList();
        QTest::newRow("brand in lower case part") << "ast"
                                                  << "any"
                                                  << "any" << QStringList({"x"});
        QTest::newRow("user as stored") << "bob"
                                        << "any"
                                        << "any" << QStringList();
        QTest::newRow("user through its small letters") << "ob"
                                                        << "any"
                                                        << "any" << QStringList({"w"});
        QTest::newRow("not across two setups") << "w z"
                                               << "any"
                                               << "any" << QStringList();
        QTest::newRow("separator in needle") << QString(QChar(0)) << "any"
                                             << "any" << QStringList();
        QTest::newRow("car substring") << ""
                                       << "m4"
                                       << "any" << QStringList({"z", "y"});
        QTest::newRow("track is the whole track") << ""
                                                  << "any"
                                                  << "spa" << QStringList({"y"});
        QTest::newRow("track by another name") << ""
                                               << "any"
                                               << "Spa-Francorchamps" << QStringList({"y"});
        QTest::newRow("folder of no game track") << ""
                                                 << "any"
                                                 << "spa_2" << QStringList({"w"});
        QTest::newRow("all three") << "json"
                                   << "bmw"
                                   << "spa" << QStringList({"y"});
    }
    void rules()
    {
        QFETCH(QString, search);
        QFETCH(QString, car);
        QFETCH(QString, track);
        const SetupList all{setup("x", "audi", "monza", "C1", {}, "Fast"),
                            setup("w", "porsche", "spa_2", "D1", "Bob"),
                            setup("y.json", "bmw_m4", "spa", "B0"),
                            setup("z", "bmw_m4_gt3", "monza", "A9")};
        SetupFilter filter;
        // Twice: the second run works from what the first kept.
        for (int run = 0; run < 2; ++run) {
            QStringList names;
            for (const auto &s : filter.filter(all, search, car, track, "name").toList())
                names << s->name.section('.', 0, 0);
            QTEST(names, "shown");
        }
    }

    void followsNewListsAndForgetsUserNames()
    {
        SetupList all{setup("qq", "bmw", "spa", "2"), setup("rr", "bmw", "spa", "1")};
        SetupFilter filter;
        QCOMPARE(namesOf(filter.filter(all, "qq", "any", "any", "name").toList()),
                 QStringList({"qq"}));
        all.append(setup("qqq", "bmw", "spa", "0"));
        QCOMPARE(namesOf(filter.filter(all, "qq", "any", "any", "name").toList()),
                 QStringList({"qqq", "qq"}));
        QCOMPARE(namesOf(filter.filter(all, "", "any", "any", "name").toList()),
                 QStringList({"qqq", "rr", "qq"}));
        // Beyond ASCII the parts are lower-cased as QString does it.
        all.append(setup("Ärger Ölwechsel", "bmw", "spa", "3"));
        QCOMPARE(namesOf(filter.filter(all, "ärger öl", "any", "any", "name").toList()),
                 QStringList({"Ärger Ölwechsel"}));
        // Search texts built ahead, in steps, give the same answers.
        SetupFilter ahead;
        QVERIFY(ahead.prepare(all, 2));
        QVERIFY(!ahead.prepare(all, 10));
        QCOMPARE(namesOf(ahead.filter(all, "qq", "any", "any", "name").toList()),
                 QStringList({"qqq", "qq"}));
        // A user name given later is found once the filter forgets.
        all[1]->username = "carl";
        filter.forget();
        QCOMPARE(namesOf(filter.filter(all, "carl", "any", "any", "name").toList()),
                 QStringList({"rr"}));
    }
};

QTEST_GUILESS_MAIN(TestSetupFilter)
#include "test_setup_filter.moc"
