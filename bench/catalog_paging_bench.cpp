// Paging cost of the catalogue listing: 2,000 movies loaded 48 at a time from the
// development gateway in-process. catalog_paging_bench [runs]
//
// Timings per page over the runs (the fastest for the requests, the median otherwise):
//   gateway  - the demo gateway rendering the page and the client reading it (live answers)
//   total    - one loadMore with the page pre-rendered (Override::success): the gateway only
//              sends stored JSON, so what grows here is the client's
//   client   - total minus a bare ApiService::post of the same stored answer: model building,
//              appending rows, page cache and poster bookkeeping
//   decode   - measured directly: envelope check and JSON parse of the page's bytes, then
//              the item models built from it
//   append   - measured directly: the page appended to the grid's row model, with room made
//              for the whole listing as the controller does once the user pages
//   grow     - the same append into a model left to grow by doubling, for comparison
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoroTask>

#include "controller/catalog_controller.h"
#include "fake_gateway.h"
#include "service/gateway/api_handler.h"
#include "service/gateway/api_service.h"
#include "service/gateway/catalog_service.h"
#include "store/demo_catalog.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const QString kList = QStringLiteral("player_catalog_listar");
constexpr int kTotal = 2000;

// Runs the loop only until the task ends: no polling sleep in the timings.
template <typename T>
void run(QCoro::Task<T> task) {
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
        }
        done = true;
        loop.quit();
    };
    runner();
    if (!done) {
        loop.exec();
    }
}

double elapsedUs(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1000.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The loop's dispatch adds noise of a millisecond to a request; the fastest run is the
// closest to the work itself.
double fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

CatalogTimings quiet() {
    CatalogTimings t;
    t.posterFirstDelay = 1h;
    t.posterInterval = 1h;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    FakeGateway gateway;
    gateway.useAsGateway();
    auto& catalog = gateway.gateway().state<devgw::DemoCatalog>();
    catalog.addExtraMovies(kTotal - devgw::DemoCatalog::kMovies);
    const QString token = gateway.demoToken();
    const int pages = (kTotal + CatalogService::kPageSize - 1) / CatalogService::kPageSize;

    // The stored answers, rendered once by the gateway.
    std::vector<devgw::Json> answers;
    for (int page = 0; page < pages; ++page) {
        const Json payload =
            CatalogService::listPayload("movie", page * CatalogService::kPageSize, "rating_desc",
                                        "", std::nullopt, false, false);
        Json dados;
        run([&]() -> QCoro::Task<void> {
            dados =
                co_await ApiService::forService(ApiService::kCatalog).post(kList, payload, token);
        }());
        answers.push_back(devgw::Json::parse(dados.dump()));
    }

    std::vector<std::vector<double>> live(pages), total(pages), bare(pages), decode(pages),
        append(pages), grow(pages);
    std::vector<QByteArray> bodies;
    for (const auto& dados : answers) {
        devgw::Json envelope = devgw::Json::object();
        envelope["status"] = "success";
        envelope["message"] = "";
        envelope["dados"] = dados;
        bodies.push_back(QByteArray::fromStdString(envelope.dump()));
    }
    for (int r = 0; r < runs; ++r) {
        {
            CatalogController c(quiet());
            QElapsedTimer t;
            t.start();
            run(c.loadInitial(token));
            live[0].push_back(elapsedUs(t));
            for (int page = 1; page < pages; ++page) {
                t.restart();
                run(c.loadMore(token));
                live[page].push_back(elapsedUs(t));
            }
            if (c.items().size() != kTotal || c.hasMore()) {
                std::fprintf(stderr, "live run ended with %lld items\n",
                             static_cast<long long>(c.items().size()));
                return 1;
            }
        }
        {
            CatalogController c(quiet());
            for (int page = 0; page < pages; ++page) {
                gateway.setOverrideOnce(kList, Override::success(answers[page]));
                QElapsedTimer t;
                t.start();
                run(page == 0 ? c.loadInitial(token) : c.loadMore(token));
                total[page].push_back(elapsedUs(t));

                // The same stored answer through the bare client: transport and envelope.
                gateway.setOverrideOnce(kList, Override::success(answers[page]));
                const Json payload =
                    CatalogService::listPayload("movie", page * CatalogService::kPageSize,
                                                "rating_desc", "", std::nullopt, false, false);
                t.restart();
                run([&]() -> QCoro::Task<void> {
                    co_await ApiService::forService(ApiService::kCatalog)
                        .post(kList, payload, token);
                }());
                bare[page].push_back(elapsedUs(t));
            }
            if (c.items().size() != kTotal) {
                std::fprintf(stderr, "stored run ended with %lld items\n",
                             static_cast<long long>(c.items().size()));
                return 1;
            }
        }
        {
            CatalogItemListModel rows;
            CatalogItemListModel growing;
            for (int page = 0; page < pages; ++page) {
                QElapsedTimer t;
                t.start();
                const Json dados = ApiHandler::validateGatewayResponse(bodies[page], kList, 200);
                const QList<CatalogItemModel> items = CatalogService::readItems(dados);
                decode[page].push_back(elapsedUs(t));
                t.restart();
                if (page == 1) {
                    rows.reserve(kTotal);
                }
                rows.append(items);
                append[page].push_back(elapsedUs(t));
                t.restart();
                growing.append(items);
                grow[page].push_back(elapsedUs(t));
            }
        }
    }

    std::printf(
        "page  rows   live_us  total_us  bare_us  client_us  decode_us  append_us  grow_us\n");
    std::vector<double> clientByPage;
    for (int page = 0; page < pages; ++page) {
        const double client = fastest(total[page]) - fastest(bare[page]);
        clientByPage.push_back(client);
        std::printf("%4d  %4d  %8.0f  %8.0f  %7.0f  %9.0f  %9.0f  %9.1f  %7.1f\n", page + 1,
                    std::min(kTotal, (page + 1) * CatalogService::kPageSize), fastest(live[page]),
                    fastest(total[page]), fastest(bare[page]), client, median(decode[page]),
                    median(append[page]), median(grow[page]));
    }
    // Page 1 also loads counts and categories; compare pages 2-6 with the last five.
    auto mean = [](const std::vector<double>& v, int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i) {
            sum += v[i];
        }
        return sum / (to - from);
    };
    std::vector<double> totals;
    for (const auto& t : total) {
        totals.push_back(fastest(t));
    }
    std::printf("client us/page: pages 2-6 %.0f, last 5 %.0f\n", mean(clientByPage, 1, 6),
                mean(clientByPage, pages - 5, pages));
    std::printf("total  us/page: pages 2-6 %.0f, last 5 %.0f\n", mean(totals, 1, 6),
                mean(totals, pages - 5, pages));
    std::vector<double> decodes, appends, grows;
    for (int page = 0; page < pages; ++page) {
        decodes.push_back(median(decode[page]));
        appends.push_back(median(append[page]));
        grows.push_back(median(grow[page]));
    }
    std::printf("decode us/page: pages 2-6 %.0f, last 5 %.0f\n", mean(decodes, 1, 6),
                mean(decodes, pages - 5, pages));
    std::printf("append us/page: pages 2-6 %.1f, last 5 %.1f, worst %.1f\n", mean(appends, 1, 6),
                mean(appends, pages - 5, pages),
                *std::max_element(appends.begin() + 1, appends.end()));
    std::printf("grow   us/page: pages 2-6 %.1f, last 5 %.1f, worst %.1f\n", mean(grows, 1, 6),
                mean(grows, pages - 5, pages), *std::max_element(grows.begin() + 1, grows.end()));
    return 0;
}
