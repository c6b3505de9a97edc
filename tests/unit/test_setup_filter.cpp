// The search and filters of the setup pages: the substring rules, the order by id, and that
// what is kept between filterings follows a new list and forgotten user names.
#include "logic/setup_filter.h"
#include "setup_helpers.h"

#include <QTest>

namespace {

// Builds a setup for the lists below. The car is handed over only as "carName" inside the content,
// so the car filter depends on that being read. The text is inserted unescaped, so a car must not
// contain quotes or backslashes. User and brand stay unset unless given.
SetupPtr setup(const QString &name, const QString &car, const QString &track, const QString &id,
               std::optional<QString> user = {}, std::optional<QString> brand = {})
{
    // Designated initializers must keep the order in which SetupFields declares its members.
    return std::make_shared<Setup>(
        SetupFields{.name = name,
                    .content = QStringLiteral("{\"carName\": \"") + car + QStringLiteral("\"}"),
                    .track = track,
                    .id = id,
                    .username = std::move(user),
                    .brand = std::move(brand)});
}

} // namespace

class TestSetupFilter : public QObject {
    Q_OBJECT
private slots:
    // The columns are the three filter inputs and the names expected. The ids are A9 for z, B0 for
    // y, C1 for x and D1 for w, so the full result reads z, y, x, w.
    void rules_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("shown"); // in id order
        // An empty search and "any" for car and track leave nothing out.
        QTest::newRow("all, by id")
            << QStringLiteral("") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x"),
                            QStringLiteral("w")});
        // The search text is lower-cased before matching, so MONZA finds the two setups on monza.
        QTest::newRow("lower-cased needle")
            << QStringLiteral("MONZA") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("z"), QStringLiteral("x")});
        QTest::newRow("id in lower case")
            << QStringLiteral("b0") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("y")});
        // The parts of one setup are joined by a space: the needle starts at the end of the car
        // bmw_m4_gt3 and ends in the track monza.
        QTest::newRow("across two parts")
            << QStringLiteral("gt3 monza") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("z")});
        // The needle becomes "fast" while the brand stays "Fast", so they do not match. The next
        // case finds the same brand by its small letters "ast".
        QTest::newRow("brand kept as stored") << "Fast"
                                              << "any" << QStringLiteral("any") << QStringList();
        QTest::newRow("brand in lower case part")
            << QStringLiteral("ast") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("x")});
        // User names follow the same rule: "bob" misses "Bob", and "ob" finds it.
        QTest::newRow("user as stored") << "bob"
                                        << "any" << QStringLiteral("any") << QStringList();
        QTest::newRow("user through its small letters")
            << QStringLiteral("ob") << QStringLiteral("any") << QStringLiteral("any")
            << QStringList({QStringLiteral("w")});
        // w and z both exist, but a match must lie within a single setup.
        QTest::newRow("not across two setups") << "w z"
                                               << "any"
                                               << "any" << QStringList();
        // One null character is a text of length 1, not the empty search that shows everything,
        // and it must match no setup.
        QTest::newRow("separator in needle")
            << QString(QChar(0)) << "any" << QStringLiteral("any") << QStringList();
        // The car is matched by part of its name, so "m4" takes both bmw_m4 and bmw_m4_gt3.
        QTest::newRow("car substring")
            << QStringLiteral("") << QStringLiteral("m4") << QStringLiteral("any")
            << QStringList({QStringLiteral("z"), QStringLiteral("y")});
        // The track is compared as a whole: "spa" must not bring in the setup stored under spa_2.
        QTest::newRow("track is the whole track")
            << QStringLiteral("") << QStringLiteral("any") << QStringLiteral("spa")
            << QStringList({QStringLiteral("y")});
        // Another name of the same track leads to the setup stored under "spa".
        QTest::newRow("track by another name")
            << QStringLiteral("") << QStringLiteral("any") << QStringLiteral("Spa-Francorchamps")
            << QStringList({QStringLiteral("y")});
        QTest::newRow("folder of no game track")
            << QStringLiteral("") << QStringLiteral("any") << QStringLiteral("spa_2")
            << QStringList({QStringLiteral("w")});
        // All conditions must hold together: the car alone would also let z through, and the name
        // y.json supplies the search hit.
        QTest::newRow("all three") << QStringLiteral("json") << QStringLiteral("bmw")
                                   << QStringLiteral("spa") << QStringList({QStringLiteral("y")});
    }
    void rules()
    {
        QFETCH(QString, search);
        QFETCH(QString, car);
        QFETCH(QString, track);
        // The list is deliberately not in id order (C1, D1, B0, A9), so the expected order can
        // only come from the filter's sorting.
        const SetupList all{
            setup(QStringLiteral("x"), QStringLiteral("audi"), QStringLiteral("monza"),
                  QStringLiteral("C1"), {}, QStringLiteral("Fast")),
            setup(QStringLiteral("w"), QStringLiteral("porsche"), QStringLiteral("spa_2"),
                  QStringLiteral("D1"), QStringLiteral("Bob")),
            setup(QStringLiteral("y.json"), QStringLiteral("bmw_m4"), QStringLiteral("spa"),
                  QStringLiteral("B0")),
            setup(QStringLiteral("z"), QStringLiteral("bmw_m4_gt3"), QStringLiteral("monza"),
                  QStringLiteral("A9"))};
        SetupFilter filter;
        // Twice: the second run works from what the first kept.
        for (int run = 0; run < 2; ++run) {
            // Names are cut at the first dot, so "y.json" is compared as "y".
            QStringList names;
            for (const auto &s :
                 filter.filter(all, search, car, track, QStringLiteral("name")).toList())
                names << s->name.section(u'.', 0, 0);
            QTEST(names, "shown");
        }
    }

    // The steps build on each other: one filter is kept while the list grows and a user name
    // changes, so each expected result depends on the changes before it.
    void followsNewListsAndForgetsUserNames()
    {
        SetupList all{setup(QStringLiteral("qq"), QStringLiteral("bmw"), QStringLiteral("spa"),
                            QStringLiteral("2")),
                      setup(QStringLiteral("rr"), QStringLiteral("bmw"), QStringLiteral("spa"),
                            QStringLiteral("1"))};
        SetupFilter filter;
        QCOMPARE(namesOf(filter
                             .filter(all, QStringLiteral("qq"), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("qq")}));
        // The same list variable grows after a filtering. The new setup has to be found, and its
        // id 0 puts it before qq with id 2.
        all.append(setup(QStringLiteral("qqq"), QStringLiteral("bmw"), QStringLiteral("spa"),
                         QStringLiteral("0")));
        QCOMPARE(namesOf(filter
                             .filter(all, QStringLiteral("qq"), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("qqq"), QStringLiteral("qq")}));
        // The empty search shows the whole grown list by id: 0, 1, 2.
        QCOMPARE(namesOf(filter
                             .filter(all, QStringLiteral(""), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("qqq"), QStringLiteral("rr"), QStringLiteral("qq")}));
        // Beyond ASCII the parts are lower-cased as QString does it.
        all.append(setup(QStringLiteral("Ärger Ölwechsel"), QStringLiteral("bmw"),
                         QStringLiteral("spa"), QStringLiteral("3")));
        // The needle covers capital letters with umlauts and the space between the two words, so
        // lower-casing only A to Z would not find it.
        QCOMPARE(namesOf(filter
                             .filter(all, QStringLiteral("ärger öl"), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("Ärger Ölwechsel")}));
        // Search texts built ahead, in steps, give the same answers.
        SetupFilter ahead;
        // The list has four setups by now. The first call builds two search texts and returns true
        // because more remain; the second has room for ten, finishes the last two and returns
        // false.
        QVERIFY(ahead.prepare(all, 2));
        QVERIFY(!ahead.prepare(all, 10));
        QCOMPARE(namesOf(ahead
                             .filter(all, QStringLiteral("qq"), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("qqq"), QStringLiteral("qq")}));
        // A user name given later is found once the filter forgets.
        all[1]->username = QStringLiteral("carl");
        // The name is set on the shared setup object while the list keeps the same pointers, so
        // the list itself shows no change. Whoever changes a user name has to call forget() before
        // the next search. The name is in small letters because users are matched as stored.
        filter.forget();
        QCOMPARE(namesOf(filter
                             .filter(all, QStringLiteral("carl"), QStringLiteral("any"),
                                     QStringLiteral("any"), QStringLiteral("name"))
                             .toList()),
                 QStringList({QStringLiteral("rr")}));
    }
};

// No GUI is needed, a QCoreApplication is enough. The .moc include has to follow because the test
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSetupFilter)
#include "test_setup_filter.moc"
