// How the layout's twips become pixels: each axis by its own factor from the client area, fonts by the
// smaller one, and the restored window from the screen it opens on.
#include "main/elastic_axis.h"
#include "main/scaling.h"
#include "support/OffscreenScreens.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

// A client area's factors and the font they give, as the layout must come out: it fills the client with
// the same margin on every side, and two controls that meet in twips still meet in pixels.
struct Expected {
    double horizontal;
    double vertical;
    int fontPixels; // 11 as drawn
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    void layoutFillsTheClient_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<Expected>("expected");
        // The drawn client area: the frames and their margin of 8 pixels on every side.
        QTest::newRow("as drawn") << QSize(1017, 681) << Expected{1.0, 1.0, 11};
        QTest::newRow("1920 × 1080, maximised under a title and menu bar: the height decides the font")
            << QSize(1920, 1034) << Expected{1920.0 / 1017, 1034.0 / 681, 17};
        QTest::newRow("2560 × 1440") << QSize(2560, 1392) << Expected{2560.0 / 1017, 1392.0 / 681, 22};
        QTest::newRow("1366 × 768: as high as drawn, a third wider")
            << QSize(1366, 722) << Expected{1366.0 / 1017, 722.0 / 681, 12};
        QTest::newRow("portrait 1080 × 1920: the width decides the font")
            << QSize(1080, 1874) << Expected{1080.0 / 1017, 1874.0 / 681, 12};
        QTest::newRow("800 × 600: smaller than drawn, everything shrinks")
            << QSize(800, 556) << Expected{800.0 / 1017, 556.0 / 681, 9};
        QTest::newRow("a sliver: the font keeps a pixel")
            << QSize(40, 30) << Expected{40.0 / 1017, 30.0 / 681, 1};
    }
    void layoutFillsTheClient() {
        QFETCH(QSize, client);
        QFETCH(Expected, expected);
        const layout::Scale scale = layout::Scale::forClient(client);
        QCOMPARE(scale.horizontal(), expected.horizontal);
        QCOMPARE(scale.vertical(), expected.vertical);
        QCOMPARE(scale.fontPixels(11), expected.fontPixels);

        // The upper pane's margins left and top, the lower pane's right and bottom: the same each way.
        const QRect upper = scale.rect({120, 120, 15015, 5775});
        const QRect lower = scale.rect({120, 6000, 15015, 4095});
        QVERIFY(qAbs(client.width() - (lower.right() + 1) - upper.left()) <= 1);
        QVERIFY(qAbs(client.height() - (lower.bottom() + 1) - upper.top()) <= 1);
        QCOMPARE(upper.left(), qRound(8 * expected.horizontal));
        QCOMPARE(upper.top(), qRound(8 * expected.vertical));
        for (int edge = 1000; edge < 1100; ++edge) {
            const QRect left = scale.rect({0, 0, edge, 255});
            const QRect right = scale.rect({edge, 0, 2000 - edge, 255});
            QCOMPARE(left.right() + 1, right.left());
            const QRect above = scale.rect({0, 0, 255, edge});
            const QRect below = scale.rect({0, edge, 255, 2000 - edge});
            QCOMPARE(above.bottom() + 1, below.top());
        }
    }

    // One axis of 1000 twips over 100 pixels, with stretches that need more than 0.1 pixel a twip: they
    // get what they need, the stretches that need nothing share the rest, and the axis still ends at
    // its last pixel. Needs that the axis cannot hold all leave it as drawn.
    void elasticAxisGivesWhatIsNeeded_data() {
        QTest::addColumn<QList<int>>("needs"); // from, to, pixels; three a need
        QTest::addColumn<QList<int>>("edges"); // twips, and the pixel each must land on; two an edge
        QTest::newRow("nothing needed: one factor") << QList<int>{} << QList<int>{0, 0, 250, 25, 1000, 100};
        QTest::newRow("a need the factor meets: one factor")
            << QList<int>{100, 200, 10} << QList<int>{100, 10, 200, 20, 1000, 100};
        QTest::newRow("a row that needs twice its share, the rest gives it up")
            << QList<int>{100, 200, 20} << QList<int>{100, 9, 200, 29, 1000, 100};
        QTest::newRow("two that overlap: the larger need where they meet")
            << QList<int>{100, 200, 20, 150, 300, 15}
            << QList<int>{100, 9, 150, 19, 200, 29, 300, 39, 1000, 100};
        QTest::newRow("more than the axis holds: as drawn")
            << QList<int>{0, 500, 80, 500, 1000, 80} << QList<int>{500, 50, 1000, 100};
    }
    void elasticAxisGivesWhatIsNeeded() {
        QFETCH(QList<int>, needs);
        QFETCH(QList<int>, edges);
        std::vector<layout::Need> given;
        for (qsizetype i = 0; i + 2 < needs.size(); i += 3)
            given.push_back({needs[i], needs[i + 1], double(needs[i + 2])});
        const layout::ElasticAxis axis(1000, 100, given);
        for (qsizetype i = 0; i + 1 < edges.size(); i += 2)
            QVERIFY2(qAbs(axis.at(edges[i]) - edges[i + 1]) <= 1,
                     qPrintable(QStringLiteral("%1 twips at %2").arg(edges[i]).arg(axis.at(edges[i]))));
        double needed = 0;
        for (const layout::Need& need : given)
            needed += need.pixels;
        for (const layout::Need& need : given) {
            if (needed <= 100)
                QVERIFY(axis.at(need.to) - axis.at(need.from) >= need.pixels - 1);
        }
    }

    // The restored window on each screen of the offscreen platform, as the window reads the screen: its
    // place in device pixels, relative to the screen. A screen at a pixel ratio of 2 gives the window
    // the same share of its device pixels as a screen of half its size at a ratio of 1.
    void restoredWindowPerScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("devicePixels");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1024 × 768, the screen it was drawn for")
            << "1024x768" << QSize(1024, 768) << 1.0 << QRect(80, 93, 864, 582);
        QTest::newRow("1366 × 768: wider, as high")
            << "1366x768" << QSize(1366, 768) << 1.0 << QRect(106, 93, 1153, 582);
        QTest::newRow("1920 × 1080") << "1920x1080" << QSize(1920, 1080) << 1.0 << QRect(150, 131, 1620, 818);
        QTest::newRow("2560 × 1440") << "2560x1440" << QSize(2560, 1440) << 1.0
                                     << QRect(200, 174, 2160, 1091);
        QTest::newRow("3840 × 2160 at a pixel ratio of 2")
            << "3840x2160@2" << QSize(3840, 2160) << 2.0 << QRect(300, 262, 3240, 1636);
        QTest::newRow("portrait 1080 × 1920")
            << "1080x1920" << QSize(1080, 1920) << 1.0 << QRect(84, 232, 911, 1455);
        QTest::newRow("800 × 600: smaller than drawn, and still on the screen")
            << "800x600" << QSize(800, 600) << 1.0 << QRect(62, 72, 675, 455);
    }
    void restoredWindowPerScreen() {
        QFETCH(QString, screen);
        QFETCH(QSize, devicePixels);
        QFETCH(qreal, ratio);
        QFETCH(QRect, window);
        const QScreen* shown = testing::screenNamed(screen);
        QCOMPARE(shown->devicePixelRatio(), ratio);
        QCOMPARE(shown->geometry().size() * ratio, devicePixels);
        const QRect available = shown->availableGeometry();
        const QRect restored = layout::Scale::restoredWindow(available);
        QVERIFY(available.contains(restored));
        QCOMPARE(QRect((restored.topLeft() - available.topLeft()) * ratio, restored.size() * ratio), window);
    }

    // A desktop's panels and docks take their part of the screen first.
    void restoredWindowKeepsClearOfPanels_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1920 × 1080 under a panel of 32")
            << QRect(0, 32, 1920, 1048) << QRect(150, 32 + 127, 1620, 794);
        QTest::newRow("1920 × 1080 right of a dock of 64")
            << QRect(64, 0, 1856, 1080) << QRect(64 + 145, 131, 1566, 818);
    }
    void restoredWindowKeepsClearOfPanels() {
        QFETCH(QRect, available);
        QFETCH(QRect, window);
        QCOMPARE(layout::Scale::restoredWindow(available), window);
    }
};

int main(int argc, char* argv[]) {
    const QTemporaryDir folder;
    if (!testing::useOffscreenScreens(folder, {{"1024x768", {1024, 768}},
                                               {"1366x768", {1366, 768}},
                                               {"1920x1080", {1920, 1080}},
                                               {"2560x1440", {2560, 1440}},
                                               {"1080x1920", {1080, 1920}},
                                               {"800x600", {800, 600}},
                                               {"3840x2160@2", {3840, 2160}, 2}}))
        return 1;
    QApplication app(argc, argv);
    TestScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
