// The demo backdrop: hero rotation, card widths, and the shell's content slot.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "qml_env.h"
#include "service/desktop/cached_image_provider.h"

using namespace corvane::test;

// Builds the demo components from QML and checks them through their properties. The test slots
// share one engine, which initTestCase makes before the others run, but each builds its own
// objects and drops them when it returns, so their order does not matter. Objects are looked up by
// objectName, so renaming one in QML breaks the lookup here.
class TestDemoShell : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Reads the title out of the currentHero map. A missing property or key gives an empty string,
    // so the comparison fails with a readable message instead of a crash.
    QString heroTitle(QObject* backdrop) {
        return backdrop->property("currentHero").toMap().value("title").toString();
    }

private Q_SLOTS:
    void initTestCase() {
        m_engine = makeQmlEngine();
        corvane::installImageProviders(*m_engine);
    }

    void heroRotates() {
        QQuickWindow window;
        std::unique_ptr<QObject> backdrop(
            createComponent(*m_engine, "DemoBackdrop",
                            {{"width", 1280}, {"height", 720}, {"rotationInterval", 40}}));
        QVERIFY(backdrop);
        // Sets the visual parent; ownership stays with the unique_ptr. The window is declared
        // first, so the backdrop is destroyed before it.
        qobject_cast<QQuickItem*>(backdrop.get())->setParentItem(window.contentItem());
        QCOMPARE(heroTitle(backdrop.get()), QStringLiteral("The Boys"));
        auto* timer = findByName(backdrop.get(), "demoRotationTimer");
        QVERIFY(timer);
        QCOMPARE(timer->property("repeat").toBool(), true);
        QVERIFY(timer->property("running").toBool());
        // Emits the timer's signal directly, so the rotation advances without waiting. The test
        // does not return to the event loop between these calls, so the 40 ms timer adds no ticks
        // of its own.
        QMetaObject::invokeMethod(timer, "triggered");
        QCOMPARE(heroTitle(backdrop.get()), QStringLiteral("Duna: Parte Dois"));
        for (int i = 0; i < 4; ++i) {
            QMetaObject::invokeMethod(timer, "triggered");
        }
        // Five ticks: back at the first hero.
        QCOMPARE(heroTitle(backdrop.get()), QStringLiteral("The Boys"));
        QCOMPARE(backdrop->property("heroIndex").toInt(), 0);
    }

    void defaultIntervalIsSevenSeconds() {
        std::unique_ptr<QObject> backdrop(
            createComponent(*m_engine, "DemoBackdrop", {{"width", 1280}, {"height", 720}}));
        QVERIFY(backdrop);
        QCOMPARE(findByName(backdrop.get(), "demoRotationTimer")->property("interval").toInt(),
                 7000);
    }

    void cardWidth_data() {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<qreal>("width");
        // The expected width is (available - 173.12) / 11.82, held between 138 and 156. At 1280
        // the formula gives about 93.6, raised to 138; at 2200 about 171.5, cut to 156; at 1900
        // about 146.1, which stands.
        QTest::newRow("1280 clamps to 138") << 1280.0 << 138.0;
        QTest::newRow("2200 clamps to 156") << 2200.0 << 156.0;
        QTest::newRow("in between") << 1900.0 << (1900.0 - 173.12) / 11.82;
    }
    void cardWidth() {
        QFETCH(qreal, available);
        QFETCH(qreal, width);
        std::unique_ptr<QObject> rows(
            createComponent(*m_engine, "DemoRows", {{"width", available}, {"height", 238}}));
        QVERIFY(rows);
        // An absolute tolerance, because QCOMPARE on qreal allows a far smaller difference.
        QVERIFY(qAbs(rows->property("cardWidth").toReal() - width) < 0.01);
        QCOMPARE(rows->property("items").toList().size(), 14);
        QCOMPARE(rows->property("items").toList().first().toMap().value("title").toString(),
                 QStringLiteral("Duna: Parte Dois"));
        QCOMPARE(rows->property("items").toList().last().toMap().value("title").toString(),
                 QStringLiteral("Ruptura"));
    }

    void shellTakesContentAndPanelFindsBackdrop() {
        QQmlComponent component(m_engine.get());
        // Inline QML, since the test is about where nested children end up. The URL names the
        // source in error messages and is the base for relative paths.
        component.setData(
            "import QtQuick\nimport Corvane\nItem { width: 1280; height: 720\n"
            " DemoShell { objectName: 'shell'\n"
            "  DemoGlassPanel { objectName: 'panel'; anchors.centerIn: parent; width: 460; radius: "
            "26; padding: 32\n"
            "   Column { objectName: 'body'; Rectangle { width: 10; height: 100 } } } } }",
            QUrl("qrc:/test/shell.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* panel = qobject_cast<QQuickItem*>(findByName(root.get(), "panel"));
        auto* body = qobject_cast<QQuickItem*>(findByName(root.get(), "body"));
        auto* shell = findByName(root.get(), "shell");
        QVERIFY(panel && body && shell);
        QCOMPARE(panel->parentItem()->objectName(), QStringLiteral("demoShellContent"));
        // The child sits inside the padding and gets the panel's inner width.
        QCOMPARE(body->width(), 460.0 - 64);
        // The panel is given no height, so it must follow its content: 100 for the rectangle plus
        // 32 of padding above and below, 164 in all.
        QCOMPARE(panel->height(), 100.0 + 64);
        // The QML above names no blur source, so the panel has to find the shell's backdrop layer
        // by itself.
        QCOMPARE(panel->property("effectiveBlurSource").value<QObject*>(),
                 shell->property("backdropLayer").value<QObject*>());
    }

    // A disabled Qt Quick item gets no mouse or key events, and neither do its children.
    void topBarTakesNoInput() {
        std::unique_ptr<QObject> bar(createComponent(*m_engine, "DemoTopBar"));
        QVERIFY(bar);
        QCOMPARE(bar->property("enabled").toBool(), false);
    }
};

QTEST_MAIN(TestDemoShell)
#include "tst_demo_shell.moc"
