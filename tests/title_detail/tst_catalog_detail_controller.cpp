// CatalogDetailController against the development gateway: the detail before the similar
// titles, failures, the on-demand refresh with its clamp, its bound and its retry, and the
// end of the controller while a refresh waits or runs.

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "controller/catalog_detail_controller.h"
#include "fake_gateway.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const QString kDetail = QStringLiteral("player_catalog_detalhe");
const QString kSimilar = QStringLiteral("player_catalog_semelhantes");
constexpr qint64 kMovieId = 1;
constexpr qint64 kOtherMovieId = 2;

// A detail answer of the gateway's shape, on_demand only when withOnDemand.
devgw::Json detailDados(const QString& title, bool needed, qint64 retrySeconds,
                        bool withOnDemand = true) {
    devgw::Json item = devgw::Json::object();
    item["id"] = kMovieId;
    item["content_type"] = "movie";
    item["title"] = title.toStdString();
    devgw::Json dados = devgw::Json::object();
    dados["item"] = item;
    dados["sources"] = devgw::Json::array();
    if (withOnDemand) {
        devgw::Json onDemand = devgw::Json::object();
        onDemand["needed"] = needed;
        onDemand["retry_seconds"] = retrySeconds;
        dados["on_demand"] = onDemand;
    }
    return dados;
}

// Failing answers by name (Override is no metatype, so the tables name them).
Override failing(const QString& name) {
    if (name == QLatin1String("http 500")) {
        return Override::body(500, "{}");
    }
    if (name == QLatin1String("not a list")) {
        return Override::success(devgw::Json{{"items", "x"}});
    }
    if (name == QLatin1String("malformed")) {
        return Override::success(devgw::Json{{"item", "Filme"}});
    }
    if (name == QLatin1String("dropped")) {
        return Override::dropped();
    }
    return Override::error(QStringLiteral(" Titulo removido. "));
}

Override heldDetail(const QString& title, bool needed) {
    Override o = Override::success(detailDados(title, needed, 1));
    o.held = true;
    return o;
}

// Quick waits: one gateway second lasts 3 ms, so a wait is 12..60 ms.
CatalogDetailTimings quick() {
    return CatalogDetailTimings{3ms};
}

// Never fires within a test.
CatalogDetailTimings slow() {
    return CatalogDetailTimings{1h};
}

QString shownTitle(const CatalogDetailController& c) {
    return c.payload() ? c.payload()->detail.item.title : QStringLiteral("<none>");
}

// Waits on a state; generous, since a loaded CI machine may be slow to answer.
template <typename Cond>
bool settles(Cond cond) {
    return waitUntil(cond, std::chrono::seconds(30));
}

// What the page does on every build of the loaded page.
void actLikeThePage(CatalogDetailController* c) {
    QObject::connect(c, &CatalogDetailController::changed, c, [c] {
        if (c->payload()) {
            c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        }
    });
}

}  // namespace

class TestCatalogDetailController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeGateway> m_gateway;
    QString m_token;

    int detailCalls(qint64 itemId) const {
        int n = 0;
        for (const LoggedRequest& r : m_gateway->requests(kDetail)) {
            n += r.json.value("item_id", qint64(-1)) == itemId ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<CatalogDetailController> loaded(qint64 itemId,
                                                    CatalogDetailTimings timings = slow()) {
        auto c = std::make_unique<CatalogDetailController>(timings);
        c->loadInitial(m_token, itemId);
        [&] { QVERIFY(settles([&] { return !c->loading(); })); }();
        return c;
    }

    // Gives answers already on their way time to arrive: a whole load that starts after
    // them, detail and similar, runs to its end.
    void letPendingAnswersLand() {
        CatalogDetailController sentinel(slow());
        sentinel.loadInitial(m_token, kOtherMovieId);
        QVERIFY(settles([&] { return !sentinel.loading(); }));
    }

private Q_SLOTS:
    void init() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_token = m_gateway->demoToken();
    }
    void cleanup() { m_gateway.reset(); }

    void detailShownBeforeSimilar() {
        m_gateway->setOverride(kSimilar, Override::heldBack());
        CatalogDetailController c(slow());
        QSignalSpy spy(&c, &CatalogDetailController::changed);
        QCOMPARE(c.phase(), CatalogDetailController::Phase::Loading);
        c.loadInitial(m_token, kMovieId);
        QCOMPARE(spy.size(), 0);  // loadInitial itself tells nobody
        QCOMPARE(c.phase(), CatalogDetailController::Phase::Loading);

        QVERIFY(settles([&] { return c.hasPayload(); }));
        QCOMPARE(c.phase(), CatalogDetailController::Phase::Loaded);
        QVERIFY(c.loading());
        QCOMPARE(c.payload()->detail.item.id, kMovieId);
        QVERIFY(!c.payload()->detail.sources.isEmpty());
        QVERIFY(c.payload()->similar.isEmpty());
        QCOMPARE(spy.size(), 1);

        QVERIFY(settles([&] { return m_gateway->heldCount() == 1; }));
        m_gateway->releaseHeld();
        QVERIFY(settles([&] { return !c.loading(); }));
        QVERIFY(!c.payload()->similar.isEmpty());
        QVERIFY(c.payload()->similar.size() <= CatalogService::kSimilarLimit);
        QCOMPARE(c.payload()->detail.item.id, kMovieId);
        QVERIFY(!c.failed());
        QCOMPARE(spy.size(), 2);
        QCOMPARE(m_gateway->requests(kSimilar).first().json.value("limit", 0), 18);
    }

    void similarFailureStillLoads_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("http 500") << "http 500";
        QTest::newRow("not a list") << "not a list";
        QTest::newRow("business error") << "business error";
        QTest::newRow("dropped") << "dropped";
    }
    void similarFailureStillLoads() {
        QFETCH(QString, answer);
        m_gateway->setOverride(kSimilar, failing(answer));
        auto c = loaded(kMovieId);
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loaded);
        QVERIFY(!c->failed());
        QVERIFY(c->payload()->similar.isEmpty());
        QCOMPARE(c->payload()->detail.item.id, kMovieId);
    }

    void detailFailureThenRetry_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("http 500") << "http 500"
                                  << QStringLiteral("Servidor indisponivel no momento.");
        QTest::newRow("malformed item")
            << "malformed" << QString::fromUtf8(JsonTypeError::kMessage);
        QTest::newRow("gateway message") << "business error" << QStringLiteral("Titulo removido.");
    }
    void detailFailureThenRetry() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        m_gateway->setOverrideOnce(kDetail, failing(answer), 2);
        auto c = loaded(kMovieId);
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Failed);
        QCOMPARE(c->errorText(), message);
        QVERIFY(!c->hasPayload());
        QCOMPARE(m_gateway->count(kSimilar), 0);

        // A retry shows the loading page at once, then fails again.
        QSignalSpy spy(c.get(), &CatalogDetailController::changed);
        c->retry();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loading);
        QVERIFY(settles([&] { return !c->loading(); }));
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Failed);
        QCOMPARE(c->errorText(), message);

        // The third attempt reaches the gateway's own answer.
        c->retry();
        QVERIFY(settles([&] { return !c->loading(); }));
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loaded);
        QVERIFY(!c->failed());
        QCOMPARE(c->errorText(), QString());
        QVERIFY(!c->payload()->similar.isEmpty());
        QCOMPARE(detailCalls(kMovieId), 3);
    }

    void refreshWaitIsClamped_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<qint64>("retrySeconds");
        QTest::addColumn<qint64>("expected");  // < 0: no wait
        QTest::newRow("1 s gives 4 s") << true << true << qint64(1) << qint64(4);
        QTest::newRow("4 s stays") << true << true << qint64(4) << qint64(4);
        QTest::newRow("8 s stays") << true << true << qint64(8) << qint64(8);
        QTest::newRow("20 s stays") << true << true << qint64(20) << qint64(20);
        QTest::newRow("60 s gives 20 s") << true << true << qint64(60) << qint64(20);
        QTest::newRow("0 s gives 4 s") << true << true << qint64(0) << qint64(4);
        QTest::newRow("negative gives 4 s") << true << true << qint64(-30) << qint64(4);
        QTest::newRow("not needed") << true << false << qint64(8) << qint64(-1);
        QTest::newRow("no on_demand") << false << true << qint64(8) << qint64(-1);
    }
    void refreshWaitIsClamped() {
        QFETCH(bool, present);
        QFETCH(bool, needed);
        QFETCH(qint64, retrySeconds);
        QFETCH(qint64, expected);
        m_gateway->setOverride(kDetail,
                               Override::success(detailDados("T", needed, retrySeconds, present)));
        // One gateway second lasts 1 s here, so the timer's own interval tells the wait.
        auto c = loaded(kMovieId, CatalogDetailTimings{1000ms});
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loaded);
        QCOMPARE(c->payload()->detail.onDemand.has_value(), present);
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QCOMPARE(c->refreshWaitSeconds().value_or(-1), expected);
        QCOMPARE(c->refreshWaiting(), expected >= 0);
        if (expected >= 0) {
            const auto remaining = c->refreshWaitRemaining().value_or(-1ms);
            // A coarse timer may end a few per cent late.
            const std::chrono::milliseconds wait = std::chrono::seconds(expected);
            QVERIFY2(remaining > wait - 1s && remaining <= wait * 110 / 100,
                     qPrintable(QString::number(remaining.count())));
        }
    }

    // The QML form takes the model inside a variant and ignores anything else.
    void scheduleFromQmlValue() {
        OnDemandEnrichmentModel onDemand;
        onDemand.needed = true;
        onDemand.retrySeconds = 9;
        CatalogDetailController c(slow());
        c.scheduleOnDemandRefreshValue(QVariant::fromValue(nullptr));
        c.scheduleOnDemandRefreshValue(QVariant());
        c.scheduleOnDemandRefreshValue(QVariant(9));
        QVERIFY(!c.refreshWaiting());
        c.scheduleOnDemandRefreshValue(QVariant::fromValue(onDemand));
        QCOMPARE(c.refreshWaitSeconds().value_or(-1), 9);
    }

    void secondScheduleKeepsFirstWait() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("T", true, 8)));
        auto c = loaded(kMovieId, CatalogDetailTimings{1000ms});
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QCOMPARE(c->refreshWaitSeconds().value_or(-1), 8);
        OnDemandEnrichmentModel later;
        later.needed = true;
        later.retrySeconds = 20;
        c->scheduleOnDemandRefresh(later);
        QCOMPARE(c->refreshWaitSeconds().value_or(-1), 8);
        later.retrySeconds = 1;
        c->scheduleOnDemandRefresh(later);
        QCOMPARE(c->refreshWaitSeconds().value_or(-1), 8);
        QCOMPARE(c->refreshAttempts(), 0);
    }

    // With the gateway never done, three refreshes run for one load, and three more after
    // a retry; each shows refreshing while it runs.
    void refreshesAreBoundedPerLoad() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("T", true, 1)));
        CatalogDetailController c(quick());
        actLikeThePage(&c);
        int refreshingSeen = 0;
        connect(&c, &CatalogDetailController::changed, &c,
                [&] { refreshingSeen += c.refreshing() ? 1 : 0; });
        c.loadInitial(m_token, kMovieId);
        QVERIFY(settles([&] {
            return c.refreshAttempts() == 3 && !c.refreshing() && !c.loading() &&
                   !c.refreshWaiting() && detailCalls(kMovieId) == 4;
        }));
        QCOMPARE(detailCalls(kMovieId), 4);
        QVERIFY(refreshingSeen >= 3);
        // The bound holds however often the page builds.
        c.scheduleOnDemandRefresh(c.payload()->detail.onDemand);
        QVERIFY(!c.refreshWaiting());

        c.retry();
        QCOMPARE(c.refreshAttempts(), 0);
        QVERIFY(settles([&] {
            return c.refreshAttempts() == 3 && !c.refreshing() && !c.loading() &&
                   !c.refreshWaiting() && detailCalls(kMovieId) == 8;
        }));
        QCOMPARE(detailCalls(kMovieId), 8);
        QCOMPARE(c.phase(), CatalogDetailController::Phase::Loaded);
    }

    // A refresh that completes the title stops the refreshing; its failure is silent.
    void refreshShowsCompletedDetailAndFailsSilently() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("Incompleto", true, 1)));
        auto c = loaded(kMovieId, quick());
        m_gateway->setOverride(kDetail, Override::body(500, "{}"));
        actLikeThePage(c.get());
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(settles([&] { return c->refreshAttempts() == 3 && !c->refreshing(); }));
        QVERIFY(!c->failed());
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loaded);
        QCOMPARE(shownTitle(*c), QStringLiteral("Incompleto"));

        m_gateway->clearOverride(kDetail);
        c->retry();
        // The finished answer asks for no further refresh.
        QVERIFY(settles([&] {
            return !c->loading() && !c->refreshing() && !c->refreshWaiting() &&
                   !c->payload()->similar.isEmpty();
        }));
        QVERIFY(c->payload()->detail.onDemand);
        QVERIFY(!c->payload()->detail.onDemand->needed);
        QVERIFY(shownTitle(*c) != QStringLiteral("Incompleto"));
    }

    void disposeWhileWaitingSendsNothing() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("T", true, 1)));
        auto c = loaded(kMovieId, quick());
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(c->refreshWaiting());
        QSignalSpy spy(c.get(), &CatalogDetailController::changed);
        c->dispose();
        QVERIFY(!c->refreshWaiting());
        // Nothing starts the wait again once the page is gone.
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(!c->refreshWaiting());

        // A second title waits longer than the first would have; once its refresh is
        // asked for, the first one's wait has long passed.
        m_gateway->setOverride(kDetail, Override::success(detailDados("T", true, 8)));
        auto other = loaded(kOtherMovieId, quick());
        other->scheduleOnDemandRefresh(other->payload()->detail.onDemand);
        QVERIFY(settles([&] { return detailCalls(kOtherMovieId) == 2; }));
        QCOMPARE(detailCalls(kMovieId), 1);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(c->refreshAttempts(), 0);
    }

    void disposeDuringRefresh() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("Inicial", true, 1)));
        auto c = loaded(kMovieId, quick());
        const int similarBefore = m_gateway->count(kSimilar);
        m_gateway->setOverrideOnce(kDetail, heldDetail(QStringLiteral("Tarde"), false));
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(settles([&] { return m_gateway->heldCount() == 1; }));
        QVERIFY(c->refreshing());

        QSignalSpy spy(c.get(), &CatalogDetailController::changed);
        c->dispose();
        m_gateway->releaseHeld();
        letPendingAnswersLand();
        QCOMPARE(spy.size(), 0);
        QVERIFY(c->refreshing());  // left as it was
        QCOMPARE(shownTitle(*c), QStringLiteral("Inicial"));
        // The late detail is not taken, so no similar titles are asked for it.
        QCOMPARE(m_gateway->count(kSimilar), similarBefore + 1);  // the sentinel's
    }

    // A refresh still waiting for the gateway when a newer one has published must not
    // overwrite it; refreshing ends with the newest refresh.
    void slowRefreshOvertakenByNewer() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("Inicial", true, 1)));
        auto c = loaded(kMovieId, quick());
        m_gateway->clearOverride(kDetail);
        m_gateway->setOverrideOnce(kDetail, heldDetail(QStringLiteral("Velha"), true));

        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(settles([&] { return m_gateway->heldCount() == 1; }));
        QVERIFY(c->refreshing());
        QCOMPARE(c->refreshAttempts(), 1);

        // The page still shows a detail that needs completing: the next wait starts while
        // the first refresh runs, and this one gets the gateway's finished answer.
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(settles([&] { return c->refreshAttempts() == 2 && !c->refreshing(); }));
        QVERIFY(settles([&] { return !c->payload()->similar.isEmpty(); }));
        const QString finished = shownTitle(*c);
        QVERIFY(finished != QStringLiteral("Inicial"));
        QVERIFY(!c->payload()->detail.onDemand->needed);
        const int similarBefore = m_gateway->count(kSimilar);

        QSignalSpy spy(c.get(), &CatalogDetailController::changed);
        m_gateway->releaseHeld();
        letPendingAnswersLand();
        QCOMPARE(shownTitle(*c), finished);
        QVERIFY(!c->payload()->similar.isEmpty());
        QVERIFY(!c->refreshing());
        QCOMPARE(spy.size(), 0);
        QCOMPARE(m_gateway->count(kSimilar), similarBefore + 1);  // the sentinel's
        QCOMPARE(c->phase(), CatalogDetailController::Phase::Loaded);
    }

    // A retry started while a refresh runs is the newest load: the refresh's late answer
    // is dropped, and refreshing still ends with it.
    void retryOvertakesRunningRefresh() {
        m_gateway->setOverride(kDetail, Override::success(detailDados("Inicial", true, 1)));
        auto c = loaded(kMovieId, quick());
        m_gateway->setOverrideOnce(kDetail, heldDetail(QStringLiteral("Velha"), true));
        c->scheduleOnDemandRefresh(c->payload()->detail.onDemand);
        QVERIFY(settles([&] { return m_gateway->heldCount() == 1; }));

        m_gateway->setOverride(kDetail, Override::success(detailDados("Nova", false, 1)));
        c->retry();
        QVERIFY(settles([&] { return !c->loading(); }));
        QCOMPARE(shownTitle(*c), QStringLiteral("Nova"));
        QVERIFY(c->refreshing());

        m_gateway->releaseHeld();
        QVERIFY(settles([&] { return !c->refreshing(); }));
        QCOMPARE(shownTitle(*c), QStringLiteral("Nova"));
    }

    // The controller may go with its page while a load runs.
    void destroyedDuringLoad() {
        m_gateway->setOverride(kDetail, Override::heldBack());
        auto c = std::make_unique<CatalogDetailController>(quick());
        c->loadInitial(m_token, kMovieId);
        QVERIFY(settles([&] { return m_gateway->heldCount() == 1; }));
        c.reset();
        m_gateway->releaseHeld();
        m_gateway->clearOverride(kDetail);
        letPendingAnswersLand();
        QCOMPARE(m_gateway->count(kSimilar), 1);  // the sentinel's
    }
};

QTEST_GUILESS_MAIN(TestCatalogDetailController)
#include "tst_catalog_detail_controller.moc"
