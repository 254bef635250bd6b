// The title page of a long series, real QML offscreen against the in-process gateway: 20
// seasons of 25 episodes, each episode in 3 lists (1,500 sources). title_detail_page_bench
//
// Figures:
//   first frame - from the release of the held detail answer to the first frame the window
//                 draws with the loaded page (answer read, sources bound, hero, both rows)
//   toggle      - from an episode's watched change reaching the page to the next frame
//                 (sources merged, hero, season and episode cards rebuilt)
//   memory      - resident memory before the episode row is scrolled, once it was
//                 scrolled to its end, and after it went back and to its end again, with
//                 the cards the row still holds
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "test_env.h"
#include "utils/iso_date.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_series_widgets.h"
#include "view/title_detail/catalog_detail_view_state.h"

using namespace corvane;
using namespace corvane::test;
using devgw::Json;

namespace {

constexpr int kSeasons = 20;
constexpr int kEpisodes = 25;
constexpr int kLists = 3;

Json seriesBody() {
    Json sources = Json::array();
    Json seasons = Json::array();
    qint64 id = 1;
    for (int season = 1; season <= kSeasons; ++season) {
        seasons.push_back({{"season_number", season},
                           {"name", "Temporada " + std::to_string(season)},
                           {"episodes", Json::array()}});
    }
    for (int list = 0; list < kLists; ++list) {
        for (int season = 1; season <= kSeasons; ++season) {
            for (int episode = 1; episode <= kEpisodes; ++episode) {
                Json s = {{"id", id++},
                          {"item_id", 1},
                          {"raw_title", "Serie Longa S" + std::to_string(season) + "E" +
                                            std::to_string(episode)},
                          {"group_title", "Series | Lista " + std::to_string(list + 1)},
                          {"stream_url", "http://127.0.0.1:1/s.mp4"},
                          {"season_number", season},
                          {"episode_number", episode},
                          {"episode_title", "Capitulo " + std::to_string(episode)},
                          {"tmdb_rating", 7.5},
                          {"is_active", true}};
                if (season <= 2 && list == episode % kLists) {
                    s["is_watched"] = true;
                    s["progress_percent"] = 100;
                }
                sources.push_back(s);
            }
        }
    }
    return {{"item", {{"id", 1}, {"content_type", "series"}, {"title", "Serie Longa"}}},
            {"detail", {{"title", "Serie Longa"}, {"overview", "Uma serie longa."}}},
            {"sources", sources},
            {"seasons", seasons}};
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Also carries out the deletes given up meanwhile (the cards a row let go of): this program
// turns the loop by hand, which alone never reaches them as the app's own loop does.
bool nextFrame(QQuickWindow& window) {
    bool swapped = false;
    auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    const bool ok = waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return swapped;
        },
        std::chrono::seconds(10));
    QObject::disconnect(c);
    return ok;
}

QCoro::Task<void> open(QPointer<Navigator> nav, AuthSessionModel session, CatalogItemModel item) {
    (void)co_await openCatalogDetail(*nav, session, item);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<QQmlApplicationEngine> engine;
    startScreenTests(gateway, engine, "title_detail_page_bench");
    std::unique_ptr<TempUserDirs> dirs;
    startScreenCase(*gateway, dirs);

    QQuickWindow window;
    window.resize(1280, 800);
    auto* host = qobject_cast<QQuickItem*>(createComponent(
        *engine, QStringLiteral("NavigatorHost"),
        {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
         {QStringLiteral("initialProperties"),
          QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
    if (!host) {
        std::fprintf(stderr, "no navigator host\n");
        return 1;
    }
    host->setParentItem(window.contentItem());
    host->setSize(QSizeF(1280, 800));
    window.show();
    auto* nav = host->property("navigator").value<Navigator*>();
    const long baseKb = residentKb();

    Override answer = Override::success(seriesBody());
    answer.held = true;
    gateway->setOverride(QStringLiteral("player_catalog_detalhe"), answer);
    gateway->setOverride(QStringLiteral("player_watched_state_alternar"),
                         Override::success(Json::object()));
    AuthSessionModel session;
    session.accessToken = gateway->demoToken();
    CatalogItemModel item;
    item.id = 1;
    item.contentType = QStringLiteral("series");
    item.title = QStringLiteral("Serie Longa");
    (void)open(nav, session, item);
    QQuickItem* page = nav->currentItem();
    auto* state = page->property("viewState").value<CatalogDetailViewState*>();
    if (!waitUntil([&] { return gateway->heldCount() == 1; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the detail was not asked for\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    gateway->releaseHeld();
    if (!waitUntil([&] { return state->phase() == QLatin1String("loaded"); },
                   std::chrono::seconds(30)) ||
        !nextFrame(window)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    const double firstFrameMs = timer.nsecsElapsed() / 1e6;

    // The card's change as it reaches the page once the gateway said yes.
    const auto shown = state->episodeCards()
                           .value(3)
                           .toMap()[QStringLiteral("source")]
                           .value<CatalogSourceModel>();
    const CatalogSourceModel toggled = title_detail::episodeToggled(shown, true, isoNowText());
    timer.restart();
    state->replaceSourceProgress(toggled);
    nextFrame(window);
    const double toggleMs = timer.nsecsElapsed() / 1e6;

    auto* list = qobject_cast<QQuickItem*>(findByName(
        findByName(page, QStringLiteral("episodeCarousel")), QStringLiteral("sectionList")));
    const long unscrolledKb = residentKb();
    // One visible width a frame to the row's end, or back to its start.
    auto scrollRow = [&](bool toEnd) {
        for (int step = 0; list && step < 400; ++step) {
            const qreal max = list->property("contentWidth").toReal() - list->width();
            const qreal x = list->property("contentX").toReal();
            if (toEnd ? x >= max - 0.5 : x <= 0.5) {
                break;
            }
            list->setProperty("contentX", toEnd ? std::min(max, x + list->width())
                                                : std::max(0.0, x - list->width()));
            nextFrame(window);
        }
    };
    scrollRow(true);
    const long firstEndKb = residentKb();
    // Back and to the end again: what the row holds does not follow the cards scrolled past.
    scrollRow(false);
    scrollRow(true);
    const long endKb = residentKb();
    const auto* cards = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;

    std::printf("series: %d seasons x %d episodes in %d lists (%d sources), %lld episode cards\n",
                kSeasons, kEpisodes, kLists, kSeasons * kEpisodes * kLists,
                static_cast<long long>(state->episodeCards().size()));
    std::printf("first frame after the answer  %8.1f ms\n", firstFrameMs);
    std::printf("rebuild after episode toggle  %8.1f ms\n", toggleMs);
    std::printf(
        "resident memory: before page %ld KiB, before the row's scroll %ld KiB, row scrolled to "
        "its end %ld KiB, and again after going back %ld KiB (%lld cards held)\n",
        baseKb, unscrolledKb, firstEndKb, endKb,
        static_cast<long long>(cards ? cards->childItems().size() : -1));
    delete host;
    return 0;
}
