// The one factor that maps the layout's twips to pixels, chosen from the screen the window opens on.
#include "main/scaling.h"

#include <QTest>

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    // The free area of a screen, the factor it gives, and the restored window centred on it.
    void factorAndWindowPerScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1024 × 768, the screen it was drawn for")
            << QRect(0, 0, 1024, 768) << 1.0 << QRect(80, 93, 864, 582);
        QTest::newRow("1366 × 768: the height decides")
            << QRect(0, 0, 1366, 768) << 1.0 << QRect(251, 93, 864, 582);
        QTest::newRow("1920 × 1080") << QRect(0, 0, 1920, 1080) << 1.40625 << QRect(352, 131, 1215, 818);
        QTest::newRow("2560 × 1440") << QRect(0, 0, 2560, 1440) << 1.875 << QRect(470, 174, 1620, 1091);
        QTest::newRow("3840 × 2160 at a pixel ratio of 2")
            << QRect(0, 0, 1920, 1080) << 1.40625 << QRect(352, 131, 1215, 818);
        QTest::newRow("1920 × 1080 under a panel of 32")
            << QRect(0, 32, 1920, 1048) << 1048.0 / 768 << QRect(370, 32 + 127, 1179, 794);
        QTest::newRow("portrait 1080 × 1920: the width decides")
            << QRect(0, 0, 1080, 1920) << 1080.0 / 1024 << QRect(84, 653, 911, 614);
        QTest::newRow("second screen to the right")
            << QRect(1920, 0, 2560, 1440) << 1.875 << QRect(1920 + 470, 174, 1620, 1091);
        QTest::newRow("smaller than drawn: never below 15 twips to the pixel")
            << QRect(0, 0, 800, 600) << 1.0 << QRect(0, 9, 864, 582);
    }
    void factorAndWindowPerScreen() {
        QFETCH(QRect, available);
        QFETCH(double, factor);
        QFETCH(QRect, window);
        const layout::Scale scale = layout::Scale::forScreen(available.size());
        QCOMPARE(scale.factor(), factor);
        QCOMPARE(scale.restoredWindow(available), window);
    }

    // The panes end where they ended on 1024 × 768, in proportion, and two controls that meet in twips
    // still meet in pixels at any factor.
    void layoutGrowsAsOne_data() {
        QTest::addColumn<double>("factor");
        QTest::newRow("1366 × 768") << 1.0;
        QTest::newRow("1920 × 1080") << 1.40625;
        QTest::newRow("2560 × 1440") << 1.875;
        QTest::newRow("uneven factor") << 1.2345;
    }
    void layoutGrowsAsOne() {
        QFETCH(double, factor);
        const layout::Scale scale(factor);
        const QRect upper = scale.rect({120, 120, 15015, 5775});
        const QRect lower = scale.rect({120, 6000, 15015, 4095});
        QVERIFY(qAbs(upper.right() + 1 - 1009 * factor) <= 1.0);
        QVERIFY(qAbs(lower.bottom() + 1 - 673 * factor) <= 1.0);
        for (int edge = 1000; edge < 1100; ++edge) {
            const QRect left = scale.rect({0, 0, edge, 255});
            const QRect right = scale.rect({edge, 0, 2000 - edge, 255});
            QCOMPARE(left.right() + 1, right.left());
        }
        QCOMPARE(scale.fontPixels(11), qRound(11 * factor));
    }
};

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
