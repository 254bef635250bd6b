#pragma once
// What the home grid benchmark and its bare baseline share: the development gateway on a
// thread of its own (as a remote gateway would be, its drawing of posters never takes the
// window's thread), the demo sign-in, the listing's poster URLs, a poster cache filled
// ahead, resident memory, and the one result line the comparison reads.
#include <malloc.h>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "bench_stats.h"
#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "run_task.h"
#include "service/desktop/local_image_cache_service.h"
#include "service/desktop/poster_timing.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/auth_service.h"
#include "service/gateway/catalog_service.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_starting_state.h"
#include "test_env.h"
#include "test_protection.h"

namespace corvane::bench {

// The gateway built, set up and served on its own thread.
class GatewayThread {
public:
    // titles: movies in the catalogue; withHomeData: the first profile has titles in
    // progress (the row shows) and trending answers; otherwise both answer empty.
    GatewayThread(int titles, bool withHomeData) {
        if (titles > 60) {
            qputenv("CORVANE_DEVGATEWAY_EXTRA_MOVIES", QByteArray::number(titles - 60));
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_thread.start();
        m_anchor = std::make_unique<QObject>();
        m_anchor->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_anchor.get(),
            [this, withHomeData] {
                m_gateway = new test::FakeGateway;
                if (!withHomeData) {
                    devgw::Json none = devgw::Json::object();
                    none["items"] = devgw::Json::array();
                    m_gateway->setOverride(QStringLiteral("player_tmdb_trending"),
                                           test::Override::success(none));
                    m_gateway->setOverride(QStringLiteral("player_continuar_assistindo"),
                                           test::Override::success(none));
                } else {
                    auto& store = m_gateway->gateway().state<devgw::AuthStore>();
                    devgw::seedDemoStartingState(m_gateway->gateway().state<devgw::DemoCatalog>(),
                                                 store.demoAccountId(),
                                                 m_gateway->demoProfileId(0));
                }
            },
            Qt::BlockingQueuedConnection);
        m_gateway->useAsGateway();
    }
    ~GatewayThread() {
        QMetaObject::invokeMethod(
            m_anchor.get(), [this] { delete m_gateway; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    GatewayThread(const GatewayThread&) = delete;
    GatewayThread& operator=(const GatewayThread&) = delete;

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_anchor;
    test::FakeGateway* m_gateway = nullptr;
};

// The session is kept under a key in memory: no keyring is asked on a bench machine.
inline void keepSessionInMemory() {
    SessaoService::instance().useStorage(
        SessionStorageService(std::make_shared<test::TestProtection>()));
}

inline AuthSessionModel signIn() {
    AuthService auth;
    AuthSessionModel session =
        test::runTask(auth.login(QStringLiteral("demo"), QStringLiteral("demo1234")));
    if (!session.profiles.isEmpty()) {
        session = test::runTask(auth.selectProfile(session.profiles.first()));
    }
    return session;
}

// The home screen's first listing: movies, best rated first, from offset.
inline QList<CatalogItemModel> listMovies(const QString& token, int offset) {
    const CatalogService service;
    return test::runTask(service.list(token, QStringLiteral("movie"), offset,
                                      QStringLiteral("rating_desc"), QString(), std::nullopt, false,
                                      false));
}

// The first `titles` movies, in listing order.
inline QList<CatalogItemModel> listTitles(const QString& token, int titles) {
    QList<CatalogItemModel> items;
    while (items.size() < titles) {
        const QList<CatalogItemModel> page = listMovies(token, int(items.size()));
        if (page.isEmpty()) {
            break;
        }
        items.append(page);
    }
    return items.mid(0, titles);
}

// The poster URLs of the first `titles` movies, in listing order.
inline QStringList posterUrls(const QString& token, int titles) {
    QStringList urls;
    for (const CatalogItemModel& item : listTitles(token, titles)) {
        if (item.posterUrl && !item.posterUrl->isEmpty()) {
            urls.append(*item.posterUrl);
        }
    }
    return urls;
}

// Every poster in the image cache beforehand, as the files a scrolled grid reads; returns
// their paths in the same order.
inline QStringList fillPosterCache(const QStringList& urls) {
    QStringList paths;
    for (const QString& url : urls) {
        const std::optional<QString> path = test::runTask(
            LocalImageCacheService::instance().getImage(url, QStringLiteral("posters")));
        paths.append(path.value_or(QString()));
    }
    return paths;
}

// The grid's cell and card at the window's width, as the home grid lays them out: 24 px
// side padding, tiles of at most 190 px 18 px apart, width to height 0.68.
struct GridGeometry {
    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    explicit GridGeometry(double width) {
        const double inner = std::max(0.0, width - 48);
        columns = std::max(1, int(std::ceil(inner / 208)));
        tileWidth = (inner - (columns - 1) * 18) / columns;
        tileHeight = tileWidth / 0.68;
        cellWidth = (inner + 18) / columns - 0.001;
        cellHeight = tileHeight + 18;
    }
};

// CPU time of the whole process (every thread: the window's, the renderer's and the
// software rasteriser's), in ms. Per frame drawn it is the frame's cost, which a loaded
// machine changes far less than the frame rate.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The C allocator's own figures, in KiB: what is allocated and not freed (arenas and
// mapped blocks), and what its arenas hold free. Resident memory is both plus what the
// renderer and the libraries map themselves.
struct HeapFigures {
    qint64 inUseKb = 0;
    qint64 freeKb = 0;
};
inline HeapFigures heapFigures() {
    const struct mallinfo2 info = mallinfo2();
    return {qint64((info.uordblks + info.hblkhd) / 1024), qint64(info.fordblks / 1024)};
}

// "result: key=value ..." is the line the comparison reads.
inline void printResult(const QStringList& pairs) {
    std::printf("result: %s\n", qPrintable(pairs.join(QLatin1Char(' '))));
    std::fflush(stdout);
}

}  // namespace corvane::bench
