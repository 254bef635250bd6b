// The popular screen offscreen against FakeGateway, pushed over the real home screen: the
// body's states, the shelves and the intro's count, the scroll hint, playing and opening
// from a card, and both ways back to the home screen.

#include <QTest>

#include "../home/home_fixture.h"
#include "controller/popular_controller.h"
#include "view/popular/popular_card_state.h"
#include "view/popular/popular_view_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kPopular = QStringLiteral("player_tmdb_populares");

devgw::Json popularItem(int id, qint64 itemId) {
    return {{"id", id},
            {"shelf_key", "k"},
            {"item_id", itemId},
            {"content_type", "movie"},
            {"title", QStringLiteral("Popular %1").arg(itemId).toStdString()},
            {"catalog_title", ""},
            {"rating", 7.5},
            {"release_year", 2024},
            {"poster_url", nullptr},
            {"backdrop_url", nullptr},
            {"rank_order", id - 1}};
}

// Shelves of the given sizes; item ids are demo titles (1...) so the detail answers.
devgw::Json shelves(const QList<int>& counts) {
    devgw::Json sections = devgw::Json::array();
    int id = 1;
    for (int count : counts) {
        devgw::Json items = devgw::Json::array();
        for (int i = 0; i < count; ++i, ++id) {
            items.push_back(popularItem(id, id));
        }
        sections.push_back({{"key", "k"},
                            {"title", "Prateleira"},
                            {"subtitle", "Sub"},
                            {"icon", "tv"},
                            {"items", items},
                            {"refresh", {{"status", "ok"}}}});
    }
    return {{"sections", sections}};
}

}  // namespace

class TestPopularView : public HomeScreenTest {
    Q_OBJECT

    QPointer<QQuickItem> m_home;

    QQuickItem* popular() const {
        auto* top = navigator()->currentItem();
        return top && top->objectName() == QLatin1String("popularView") ? top : nullptr;
    }
    PopularViewState* popularState() const {
        return popular()->property("viewState").value<PopularViewState*>();
    }
    QString bodyMode() const {
        return popular() ? popular()->property("bodyMode").toString() : QString();
    }
    // Pushes the screen over the home screen, with the hint after hintMs.
    QQuickItem* pushPopular(int hintMs = 60000) {
        navigator()->pushPage(QStringLiteral("PopularView"),
                              {{QStringLiteral("session"), QVariant::fromValue(demoSession())},
                               {QStringLiteral("hintDelay"), hintMs}});
        return popular();
    }
    QList<QQuickItem*> cards() const { return all(popular(), QStringLiteral("popularCard")); }
    QQuickItem* listOf() const { return item(popular(), QStringLiteral("popularList")); }
    qreal offset() const {
        auto* list = listOf();
        return list->property("contentY").toReal() - list->property("originY").toReal();
    }
    // The card waits for its own play; true once it shows the spinner.
    static bool busy(QQuickItem* card) {
        return card->property("cardState").value<PopularCardState*>()->busy();
    }
    // Hovers the card, then clicks its play circle.
    void clickPlay(QQuickItem* card) {
        QVERIFY(hoverUntilHovered(card));
        auto* circle = item(card, QStringLiteral("popularPlayCircle"));
        QTRY_VERIFY(card->property("overlay").value<QQuickItem*>()->isEnabled());
        click(circle);
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("corvane-test-popular-view"); }
    void init() {
        startHomeCase();
        m_home = openHome();
        QVERIFY(m_home);
    }
    void cleanup() { endHomeCase(); }

    // The home screen's button opens the screen; the home and the close buttons return to
    // the same home screen, scrolled where it was.
    void closeButtonsReturnHome_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("home") << "popularHomeButton";
        QTest::newRow("close") << "popularCloseButton";
    }
    void closeButtonsReturnHome() {
        QFETCH(QString, button);
        auto* grid = item(m_home, QStringLiteral("catalogGrid"));
        // Scrolled once the cards are listed: the first cards show the page from its top.
        auto* catalog = stateOf(m_home)->catalog();
        QTRY_VERIFY(!catalog->loading() && !catalog->items().isEmpty());
        grid->setProperty("contentY", grid->property("contentY").toReal() + 300);
        const qreal scrolled = grid->property("contentY").toReal();
        click(item(m_home, QStringLiteral("popularButton")));
        QTRY_VERIFY(popular());
        QCOMPARE(navigator()->depth(), 2);
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QCOMPARE(item(popular(), QStringLiteral("popularMaximizeButton"))->property("tip"),
                 QVariant(QStringLiteral("Maximizar")));
        click(item(popular(), button));
        QTRY_COMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem(), m_home.data());
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
    }

    void spinnerThenSections() {
        m_gateway->setOverride(kPopular, Override::heldBack());
        QVERIFY(pushPopular());
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QCOMPARE(bodyMode(), QStringLiteral("loading"));
        QVERIFY(item(popular(), QStringLiteral("popularLoadingState"))->isVisible());
        m_gateway->releaseHeld();
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QVERIFY(listOf()->isVisible());
        QTRY_VERIFY(!cards().isEmpty());
    }

    void errorRetryAndSpinnerAgain() {
        m_gateway->setOverride(kPopular,
                               Override::error(QStringLiteral("Cache popular fora do ar.")));
        QVERIFY(pushPopular());
        QTRY_COMPARE(bodyMode(), QStringLiteral("error"));
        auto* error = item(popular(), QStringLiteral("popularErrorState"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("message").toString(),
                 QStringLiteral("Cache popular fora do ar."));

        m_gateway->setOverride(kPopular, Override::heldBack());
        QMetaObject::invokeMethod(error, "retry");
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QCOMPARE(bodyMode(), QStringLiteral("loading"));
        m_gateway->releaseHeld();
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));

        // Shown sections stay when a later load fails.
        m_gateway->setOverride(kPopular, Override::error(QStringLiteral("De novo.")));
        popularState()->retry();
        QTRY_VERIFY(!popularState()->controller()->loading());
        QVERIFY(popularState()->controller()->hasError());
        QCOMPARE(bodyMode(), QStringLiteral("list"));
    }

    void emptyState() {
        m_gateway->setOverride(kPopular, Override::success(shelves({0, 0})));
        QVERIFY(pushPopular());
        QTRY_COMPARE(bodyMode(), QStringLiteral("empty"));
        auto* empty = item(popular(), QStringLiteral("popularEmptyState"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->property("title").toString(), QStringLiteral("Nada em alta por enquanto"));
    }

    // An empty shelf is skipped; the intro sums the items over every shelf.
    void emptyShelfSkippedAndCounted() {
        m_gateway->setOverride(kPopular, Override::success(shelves({3, 0})));
        QVERIFY(pushPopular());
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QTRY_COMPARE(all(popular(), QStringLiteral("popularSection")).size(), 1);
        QTRY_VERIFY(item(popular(), QStringLiteral("popularIntroCount")));
        QCOMPARE(item(popular(), QStringLiteral("popularIntroCount"))->property("text").toString(),
                 QStringLiteral("3 titulos encontrados por tmdb_id nas listas atuais do TMDb."));
        // The shelf's cards are made as it is laid out, after the intro.
        QTRY_COMPARE(cards().size(), 3);
        // L | MM, ranks from "#1".
        const auto ranks = all(popular(), QStringLiteral("popularRankText"));
        QCOMPARE(ranks.first()->property("text").toString(), QStringLiteral("#1"));
        QCOMPARE(cards()[0]->property("size").toString(), QStringLiteral("large"));
        QCOMPARE(cards()[1]->property("size").toString(), QStringLiteral("medium"));
    }

    // The test plays the hint's moment once the rows are in: a short delay would race the
    // load, and a load that ends after the delay rightly gets no hint.
    void hintRunsOnce() {
        m_gateway->setOverride(kPopular, Override::success(shelves({14})));
        QVERIFY(pushPopular());
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QTRY_VERIFY(!cards().isEmpty());
        auto* state = popularState();
        QVERIFY(state->hintPending());
        QMetaObject::invokeMethod(state, "runHint", Qt::DirectConnection);
        QVERIFY(state->autoScrolled());
        const qreal target = listOf()->height() * 0.21;
        QTRY_VERIFY(qAbs(offset() - target) < 0.5);
        QVERIFY(!state->userScrolled());
        // A second moment scrolls nothing more.
        const qreal hinted = offset();
        QMetaObject::invokeMethod(state, "runHint", Qt::DirectConnection);
        QCOMPARE(offset(), hinted);
    }

    // The hint's moment can fall right as the rows land, before the list lays them out: it
    // still scrolls by its share of the view, not by what the empty list allowed.
    void hintAsTheRowsLandStillScrolls() {
        Override held = Override::success(shelves({14}));
        held.held = true;
        m_gateway->setOverride(kPopular, held);
        QVERIFY(pushPopular());
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        auto* state = popularState();
        connect(state->controller(), &PopularController::changed, state, [state] {
            if (state->controller()->hasItems() && !state->autoScrolled()) {
                QMetaObject::invokeMethod(state, "runHint", Qt::DirectConnection);
            }
        });
        m_gateway->releaseHeld();
        QTRY_VERIFY(state->autoScrolled());
        const qreal target = listOf()->height() * 0.21;
        QTRY_VERIFY2(qAbs(offset() - target) < 0.5, qPrintable(QString::number(offset())));
    }

    void noHintAfterUserScroll_data() {
        QTest::addColumn<bool>("drag");
        QTest::newRow("wheel") << false;
        QTest::newRow("drag") << true;
    }
    void noHintAfterUserScroll() {
        QFETCH(bool, drag);
        m_gateway->setOverride(kPopular, Override::success(shelves({14})));
        QVERIFY(pushPopular(1500));
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QTRY_VERIFY(!cards().isEmpty());
        auto* state = popularState();
        QVERIFY(state->hintPending());
        const QPoint at(640, 500);
        if (drag) {
            QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
            for (int step = 1; step <= 8; ++step) {
                QTest::mouseMove(m_window.get(), at - QPoint(0, step * 25));
            }
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                                at - QPoint(0, 200));
        } else {
            wheel(at, QPoint(0, -120));
        }
        QTRY_VERIFY(state->userScrolled());
        QTRY_VERIFY(!state->hintPending());
        QVERIFY(!state->autoScrolled());
    }

    // The timer is not restarted: sections that arrive after it get no hint.
    void noHintForLateLoad() {
        m_gateway->setOverride(kPopular, Override::heldBack());
        QVERIFY(pushPopular(200));
        auto* state = popularState();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QTRY_VERIFY(!state->hintPending());
        m_gateway->releaseHeld();
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QTRY_VERIFY(!cards().isEmpty());
        QVERIFY(!state->autoScrolled());
        QCOMPARE(offset(), 0.0);
    }

    // A list shorter than its viewport has nothing to scroll.
    void noHintForShortList() {
        m_window->resize(1280, 1400);
        m_host->setSize(QSizeF(1280, 1400));
        m_gateway->setOverride(kPopular, Override::success(shelves({1})));
        QVERIFY(pushPopular(200));
        auto* state = popularState();
        QTRY_COMPARE(bodyMode(), QStringLiteral("list"));
        QTRY_VERIFY(!state->hintPending());
        QVERIFY(listOf()->property("contentHeight").toReal() <= listOf()->height());
        QCOMPARE(offset(), 0.0);
        m_window->resize(1280, 800);
        m_host->setSize(QSizeF(1280, 800));
    }

    void cardOpensTitlePage() {
        m_gateway->setOverride(kPopular, Override::success(shelves({3})));
        QVERIFY(pushPopular());
        QTRY_VERIFY(cards().size() == 3);
        // Away from the play circle, near the top right corner of the first card.
        auto* card = cards()[0];
        const QPoint at = card->mapToScene(QPointF(card->width() - 40, 40)).toPoint();
        QTest::mouseMove(m_window.get(), at);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(navigator()->depth(), 3);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("catalogDetailView"));
        const auto item = navigator()->currentItem()->property("item").value<CatalogItemModel>();
        QCOMPARE(item.id, qint64(1));
        QCOMPARE(item.title, QStringLiteral("Popular 1"));
        // Only the title page asks for the detail.
        QTRY_COMPARE(m_gateway->count(kDetail), 1);
    }

    void noActiveSourceOpensTitlePage() {
        m_gateway->setOverride(kPopular, Override::success(shelves({3})));
        m_gateway->setOverride(
            kDetail, Override::success(detailAnswer(1, {SourceSpec{.id = 11, .active = false},
                                                        SourceSpec{.id = 12, .active = false}})));
        QVERIFY(pushPopular());
        QTRY_VERIFY(cards().size() == 3);
        clickPlay(cards()[0]);
        QTRY_COMPARE(navigator()->depth(), 3);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("catalogDetailView"));
        // The card's detail, then the title page's own.
        QTRY_COMPARE(m_gateway->count(kDetail), 2);
    }

    void failedDetailPushesNothing() {
        m_gateway->setOverride(kPopular, Override::success(shelves({3})));
        Override failure = Override::error(QStringLiteral("Titulo nao encontrado."));
        failure.held = true;
        m_gateway->setOverride(kDetail, failure);
        QVERIFY(pushPopular());
        QTRY_VERIFY(cards().size() == 3);
        auto* card = cards()[0];
        clickPlay(card);
        QTRY_VERIFY(busy(card));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        m_gateway->releaseHeld();
        QTRY_VERIFY(!busy(card));
        QCOMPARE(navigator()->depth(), 2);
        QCOMPARE(m_gateway->count(kDetail), 1);
    }

    // While its play runs, the circle has no tap of its own: a tap opens the title page and
    // asks for no second detail (the one request after the card's is the title page's).
    void busyCircleOpensTitlePage() {
        m_gateway->setOverride(kPopular, Override::success(shelves({3})));
        Override failure = Override::error(QStringLiteral("Titulo nao encontrado."));
        failure.held = true;
        m_gateway->setOverrideOnce(kDetail, failure);
        QVERIFY(pushPopular());
        QTRY_VERIFY(cards().size() == 3);
        auto* card = cards()[0];
        clickPlay(card);
        QTRY_VERIFY(busy(card));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        click(item(card, QStringLiteral("popularPlayCircle")));
        QTRY_COMPARE(navigator()->depth(), 3);
        auto* page = navigator()->currentItem();
        QCOMPARE(page->objectName(), QStringLiteral("catalogDetailView"));
        QTRY_VERIFY(item(page, QStringLiteral("detailContent")) &&
                    item(page, QStringLiteral("detailContent"))->isVisible());
        QCOMPARE(m_gateway->requests(kDetail).size(), 2);
        QVERIFY(busy(card));
        m_gateway->releaseHeld();
        QTRY_VERIFY(!busy(card));
        QCOMPARE(navigator()->depth(), 3);
    }
};

QTEST_MAIN(TestPopularView)
#include "tst_popular_view.moc"
