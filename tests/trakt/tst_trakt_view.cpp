// The Trakt page itself, real QML offscreen: opened by its one opener as an overlay over
// the page beneath, its card's size, the body of each status, the code on screen with
// its field off, and the ways out ("Voltar", Escape) that pop it and stop it.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "fake_gateway.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "test_env.h"
#include "trakt_test_util.h"
#include "view/shell/navigator.h"
#include "view/trakt/trakt_page_opener.h"
#include "view/trakt/trakt_view_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

QQuickItem* named(QObject* root, const QString& name) {
    return qobject_cast<QQuickItem*>(findByName(root, name));
}

// Accepts null, so a QTRY_VERIFY can poll for an item that does not exist yet. The size counts
// too, because isVisible() is also true for an item laid out with no area.
bool shown(QQuickItem* item) {
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

}  // namespace

// The gateway and engine are set up once for the whole run; directories, window and host belong to
// a single test. Members are destroyed in reverse order, so the window goes before the engine, and
// the engine before the gateway.
class TestTraktView : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_host = nullptr;

    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }

    bool showHost(QSize size) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
        if (!m_host) {
            return false;
        }
        // setParentItem puts the host into the window's scene; without it nothing is drawn or gets
        // input. No layout sizes the host, so that is done by hand.
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(size));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // Opens the page over the interim one and returns it once its first load is over, or null if a
    // step fails, so each test checks the result before using it. Whatever the load should find,
    // such as a linked account, has to be set up before this call.
    QQuickItem* openPage(QSize size = QSize(1280, 800)) {
        if (!showHost(size)) {
            return nullptr;
        }
        pushTraktPage(*navigator(), traktSession(*m_gateway));
        if (navigator()->depth() != 2) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        if (!waitUntil([&] { return stateOf(page)->phase() != QLatin1String("loading"); })) {
            return nullptr;
        }
        return page;
    }

    static TraktViewState* stateOf(QQuickItem* page) {
        return page ? page->property("viewState").value<TraktViewState*>() : nullptr;
    }

    // Sends a mouse click to the window at the item's centre in scene coordinates, so an item
    // covered by another one is not hit directly. The target must not be null and must already be
    // laid out.
    void click(QQuickItem* target) {
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAsAnOverlay();
    void cardSize_data();
    void cardSize();
    void notConfigured();
    void connectPanelWithACode();
    void linkedPanelAndReviewGrid();
    void backAndEscapePop_data();
    void backAndEscapePop();
    void launcherFromQml();
};

void TestTraktView::initTestCase() {
    startScreenTests(m_gateway, m_engine, "tst_trakt_view");
}

// Runs before every test and every data row. Tests change the shared gateway's Trakt state, for
// example its configured flag, so it is put back here.
void TestTraktView::init() {
    startScreenCase(*m_gateway, m_dirs);
    resetTrakt(*m_gateway);
}

void TestTraktView::cleanup() {
    // Held answers are let go first, so a test that failed halfway through leaves no request
    // waiting on the shared gateway. m_host is cleared last because it must not be used once its
    // window is gone.
    m_gateway->releaseHeld();
    m_window.reset();
    m_host = nullptr;
}

void TestTraktView::opensAsAnOverlay() {
    QQuickItem* page = openPage();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("traktView"));
    QVERIFY(navigator()->isOverlayAt(1));
    // The page beneath is shown blurred, under the page's own dim layer; once faded in, it
    // is no longer drawn itself, so nothing of it moves.
    QCOMPARE(page->property("backdropSource").value<QQuickItem*>(), navigator()->itemAt(0));
    QTRY_VERIFY(!navigator()->itemAt(0)->isVisible());
    QCOMPARE(page->opacity(), 1.0);
    QQuickItem* dim = named(page, QStringLiteral("traktBackdropDim"));
    QVERIFY(dim);
    // Black at 42 %, as 8-bit colours hold it.
    QVERIFY(qAbs(dim->property("color").value<QColor>().alphaF() - 0.42) < 0.003);
    QCOMPARE(dim->property("color").value<QColor>().rgb() & 0xFFFFFF, QRgb(0));
    QVERIFY(page->hasActiveFocus());
}

// The card stops growing at 1120 x 760; in a smaller window it keeps 28 free on each side: 900 -
// 56 = 844 and 600 - 56 = 544.
void TestTraktView::cardSize_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSizeF>("card");
    QTest::newRow("large window") << QSize(1600, 1000) << QSizeF(1120, 760);
    QTest::newRow("small window") << QSize(900, 600) << QSizeF(844, 544);
}

void TestTraktView::cardSize() {
    QFETCH(QSize, window);
    QQuickItem* page = openPage(window);
    QVERIFY(page);
    QQuickItem* card = named(page, QStringLiteral("traktCard"));
    QVERIFY(card);
    QTEST(card->size(), "card");
    const QPointF corner = card->mapToScene(QPointF(0, 0));
    QVERIFY(corner.x() >= 28 && corner.y() >= 28);
}

void TestTraktView::notConfigured() {
    // Set before the page opens, since opening is what loads the status.
    m_gateway->gateway().state<devgw::TraktStore>().configured = false;
    QQuickItem* page = openPage();
    QVERIFY(page);
    QTRY_VERIFY(shown(named(page, QStringLiteral("traktNotConfigured"))));
    QVERIFY(!named(page, QStringLiteral("traktConnectPanel"))->isVisible());
    QVERIFY(!named(page, QStringLiteral("traktConnectedPanel"))->isVisible());
    QCOMPARE(named(page, QStringLiteral("traktStateMessageTitle"))->property("text").toString(),
             QStringLiteral("Trakt nao configurado"));
    // The header card shows all the same.
    QVERIFY(shown(named(page, QStringLiteral("traktHeaderCard"))));
}

void TestTraktView::connectPanelWithACode() {
    QQuickItem* page = openPage();
    QVERIFY(page);
    TraktViewState* state = stateOf(page);
    QQuickItem* field = named(page, QStringLiteral("traktUsernameField"));
    QQuickItem* startButton = named(page, QStringLiteral("traktStartButton"));
    QTRY_VERIFY(shown(startButton));
    QVERIFY(field->isEnabled());
    // Clicking gives the field focus, which is where the window sends the keys that follow.
    click(field);
    // The trailing space shows that the name is not trimmed on its way: both the state and the
    // request checked below hold "ana ".
    for (const char key : {'a', 'n', 'a', ' '}) {
        QTest::keyClick(m_window.get(), key);
    }
    QTRY_COMPARE(state->username(), QStringLiteral("ana "));
    click(startButton);
    QTRY_VERIFY(shown(named(page, QStringLiteral("traktDeviceCodePanel"))));
    QVERIFY(!startButton->isVisible());
    QVERIFY(!field->isEnabled());
    QCOMPARE(named(page, QStringLiteral("traktUserCode"))->property("text").toString(),
             state->userCode());
    // The address is shown as plain text, so any markup in it would appear as characters instead
    // of being rendered.
    QCOMPARE(named(page, QStringLiteral("traktVerificationUrl"))->property("textFormat").toInt(),
             int(Qt::PlainText));
    QCOMPARE(m_gateway->requests(QStringLiteral("trakt_start")).at(0).json["username"],
             devgw::Json("ana "));
    QVERIFY(shown(named(page, QStringLiteral("traktFeedback"))));
}

void TestTraktView::linkedPanelAndReviewGrid() {
    linkTrakt(*m_gateway);
    QQuickItem* page = openPage();
    QVERIFY(page);
    TraktViewState* state = stateOf(page);
    QTRY_VERIFY(shown(named(page, QStringLiteral("traktConnectedPanel"))));
    QCOMPARE(named(page, QStringLiteral("traktConnectedUsername"))->property("text").toString(),
             QStringLiteral("@ana"));
    click(named(page, QStringLiteral("traktImportButton")));
    QTRY_VERIFY(state->importDone());
    QTRY_VERIFY(!state->importing());
    QQuickItem* review = named(page, QStringLiteral("traktReviewButton"));
    QTRY_VERIFY(review->isEnabled());
    click(review);
    QTRY_VERIFY(shown(named(page, QStringLiteral("traktReconciliationGrid"))));
    QTRY_COMPARE(named(page, QStringLiteral("traktRangeText"))->property("text").toString(),
                 QStringLiteral("1-20 de 45"));
    QVERIFY(!review->isEnabled());
    // While an entry's change is on its way the page on screen cannot be sent.
    QQuickItem* sendPage = named(page, QStringLiteral("traktSendPageButton"));
    QTRY_VERIFY(sendPage->isEnabled());
    // The override must be in place before the ignore is sent; holding the answer keeps the change
    // in flight long enough to check the button.
    m_gateway->setOverride(QStringLiteral("trakt_reconciliation_ignore"), Override::heldBack());
    state->ignoreItem(state->rows().first().toMap()[QStringLiteral("id")].toLongLong());
    // Waiting for the held request proves it reached the gateway, so the next check looks at the
    // pending state and not the one before it.
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QVERIFY(!sendPage->isEnabled());
    // Clearing the override stops further requests from being held; releaseHeld then lets the
    // waiting one through. The ignored entry leaves the review, so the total drops from 45 to 44.
    m_gateway->clearOverrides();
    m_gateway->releaseHeld();
    QTRY_COMPARE(named(page, QStringLiteral("traktRangeText"))->property("text").toString(),
                 QStringLiteral("1-20 de 44"));
    QTRY_VERIFY(sendPage->isEnabled());
}

void TestTraktView::backAndEscapePop_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Voltar") << false;
    QTest::newRow("Escape") << true;
}

void TestTraktView::backAndEscapePop() {
    QFETCH(bool, escape);
    QQuickItem* page = openPage();
    QVERIFY(page);
    TraktViewState* state = stateOf(page);
    QTRY_VERIFY(shown(named(page, QStringLiteral("traktStartButton"))));
    click(named(page, QStringLiteral("traktStartButton")));
    // Polling has to be seen running first, or the final check would pass without anything having
    // been stopped.
    QTRY_VERIFY(state->polling());
    if (escape) {
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    } else {
        click(named(page, QStringLiteral("traktBackButton")));
    }
    // No retry here: the pop and the stop have both happened by the time the simulated input
    // returns.
    QCOMPARE(navigator()->depth(), 1);
    QVERIFY(state->closed());
    QVERIFY(!state->polling());
}

void TestTraktView::launcherFromQml() {
    QVERIFY(showHost(QSize(1280, 800)));
    const int typeId = qmlTypeId("Corvane", 1, 0, "TraktPageLauncher");
    QVERIFY(typeId >= 0);
    auto* singleton = m_engine->singletonInstance<TraktPageLauncher*>(typeId);
    QVERIFY(singleton);
    QQuickItem* page = singleton->open(navigator(), QVariant::fromValue(traktSession(*m_gateway)));
    QVERIFY(page);
    QCOMPARE(navigator()->depth(), 2);
    QVERIFY(navigator()->isOverlayAt(1));
    // A variant that holds a string instead of a session gives null and pushes nothing, so the
    // depth stays at 2.
    QVERIFY(!singleton->open(navigator(), QVariant(QStringLiteral("not a session"))));
    QCOMPARE(navigator()->depth(), 2);
}

QTEST_MAIN(TestTraktView)
#include "tst_trakt_view.moc"
