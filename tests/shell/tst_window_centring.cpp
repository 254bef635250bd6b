// Centring of the start window on the display under the pointer.

#include <QTest>

#include "platform/window_centring.h"

using corvane::DisplayArea;

// Runs the centring calculation over a table of display layouts. Each row gives the displays, the
// index of the primary one, the pointer and the expected top-left corner, and a single test
// function checks it for a window of 1280 by 720. Displays are plain data here, so layouts the
// test machine does not have can be tried. The declaration lets a list of displays serve as a
// column type.
Q_DECLARE_METATYPE(QList<DisplayArea>)

class TestWindowCentring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void centres_data();
    void centres();
};

void TestWindowCentring::centres_data() {
    QTest::addColumn<QList<DisplayArea>>("displays");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("expected");

    // Full rectangle first, then the visible part. Here both are equal, so the corner is (1920 -
    // 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
    const DisplayArea full{{0, 0, 1920, 1080}, QRect(0, 0, 1920, 1080)};
    const DisplayArea taskbar{{0, 0, 1920, 1080}, QRect(0, 0, 1920, 1040)};
    const DisplayArea second{{1920, 0, 2560, 1440}, QRect(1920, 0, 2560, 1400)};
    const DisplayArea leftOfPrimary{{-1280, 0, 1280, 1024}, QRect(-1280, 0, 1280, 1024)};
    const DisplayArea noVisibleArea{{1920, 0, 1600, 900}, std::nullopt};

    QTest::newRow("one display, pointer on it")
        << QList<DisplayArea>{full} << 0 << QPoint(100, 100) << QPoint(320, 180);
    // Only the visible height counts: (1040 - 720) / 2 = 160 instead of 180.
    QTest::newRow("one display, taskbar shortens the visible height")
        << QList<DisplayArea>{taskbar} << 0 << QPoint(5, 5) << QPoint(320, 160);
    QTest::newRow("one display, pointer outside: primary")
        << QList<DisplayArea>{full} << 0 << QPoint(5000, 5000) << QPoint(320, 180);
    QTest::newRow("two displays, pointer on the second")
        << QList<DisplayArea>{full, second} << 0 << QPoint(2500, 700)
        << QPoint(1920 + (2560 - 1280) / 2, (1400 - 720) / 2);
    // (1919, 1079) is the last pixel inside a 1920 by 1080 display that starts at (0, 0).
    QTest::newRow("two displays, pointer on the primary")
        << QList<DisplayArea>{full, second} << 0 << QPoint(1919, 1079) << QPoint(320, 180);
    // The primary has index 1, so falling back to the first entry of the list would give (2560,
    // 340) and fail.
    QTest::newRow("two displays, pointer on none: the primary, listed second")
        << QList<DisplayArea>{second, full} << 1 << QPoint(-10, -10) << QPoint(320, 180);
    // The display is exactly as wide as the window, so the horizontal offset is 0 and x stays at
    // the display's left edge.
    QTest::newRow("display left of the primary")
        << QList<DisplayArea>{full, leftOfPrimary} << 0 << QPoint(-640, 500)
        << QPoint(-1280 + 0, (1024 - 720) / 2);
    // Without a visible area the display's full size is used, at position (0, 0).
    QTest::newRow("display without visible area")
        << QList<DisplayArea>{full, noVisibleArea} << 0 << QPoint(2000, 100)
        << QPoint((1600 - 1280) / 2, (900 - 720) / 2);
    QTest::newRow("pointer on the right edge belongs to the next display")
        << QList<DisplayArea>{full, second} << 0 << QPoint(1920, 10) << QPoint(1920 + 640, 340);
    // The result is not clamped to the display: (1024 - 1280) / 2 = -128 and (600 - 720) / 2 =
    // -60, so the window hangs over equally on opposite sides.
    QTest::newRow("window larger than the display")
        << QList<DisplayArea>{DisplayArea{{0, 0, 1024, 600}, QRect(0, 0, 1024, 600)}} << 0
        << QPoint(1, 1) << QPoint(-128, -60);
    // The primary index 0 points at nothing in an empty list; the answer is the origin.
    QTest::newRow("no displays") << QList<DisplayArea>{} << 0 << QPoint(1, 1) << QPoint(0, 0);
}

void TestWindowCentring::centres() {
    QFETCH(QList<DisplayArea>, displays);
    QFETCH(int, primary);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, expected);
    QCOMPARE(corvane::centredWindowPosition(QSize(1280, 720), displays, primary, pointer),
             expected);
}

// No window or screen is touched, so a core application without GUI is enough.
QTEST_GUILESS_MAIN(TestWindowCentring)
#include "tst_window_centring.moc"
