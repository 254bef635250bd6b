// The navigation stack in its QML host: results, opaque and overlay routes, replacing,
// and Escape going to the top route once per key press.

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "qml_env.h"
#include "run_task.h"
#include "test_env.h"
#include "view/shell/navigator.h"

using namespace std::chrono_literals;
using corvane::Navigator;

namespace {

// The one route the tests push under different labels. Whatever takeEscape holds is what
// handleEscape() returns, where true means the route has used the key itself, and escapesSeen
// counts how often it was asked. The navigator property is filled in by the navigator when it
// builds the route.
const QByteArray kRouteQml = R"(
import QtQuick
import Corvane
Rectangle {
    property string label
    property Navigator navigator
    property bool takeEscape: false
    property bool coversRouteBeneath: false
    property int escapesSeen: 0
    color: "#0E1016"
    function handleEscape() { escapesSeen++; return takeEscape }
}
)";

// Pushes a route and keeps what its push ends with.
QCoro::Task<> pushInto(Navigator* nav, QVariant component, QString label,
                       std::optional<QVariant>* into) {
    // The component and the label are taken by value because a coroutine keeps its parameters past
    // the first suspension, while a reference could dangle. The target must outlive the push. It
    // stays empty while the push waits, and an invalid QVariant in it means that the route ended
    // without a result.
    Navigator::Route route;
    route.component = component;
    route.properties.insert(QStringLiteral("label"), label);
    *into = co_await nav->push(route);
}

}  // namespace

// Each test begins with a new engine, window and host whose navigator holds one route, labelled
// "home", at index 0. A depth of 2 in a test therefore means one pushed route. Changes to the
// stack are checked directly after the call, while fades, removals and awaited results are waited
// for.
class TestNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pushAndPopWithResult();
    void popResultSurvivesEarlyDeletes();
    void pageHidesRouteBeneath();
    void overlayKeepsRouteBeneathVisible();
    void coveringOverlayHidesRoutesBeneathOnceIn_data();
    void coveringOverlayHidesRoutesBeneathOnceIn();
    void replaceTop();
    void replaceWholeStack();
    void popToFirst();
    void firstRouteIsNeverPopped();
    void escapePopsTopRouteOnce();
    void escapeTakenByRoute();
    void qmlCallbackGetsResult();
    void routeByTypeNameAndUrl();
    void unknownComponentFails();
    void preloadBuildsNoRoute();
    void pendingPushEndsWithNavigator();

private:
    QQuickItem* pushPage(const QString& label);
    // The component is passed as a plain QObject pointer in a variant. Each push builds a new item
    // from it, so one component can be on the stack several times.
    QVariant route() const { return QVariant::fromValue<QObject*>(m_route.get()); }

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlComponent> m_route;
    // Owned by the test: its parent item in the window is a visual parent only, so cleanup()
    // deletes it.
    QQuickItem* m_host = nullptr;
    // Belongs to the host and goes when the host is deleted.
    Navigator* m_nav = nullptr;
};

void TestNavigator::init() {
    m_engine = corvane::test::makeQmlEngine();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 600);
    m_route = std::make_unique<QQmlComponent>(m_engine.get());
    // The address gives the inline text a base for its imports and its error messages.
    m_route->setData(kRouteQml, QUrl(QStringLiteral("qrc:/test/Route.qml")));
    QVERIFY2(m_route->isReady(), qPrintable(m_route->errorString()));

    m_host = qobject_cast<QQuickItem*>(corvane::test::createComponent(
        *m_engine, QStringLiteral("NavigatorHost"),
        {{"initialComponent", route()}, {"initialProperties", QVariantMap{{"label", "home"}}}}));
    QVERIFY(m_host);
    m_host->setParentItem(m_window->contentItem());
    m_host->setSize(QSizeF(800, 600));
    m_host->setFocus(true);
    m_nav = m_host->property("navigator").value<Navigator*>();
    QVERIFY(m_nav);
    // Short enough to keep the tests quick, yet long enough for an overlay to be seen at less than
    // full opacity right after its push.
    m_nav->setFadeDuration(60);
    m_window->show();
    // Key events and focus need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->requestActivate();
    QCOMPARE(m_nav->depth(), 1);
}

// Goes from the user to the used: the host with its routes, then the window, then the component,
// and the engine last, since the QML objects depend on it. The host may be null already after
// pendingPushEndsWithNavigator(), and deleting null does nothing.
void TestNavigator::cleanup() {
    delete m_host;
    m_host = nullptr;
    m_window.reset();
    m_route.reset();
    m_engine.reset();
}

QQuickItem* TestNavigator::pushPage(const QString& label) {
    return m_nav->pushPage(route(), {{"label", label}});
}

// The coroutine runs at once up to its first wait, so the route is on the stack before pushInto()
// returns. The result stays empty until pop() hands over a value.
void TestNavigator::pushAndPopWithResult() {
    std::optional<QVariant> result;
    auto task = pushInto(m_nav, route(), QStringLiteral("details"), &result);
    QCOMPARE(m_nav->depth(), 2);
    QQuickItem* top = m_nav->currentItem();
    QCOMPARE(top->property("label").toString(), QStringLiteral("details"));
    QCOMPARE(top->property("navigator").value<Navigator*>(), m_nav);
    QCOMPARE(top->size(), QSizeF(800, 600));
    QVERIFY(!result);

    QVERIFY(m_nav->pop(QVariantMap{{"chosen", 7}}));
    QVERIFY(corvane::test::waitUntil([&] { return result.has_value(); }));
    QCOMPARE(result->toMap().value("chosen").toInt(), 7);
    QCOMPARE(m_nav->depth(), 1);
    QCOMPARE(m_nav->currentItem()->property("label").toString(), QStringLiteral("home"));
    QVERIFY(m_nav->currentItem()->isVisible());
    // The popped route's item goes away.
    QPointer<QQuickItem> gone(top);
    QTRY_VERIFY(gone.isNull());
}

// The result reaches a waiting push through a queued call; deferred deletes handled ahead
// of it (a nested loop, a wait in a test) must not drop it.
void TestNavigator::popResultSurvivesEarlyDeletes() {
    std::optional<QVariant> result;
    auto task = pushInto(m_nav, route(), QStringLiteral("details"), &result);
    QVERIFY(m_nav->pop(QStringLiteral("answer")));
    // Runs the deferred deletes now, ahead of the queued call that carries the answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(corvane::test::waitUntil([&] { return result.has_value(); }));
    QCOMPARE(result->toString(), QStringLiteral("answer"));
}

// A page is taken as opaque, so the route below it is switched off and not merely painted over.
void TestNavigator::pageHidesRouteBeneath() {
    QQuickItem* home = m_nav->itemAt(0);
    QQuickItem* page = pushPage("page");
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QVERIFY(!home->isVisible());
    QVERIFY(page->z() > home->z());
}

void TestNavigator::overlayKeepsRouteBeneathVisible() {
    QQuickItem* home = m_nav->itemAt(0);
    QQuickItem* page = pushPage("page");
    QQuickItem* menu = m_nav->pushOverlay(route(), {{"label", "menu"}});
    QVERIFY(menu);
    // Home is at index 0, the page at 1 and the menu at 2.
    QVERIFY(m_nav->isOverlayAt(2));
    QVERIFY(menu->isVisible());
    QVERIFY(page->isVisible());
    // An overlay shows the routes below it only down to the nearest page. What that page hides
    // stays hidden.
    QVERIFY(!home->isVisible());
    // The page is still drawn but disabled, so clicks and keys do not reach it through the
    // overlay.
    QVERIFY(!page->isEnabled());
    // Fades in.
    QVERIFY(menu->opacity() < 1.0);
    QTRY_COMPARE(menu->opacity(), 1.0);

    // A second overlay keeps both the first overlay and the page visible.
    QQuickItem* sheet = m_nav->pushOverlay(route(), {{"label", "sheet"}});
    QVERIFY(menu->isVisible() && page->isVisible() && sheet->isVisible());

    QVERIFY(m_nav->pop());
    QVERIFY(m_nav->pop());
    // The page is current and enabled as soon as the pops return, while the menu's item is still
    // there for its fade-out.
    QCOMPARE(m_nav->currentItem(), page);
    QVERIFY(page->isEnabled());
    QPointer<QQuickItem> gone(menu);
    QTRY_VERIFY(gone.isNull());  // faded out, then removed
}

void TestNavigator::coveringOverlayHidesRoutesBeneathOnceIn_data() {
    QTest::addColumn<int>("fadeMs");
    QTest::newRow("fading in") << 60;
    QTest::newRow("no fade") << 0;
}

// An overlay that paints the whole area hides what lies beneath once it is fully in, so
// nothing beneath is drawn or animates; while it fades, in or out, what lies beneath shows.
void TestNavigator::coveringOverlayHidesRoutesBeneathOnceIn() {
    QFETCH(int, fadeMs);
    // Replaces the 60 ms from init(). With 0 an overlay is in place at once, and the halfway state
    // does not exist.
    m_nav->setFadeDuration(fadeMs);
    QQuickItem* home = m_nav->itemAt(0);
    QQuickItem* menu = m_nav->pushOverlay(route(), {{"label", "menu"}});
    QTRY_COMPARE(menu->opacity(), 1.0);
    // The menu is at full opacity but does not claim to cover the area, so home stays visible.
    QVERIFY(home->isVisible());

    QQuickItem* sheet =
        m_nav->pushOverlay(route(), {{"label", "sheet"}, {"coversRouteBeneath", true}});
    QVERIFY(sheet);
    if (fadeMs > 0) {
        QVERIFY(sheet->opacity() < 1.0);
        QVERIFY(menu->isVisible() && home->isVisible());
    }
    // Waits for the hiding and then reads the opacity: what lies beneath may go only when the
    // sheet has reached 1.0.
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(sheet->opacity(), 1.0);
    QVERIFY(!home->isVisible());
    QVERIFY(sheet->isVisible());

    // A plain overlay over it keeps it drawn, and what it covers stays hidden.
    QQuickItem* tip = m_nav->pushOverlay(route(), {{"label", "tip"}});
    QTRY_COMPARE(tip->opacity(), 1.0);
    QVERIFY(tip->isVisible() && sheet->isVisible());
    QVERIFY(!menu->isVisible() && !home->isVisible());

    // Once it leaves, what it covered shows at once, under its fade-out.
    QVERIFY(m_nav->pop());
    QVERIFY(m_nav->pop());
    QCOMPARE(m_nav->currentItem(), menu);
    QVERIFY(menu->isVisible() && home->isVisible());
    QVERIFY(menu->isEnabled());
    QPointer<QQuickItem> gone(sheet);
    QTRY_VERIFY(gone.isNull());
    // Checked again after the removal, since taking the old item away must not hide anything once
    // more.
    QVERIFY(menu->isVisible() && home->isVisible());
}

void TestNavigator::replaceTop() {
    std::optional<QVariant> result;
    auto task = pushInto(m_nav, route(), QStringLiteral("login"), &result);
    QQuickItem* replaced = m_nav->currentItem();
    QQuickItem* next = m_nav->replace(route(), {{"label", "profiles"}});
    QVERIFY(next);
    // Replacing swaps the top entry, so the depth stays at 2 and home beneath is left alone.
    QCOMPARE(m_nav->depth(), 2);
    QCOMPARE(m_nav->currentItem(), next);
    QCOMPARE(m_nav->itemAt(0)->property("label").toString(), QStringLiteral("home"));
    // The replaced route's waiter hears it end without a result.
    QVERIFY(corvane::test::waitUntil([&] { return result.has_value(); }));
    // The optional is filled but the variant in it is invalid, which tells an ended route from one
    // still waiting.
    QVERIFY(!result->isValid());
    QPointer<QQuickItem> gone(replaced);
    QTRY_VERIFY(gone.isNull());
}

void TestNavigator::replaceWholeStack() {
    std::optional<QVariant> first, second;
    auto a = pushInto(m_nav, route(), QStringLiteral("a"), &first);
    auto b = pushInto(m_nav, route(), QStringLiteral("b"), &second);
    m_nav->pushOverlay(route(), {{"label", "c"}});
    // Home, the two pages and the overlay make four.
    QCOMPARE(m_nav->depth(), 4);
    QPointer<QQuickItem> oldHome(m_nav->itemAt(0));

    QQuickItem* home = m_nav->replaceAll(route(), {{"label", "new home"}});
    QVERIFY(home);
    QCOMPARE(m_nav->depth(), 1);
    QCOMPARE(m_nav->currentItem(), home);
    QVERIFY(home->isVisible());
    // Both waiting pushes have to end, including the one deeper in the stack. The overlay was
    // pushed without a waiter.
    QVERIFY(corvane::test::waitUntil([&] { return first && second; }));
    QVERIFY(!first->isValid() && !second->isValid());
    QTRY_VERIFY(oldHome.isNull());
    // The new root is not popped.
    QVERIFY(!m_nav->pop());
}

void TestNavigator::popToFirst() {
    QQuickItem* home = m_nav->itemAt(0);
    pushPage("a");
    pushPage("b");
    m_nav->pushOverlay(route(), {{"label", "c"}});
    // Drops pages and an overlay in one call, and home is visible and enabled again without
    // waiting for a fade.
    m_nav->popToFirst();
    QCOMPARE(m_nav->depth(), 1);
    QCOMPARE(m_nav->currentItem(), home);
    QVERIFY(home->isVisible());
    QVERIFY(home->isEnabled());
}

void TestNavigator::firstRouteIsNeverPopped() {
    QVERIFY(!m_nav->pop());
    // False means that the key was not used, as there is nothing above the first route to close.
    QVERIFY(!m_nav->handleEscape());
    QCOMPARE(m_nav->depth(), 1);
}

void TestNavigator::escapePopsTopRouteOnce() {
    pushPage("a");
    pushPage("b");
    QQuickItem* top = m_nav->pushOverlay(route(), {{"label", "c"}});
    QCOMPARE(m_nav->depth(), 4);
    // A key goes to the item with active focus, and the new overlay gets it with a delay. A key
    // sent earlier could miss it.
    QTRY_VERIFY(top->hasActiveFocus());

    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_nav->depth(), 3);
    QCOMPARE(m_nav->currentItem()->property("label").toString(), QStringLiteral("b"));
    // Only the top route was asked.
    QCOMPARE(top->property("escapesSeen").toInt(), 1);
    QCOMPARE(m_nav->itemAt(2)->property("escapesSeen").toInt(), 0);

    // A held key repeats: the repeats pop nothing more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(m_window.get(), &repeat);
    QCOMPARE(m_nav->depth(), 3);

    // The back key does the same.
    QTest::keyClick(m_window.get(), Qt::Key_Back);
    QCOMPARE(m_nav->depth(), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // The depth was 2, so the first press leaves only home and this one finds nothing to pop.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_nav->depth(), 1);
}

void TestNavigator::escapeTakenByRoute() {
    QQuickItem* search = pushPage("search");
    search->setProperty("takeEscape", true);
    // The route is asked once and answers true, so the stack stays as it is.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_nav->depth(), 2);
    QCOMPARE(search->property("escapesSeen").toInt(), 1);
    search->setProperty("takeEscape", false);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_nav->depth(), 1);
}

void TestNavigator::qmlCallbackGetsResult() {
    QQmlComponent caller(m_engine.get());
    caller.setData(R"(
import QtQuick
import Corvane
QtObject {
    property Navigator navigator
    property var route
    property var received: "nothing"
    function open() { navigator.pushPage(route, { label: "picker" }, function (r) { received = r }) }
}
)",
                   QUrl(QStringLiteral("qrc:/test/Caller.qml")));
    std::unique_ptr<QObject> object(caller.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(m_nav)}, {"route", route()}}));
    QVERIFY2(object, qPrintable(caller.errorString()));
    // Calls the script function in the same thread, so the push is done when the call returns.
    QMetaObject::invokeMethod(object.get(), "open");
    QCOMPARE(m_nav->depth(), 2);
    QCOMPARE(object->property("received").toString(), QStringLiteral("nothing"));
    m_nav->pop(QStringLiteral("chosen"));
    // Read straight after pop() with no waiting: the callback runs inside the call, whereas an
    // awaited push gets its result only through the event loop.
    QCOMPARE(object->property("received").toString(), QStringLiteral("chosen"));
}

void TestNavigator::routeByTypeNameAndUrl() {
    // A string can name a QML type, and a QUrl points to the file. Both ways set the initial
    // properties on the page.
    QQuickItem* byName =
        m_nav->pushPage(QStringLiteral("InterimPage"), {{"screenName", "PopularView"}});
    QVERIFY(byName);
    auto* title = corvane::test::findByName(byName, QStringLiteral("interimPageTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("PopularView"));
    QCOMPARE(byName->property("navigator").value<Navigator*>(), m_nav);

    QQuickItem* byUrl =
        m_nav->pushPage(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/view/shell/InterimPage.qml")),
                        {{"screenName", "HomeView"}});
    QVERIFY(byUrl);
    QCOMPARE(m_nav->depth(), 3);
}

void TestNavigator::unknownComponentFails() {
    QSignalSpy failed(m_nav, &Navigator::routeFailed);
    QVERIFY(!m_nav->pushPage(QStringLiteral("NoSuchScreen")));
    // More than a type name, so it must be refused and not built as QML text.
    QVERIFY(!m_nav->pushPage(QStringLiteral("Item {} Rectangle")));
    // Even a failed replaceAll() leaves the old stack standing, as the depth of 1 below shows.
    // Clearing first would leave no route at all.
    QVERIFY(!m_nav->replaceAll(QStringLiteral("qrc:/nowhere/Missing.qml")));
    QCOMPARE(failed.size(), 3);
    QCOMPARE(m_nav->depth(), 1);
    // The awaited form ends at once without a result.
    const QVariant result =
        corvane::test::runTask(m_nav->push({QStringLiteral("NoSuchScreen"), QVariantMap{}}));
    QVERIFY(!result.isValid());
}

// A preload compiles the component only: no route, no failure signal, and the later push
// of the same component builds its page.
void TestNavigator::preloadBuildsNoRoute() {
    QSignalSpy failed(m_nav, &Navigator::routeFailed);
    QSignalSpy depth(m_nav, &Navigator::depthChanged);
    // The return value is the only report of a preload, which is why the three refusals that
    // follow, the empty name among them, leave the failure signal silent.
    QVERIFY(m_nav->preload(QStringLiteral("InterimPage")));
    QVERIFY(!m_nav->preload(QStringLiteral("NoSuchScreen")));
    QVERIFY(!m_nav->preload(QStringLiteral("Item {} Rectangle")));
    QVERIFY(!m_nav->preload(QString()));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(depth.size(), 0);
    QCOMPARE(m_nav->depth(), 1);
    QQuickItem* page =
        m_nav->pushPage(QStringLiteral("InterimPage"), {{"screenName", "PlayerView"}});
    QVERIFY(page);
    QCOMPARE(m_nav->depth(), 2);
    auto* title = corvane::test::findByName(page, QStringLiteral("interimPageTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("PlayerView"));
}

void TestNavigator::pendingPushEndsWithNavigator() {
    std::optional<QVariant> result;
    auto task = pushInto(m_nav, route(), QStringLiteral("player"), &result);
    QCOMPARE(m_nav->depth(), 2);
    // The push is still waiting when its navigator is destroyed. Its coroutine must be resumed all
    // the same, here with an invalid result, or the waiter would hang for good.
    delete m_host;  // takes its navigator along
    m_host = nullptr;
    // Both pointers are dangling after the delete, and cleanup() would otherwise delete the host a
    // second time.
    m_nav = nullptr;
    QVERIFY(corvane::test::waitUntil([&] { return result.has_value(); }));
    QVERIFY(!result->isValid());
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
