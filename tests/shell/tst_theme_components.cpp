// The root's theme and the styled components later screens build on.

#include <QFont>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <functional>

#include "platform/window_shell.h"
#include "qml_env.h"
#include "utils/app_settings.h"
#include "view/shell/navigator.h"

// Builds the root window and several styled components in a real QML engine and reads their
// properties back. The engine lives for the whole run, while each test gets a window of its own.
// Tests that need an item in a scene create it from the engine and pass it to place, which hangs
// it in that window, so it goes when the window goes. One test loads the complete root instead,
// and another compiles a short inline document to see what QML gets from the import.
class TestThemeComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rootShowsGatedHome();
    void iconDrawsLigature();
    void windowShellIsTheQmlSingleton();
    void buttonShape();
    void buttonLabelsAsWritten_data();
    void buttonLabelsAsWritten();
    void textFieldOutlineFollowsFocus();

private:
    QQuickItem* place(QObject* object);

    // Declared before m_window and so destroyed after it: items still in the window go before the
    // engine that created them.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestThemeComponents::initTestCase() {
    // One engine: the controls style is chosen once per process.
    m_engine = corvane::test::makeQmlEngine();
}

void TestThemeComponents::init() {
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(600, 400);
}

void TestThemeComponents::cleanup() {
    m_window.reset();
}

// Gives null for a null object or one that is not an item, so callers check the result with
// QVERIFY before using it.
QQuickItem* TestThemeComponents::place(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item) {
        // Two parents with two jobs: the QObject parent owns the item and deletes it with the
        // window, the visual parent puts it in the scene, without which it could neither be drawn
        // nor take focus.
        item->setParent(m_window->contentItem());
        item->setParentItem(m_window->contentItem());
    }
    return item;
}

void TestThemeComponents::rootShowsGatedHome() {
    // No update server: the check ends as unavailable, and the gate lets the app through.
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The server closes at the end of the block, so
        // the number stays known while nothing answers on it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Set before the root is loaded, so that a check started during loading already uses this
    // address.
    corvane::AppSettings::setUpdateManifestUrl(
        QUrl(QStringLiteral("http://127.0.0.1:%1/corvane_updates/update.json").arg(closedPort)));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/PlayerApp.qml")));
    // load() returns nothing, so a root that failed to load shows up only here, as an empty list.
    // This also guards the constFirst() below.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Corvane"));
    QCOMPARE(window->color().alpha(), 0);
    QVERIFY(!window->isVisible());  // shaped and shown by the window shell

    auto* host = corvane::test::findByName(window, QStringLiteral("rootNavigatorHost"));
    QVERIFY(host);
    auto* nav = host->property("navigator").value<corvane::Navigator*>();
    QVERIFY(nav);
    QCOMPARE(nav->depth(), 1);
    // The home route is the version gate with the session gate inside it.
    QCOMPARE(nav->currentItem()->objectName(), QStringLiteral("versionUpdateGate"));
    // The session view appears only once the update check has ended, which happens in the event
    // loop, hence the wait.
    QTRY_VERIFY(corvane::test::findByName(nav->currentItem(), QStringLiteral("sessionGateView")));
    // The family depends on the machine the test runs on, so one of three names is accepted.
    const QString family = window->property("font").value<QFont>().family();
    QVERIFY2(family == "Segoe UI" || family == "DejaVu Sans" || family == "Noto Sans",
             qPrintable(family));
}

void TestThemeComponents::iconDrawsLigature() {
    // Without the font the name would be drawn by a fallback font and the width below would say
    // nothing about the icon, so the test is skipped, not failed.
    if (!QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
        QSKIP("Material Icons font is not installed");
    }
    QQuickItem* icon = place(corvane::test::createComponent(*m_engine, QStringLiteral("AppIcon"),
                                                            {{"name", "close"}, {"size", 24}}));
    QVERIFY(icon);
    QCOMPARE(icon->property("font").value<QFont>().family(), QStringLiteral("Material Icons"));
    // One glyph of the icon's size, not the five letters of its name.
    QVERIFY2(icon->implicitWidth() > 20 && icon->implicitWidth() < 28,
             qPrintable(QString::number(icon->implicitWidth())));
}

void TestThemeComponents::windowShellIsTheQmlSingleton() {
    // The inline document reads the singleton by its QML name. Comparing that pointer with the C++
    // instance shows that both sides share one object, and that the engine did not make a second
    // one.
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQuick\nimport Corvane\nQtObject { property var shell: WindowShell;"
        " property bool maximized: WindowShell.maximized }\n",
        QUrl(QStringLiteral("qrc:/test/Shell.qml")));
    // create() hands the object to the caller and returns null if the document does not compile,
    // in which case the component holds the reason.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("shell").value<QObject*>(), corvane::WindowShell::instance());
    QCOMPARE(object->property("maximized").toBool(), false);
}

void TestThemeComponents::buttonShape() {
    QQuickItem* button = place(corvane::test::createComponent(
        *m_engine, QStringLiteral("AppButton"), {{"text", "Entrar"}}));
    QVERIFY(button);
    auto* background = corvane::test::findByName(button, QStringLiteral("appButtonBackground"));
    QVERIFY(background);
    QCOMPARE(background->property("radius").toReal(), 24.0);
    // The literal is read as alpha, red, green, blue: FF, FF, 47, 5B is opaque with red 255, green
    // 71 and blue 91.
    QCOMPARE(background->property("color").value<QColor>(), QColor(0xFFFF475B));
    button->setEnabled(false);
    // Waits because the colour may follow the enabled state with a delay. Any colour other than
    // the enabled one passes; the exact disabled shade is not fixed here.
    QTRY_VERIFY(background->property("color").value<QColor>() != QColor(0xFFFF475B));
}

void TestThemeComponents::buttonLabelsAsWritten_data() {
    QTest::addColumn<QString>("component");
    QTest::newRow("AppButton") << QStringLiteral("AppButton");
    QTest::newRow("AppActionButton") << QStringLiteral("AppActionButton");
    QTest::newRow("PreHomeTextButton") << QStringLiteral("PreHomeTextButton");
}

// The Material style gives buttons a font in capitals: every label of these buttons is
// drawn in the case it was written in.
void TestThemeComponents::buttonLabelsAsWritten() {
    QFETCH(QString, component);
    QQuickItem* button =
        place(corvane::test::createComponent(*m_engine, component, {{"text", "Assistir agora"}}));
    QVERIFY(button);
    QList<QQuickItem*> labels;
    // A std::function because the lambda calls itself by name, which one declared with auto could
    // not do.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            // An item without a text property gives an invalid variant, whose string is empty, so
            // it never matches. The button's own text is not counted either, since only its
            // descendants are looked at.
            if (child->property("text").toString() == QLatin1String("Assistir agora")) {
                labels.append(child);
            }
            collect(child);
        }
    };
    collect(button);
    // Exactly one: none would leave labels[0] out of range, and two would mean the text is drawn
    // twice.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->property("font").value<QFont>().capitalization(), QFont::MixedCase);
}

void TestThemeComponents::textFieldOutlineFollowsFocus() {
    QQuickItem* field =
        place(corvane::test::createComponent(*m_engine, QStringLiteral("AppTextField")));
    QVERIFY(field);
    // An item gets active focus only in an active window, so the window has to be on screen before
    // the focus checks.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* background = corvane::test::findByName(field, QStringLiteral("appTextFieldBackground"));
    QVERIFY(background);
    QCOMPARE(background->property("radius").toReal(), 14.0);
    QCOMPARE(background->property("color").value<QColor>(), QColor(0xFF0A0C10));
    // The border is a grouped property, an object of its own, so its colour takes two steps. It is
    // read afresh at each call to follow the focus.
    auto borderColor = [&] {
        return background->property("border").value<QObject*>()->property("color").value<QColor>();
    };
    QCOMPARE(borderColor(), QColor(0xFF313540));
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    // Compared without waiting: the outline has to change together with the focus, not fade in
    // later.
    QCOMPARE(borderColor(), QColor(0xFFFF475B));
    field->setFocus(false);
    QTRY_VERIFY(!field->hasActiveFocus());
    QCOMPARE(borderColor(), QColor(0xFF313540));
}

QTEST_MAIN(TestThemeComponents)
#include "tst_theme_components.moc"
