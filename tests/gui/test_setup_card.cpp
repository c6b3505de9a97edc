// The setup card: its texts, its two looks, the view at its right end, the examine button
// and the car icon loaded from the service into the one image cache.
#include "app/my_app.h"
#include "gui_helpers.h"
#include "temp_home.h"
#include "test_http_server.h"
#include "widgets/controls/image_cache.h"
#include "widgets/examine/examine_setup_view.h"
#include "widgets/frame/theme.h"
#include "widgets/frame/ui_state.h"
#include "widgets/setups/setup_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// The car has no field of its own here: it goes into the content as json, for instance {"carName":
// "bmw_m4_gt3"}, and the card's car text comes from there. A null car gives empty content, which
// is not the same as an empty name. The id is made from name, content and track, so two calls with
// the same three values yield the same id.
SetupPtr makeSetup(const QString &name, const QString &car, const QString &track,
                   IconView carIcon = {}, IconView trackIcon = {})
{
    const QString content =
        car.isNull() ? QString() : QStringLiteral("{\n\t\"carName\": \"%1\"\n}").arg(car);
    return std::make_shared<Setup>(SetupFields{.name = name,
                                               .content = content,
                                               .track = track,
                                               .id = Setup::localId(name, content, track),
                                               .carWidget = std::move(carIcon),
                                               .trackWidget = std::move(trackIcon)});
}

// Draws the widget anew on every call, so a QTRY_COMPARE around it sees changes as they come. The
// point is in the widget's own coordinates, which match the image's pixels at a device pixel ratio
// of 1.
QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

} // namespace

// Most tests need only a TempHome and a UiState to build a card; the examine test takes a whole
// MyApp, because its button opens a page through the navigator. TempHome always comes first, since
// the others work on its state.
class TestSetupCard : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("car");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QStringList>("shown");
        // The file's ending goes, and car and track are shown in capitals with spaces for the
        // underscores.
        QTest::newRow("usual") << "my setup.json"
                               << "bmw_m4_gt3"
                               << "red_bull_ring"
                               << QStringList({QStringLiteral("my setup"),
                                               QStringLiteral("BMW M4 GT3"),
                                               QStringLiteral("RED BULL RING")});
        QTest::newRow("only the first ending goes")
            << "a.json.json"
            << "porsche_992_gt3_r"
            << "nurburgring_24h"
            << QStringList({QStringLiteral("a.json"), QStringLiteral("PORSCHE 992 GT3 R"),
                            QStringLiteral("NURBURGRING 24H")});
        // Without content no car can be read, so the card shows "?" in its place; name and track
        // are not affected.
        QTest::newRow("empty content")
            << "x.json" << QString() << "spa"
            << QStringList({QStringLiteral("x"), QStringLiteral("?"), QStringLiteral("SPA")});
        // Names come from files and the service: shown as they are, never as markup.
        QTest::newRow("markup in the name")
            << "<b>fast</b>.json"
            << "bmw_m4_gt3"
            << "spa"
            << QStringList({QStringLiteral("<b>fast</b>"), QStringLiteral("BMW M4 GT3"),
                            QStringLiteral("SPA")});
    }
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, car);
        QFETCH(QString, track);
        TempHome home;
        UiState ui{home.state()};
        SetupCard card(ui, makeSetup(name, car, track));
        QTEST(QStringList(
                  {card.nameLabel()->text(), card.carLabel()->text(), card.trackLabel()->text()}),
              "shown");
        // Comparing the texts is not enough: text() returns "<b>fast</b>" even when the label
        // draws it in bold. Only the plain format makes sure the tags are shown as characters.
        for (QLabel *label : {card.nameLabel(), card.carLabel(), card.trackLabel()})
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // The name is one and a half times the normal size.
        QCOMPARE(card.nameLabel()->font().pixelSize(), qRound(Theme::kTextSize * 1.5));
        QCOMPARE(card.examineButton()->text(), QStringLiteral("Examine"));
    }

    void looks()
    {
        TempHome home;
        UiState ui{home.state()};
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // The third argument is the view at the right end, none here, and the last one turns the
        // highlight on. The layout gives both cards to host, which deletes them before ui goes.
        auto *plain = new SetupCard(ui,
                                    makeSetup(QStringLiteral("a.json"),
                                              QStringLiteral("bmw_m4_gt3"), QStringLiteral("spa")),
                                    nullptr, false);
        auto *lit = new SetupCard(ui,
                                  makeSetup(QStringLiteral("b.json"), QStringLiteral("bmw_m4_gt3"),
                                            QStringLiteral("spa")),
                                  nullptr, true);
        layout->addWidget(plain);
        layout->addWidget(lit);
        host.resize(900, 300);
        host.show();
        // The cards get their final size only when the window is laid out and shown; cardRect()
        // and the pixels below depend on it.
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(plain->borderWidth(), 0);
        QCOMPARE(lit->borderWidth(), 2);
        QCOMPARE(plain->backgroundBottomLeft(), Theme::kGrey900);
        QCOMPARE(plain->backgroundTopRight(), Theme::kGrey900);
        QCOMPARE(lit->backgroundBottomLeft(), QColor(0xFF424242));
        QCOMPARE(lit->backgroundTopRight(), QColor(0xFF212121));

        // What is drawn: a grey border on the highlighted card only, and its gradient.
        const QRect r = lit->cardRect().toRect();
        // The middle of the top edge, used for both cards since the layout makes them equally
        // wide. One pixel further down lies within the border of 2.
        const QPoint edge(r.center().x(), r.top());
        QCOMPARE(pixel(plain, edge + QPoint(0, 1)), Theme::kGrey900);
        const QColor border = pixel(lit, edge + QPoint(0, 1));
        // The lightest end of the gradient, 0x42, has a lightness of 66, so a value over 120 can
        // only come from the border.
        QVERIFY2(border.lightness() > 120, qPrintable(border.name()));
        // Six pixels in from the edge is clear of the border of 2, so both points show the
        // gradient, which runs from lighter at the bottom left to darker at the top right.
        const QColor bottomLeft = pixel(lit, r.bottomLeft() + QPoint(200, -6));
        const QColor topRight = pixel(lit, r.topRight() + QPoint(-200, 6));
        QVERIFY(bottomLeft.lightness() > topRight.lightness());
    }

    void trailingAtTheEnd()
    {
        TempHome home;
        UiState ui{home.state()};
        auto *badge = new QLabel(QStringLiteral("BADGE"));
        SetupCard with(ui,
                       makeSetup(QStringLiteral("a.json"), QStringLiteral("bmw_m4_gt3"),
                                 QStringLiteral("spa")),
                       badge);
        SetupCard without(ui, makeSetup(QStringLiteral("a.json"), QStringLiteral("bmw_m4_gt3"),
                                        QStringLiteral("spa")));
        // Positions inside a card are settled only once it has a size and is shown, so both steps
        // come before the geometry checks.
        for (SetupCard *card : {&with, &without}) {
            card->resize(1000, 120);
            card->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&with));
        QCOMPARE(with.trailing(), badge);
        QVERIFY(badge->geometry().left() > with.examineButton()->geometry().right());
        // The badge must sit at the card's right end, with its last pixel within 40 of it, and not
        // merely somewhere after the button.
        QVERIFY(badge->geometry().right() > with.width() - 40);
        // Without a trailing view the card ends with the examine button.
        QCOMPARE(without.trailing(), nullptr);
        QVERIFY(without.examineButton()->geometry().right() > without.width() - 40);
    }

    void examineOpensThatSetup()
    {
        TempHome home;
        MyApp app(home.state(), QStringLiteral("/mysetups"));
        app.show();
        Navigator *nav = app.navigator();
        const SetupPtr first = makeSetup(QStringLiteral("first.json"), QStringLiteral("bmw_m4_gt3"),
                                         QStringLiteral("spa"));
        const SetupPtr second = makeSetup(QStringLiteral("second.json"),
                                          QStringLiteral("audi_r8_lms"), QStringLiteral("monza"));
        auto *cardA = new SetupCard(app.ui(), first);
        auto *cardB = new SetupCard(app.ui(), second);
        auto *page = nav->topPage();
        // The page becomes the owner of the cards and deletes them with itself. They stay hidden,
        // which does not matter for click().
        cardA->setParent(page);
        cardB->setParent(page);

        // Gives null when the top page is not the examine view, so a button that opened nothing
        // makes the comparison fail instead of following a null pointer.
        const auto shown = [nav] {
            auto *view = qobject_cast<ExamineSetupView *>(nav->topPage());
            return view ? view->setup() : SetupPtr();
        };
        cardA->examineButton()->click();
        // Compares pointers: the page must show the very setup the card was made with, not another
        // with equal content.
        QCOMPARE(shown(), first);
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup")}));
        // This card sits on the page now covered by the first examine view. Its click adds a
        // second /examineSetup on top and does not replace the first.
        cardB->examineButton()->click();
        QCOMPARE(shown(), second);
        QCOMPARE(nav->routeNames(),
                 QStringList({QStringLiteral("/mysetups"), QStringLiteral("/examineSetup"),
                              QStringLiteral("/examineSetup")}));
    }

    void carIconFromTheService()
    {
        const QByteArray blue = gui::png(QColor(0, 0, 255));
        // Answers one path with the blue picture and any other with 404, which is what makes the
        // broken icon fail. The picture is captured by reference and so is declared before the
        // server.
        TestHttpServer server([&](const TestHttpServer::Request &r) {
            if (r.path == "/resources/tuneshelf/icons/bmw.png")
                return TestHttpServer::Reply::raw(blue, "image/png");
            return TestHttpServer::Reply::raw("missing", "text/plain", 404);
        });
        const IconView icon =
            IconView::network(server.url() + QStringLiteral("/resources/tuneshelf/icons/bmw.png"));
        const IconView broken =
            IconView::network(server.url() + QStringLiteral("/resources/tuneshelf/icons/no.png"));
        TempHome home; // the program's state, with its network gateway
        UiState ui{home.state()};
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *a =
            new SetupCard(ui, makeSetup(QStringLiteral("a.json"), QStringLiteral("bmw_m4_gt3"),
                                        QStringLiteral("spa"), icon));
        auto *b =
            new SetupCard(ui, makeSetup(QStringLiteral("b.json"), QStringLiteral("bmw_m4_gt3"),
                                        QStringLiteral("monza"), icon));
        auto *c =
            new SetupCard(ui, makeSetup(QStringLiteral("c.json"), QStringLiteral("bmw_m4_gt3"),
                                        QStringLiteral("monza"), broken));
        for (auto *card : {a, b, c})
            layout->addWidget(card);
        host.resize(900, 400);
        host.show();

        // The icon arrives and both cards draw it in the 60 by 60 box at 5, 5.
        const QPoint inBox = a->cardRect().topLeft().toPoint() + QPoint(35, 35);
        QTRY_COMPARE(pixel(a, inBox), QColor(0, 0, 255));
        QTRY_COMPARE(pixel(b, inBox), QColor(0, 0, 255));
        // One picture, one request: the cache holds it for every card.
        QCOMPARE(server.requestsTo("/resources/tuneshelf/icons/bmw.png").size(), 1);

        // A picture that cannot be loaded shows nothing and is not asked for again.
        QTRY_VERIFY(ui.images().hasFailed(broken));
        QCOMPARE(pixel(c, inBox), Theme::kGrey900);
        // A repaint is the moment a card could ask for its picture again. The short wait lets it
        // happen, and the count must stay at one.
        c->update();
        QTest::qWait(50);
        QCOMPARE(server.requestsTo("/resources/tuneshelf/icons/no.png").size(), 1);
    }

    void trackImageFromTheProgram()
    {
        TempHome home;
        UiState ui{home.state()};
        SetupCard card(ui, makeSetup(QStringLiteral("a.json"), QStringLiteral("bmw_m4_gt3"),
                                     QStringLiteral("monza"), {},
                                     IconView::asset(QStringLiteral("tracks/monza.png"))));
        card.resize(900, 120);
        card.show();
        // A picture that belongs to the program is there at once, so no waiting is needed here,
        // unlike for one from the service.
        QVERIFY(!ui.images().pixmap(IconView::asset(QStringLiteral("tracks/monza.png"))).isNull());
        // The track image starts 30 in from the card's left edge.
        const QRect r = card.cardRect().toRect();
        // At 20 from the left edge the image has not begun yet, so the plain background must show.
        const QColor before = pixel(&card, QPoint(r.left() + 20, r.center().y()));
        QCOMPARE(before, Theme::kGrey900);
        // Same size and same texts as the first card, only without the track image, so any
        // difference between the two drawings comes from that image.
        SetupCard empty(ui, makeSetup(QStringLiteral("a.json"), QStringLiteral("bmw_m4_gt3"),
                                      QStringLiteral("monza")));
        empty.resize(900, 120);
        empty.show();
        QVERIFY(card.grab().toImage() != empty.grab().toImage());
    }
};

QTEST_MAIN(TestSetupCard)
#include "test_setup_card.moc"
