// The person page of a person with a long TMDB filmography, real QML offscreen against the
// in-process gateway: 300 TMDB credits and 40 catalogue credits. person_page_bench
//
// Figures:
//   first frame - from the release of the held answer to the first frame with the content
//   cards built - TMDB credit cards that exist when the page has opened, and once the
//                 filmography was paged to its end
//   memory      - resident memory before the page, when it has opened, and after paging the
//                 filmography to its end
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "screen_fixture.h"
#include "test_env.h"
#include "view/person/person_detail_view_state.h"
#include "view/person/person_page_launcher.h"
#include "view/shell/navigator.h"

using namespace corvane;
using namespace corvane::test;
using devgw::Json;

namespace {

// Measures what a very long filmography costs the person page: time to the first frame, cards
// created and resident memory. The gateway is told to hold its answer, the page is opened, and the
// clock starts only when that answer is released, so opening the page and sending the request are
// not counted. The list is then paged to its end, and cards and memory are taken again. The
// gateway shares the process, so its memory is part of each figure. Steps that depend on the page
// wait on conditions with a time limit.
constexpr int kTmdbCredits = 300;
constexpr int kLocalCredits = 40;

// Builds the answer from the loop index alone, so each run shows the same page. Credit 45, for
// example, is a tv title (45 % 3 is 0) with id 55, poster 1-5.jpg, year 2005 and rating 4.5.
// Posters repeat after 40 credits, so 300 cards share 40 image addresses.
Json personBody() {
    Json tmdb = Json::array();
    for (int i = 0; i < kTmdbCredits; ++i) {
        tmdb.push_back({{"tmdb_id", 10 + i},
                        {"media_type", i % 3 == 0 ? "tv" : "movie"},
                        {"title", "Filme numero " + std::to_string(i)},
                        {"poster_url", "/person_media/film/1-" + std::to_string(i % 40) + ".jpg"},
                        {"release_year", 1960 + i % 60},
                        {"rating", (i % 90) / 10.0},
                        {"role", "cast"},
                        {"character", "Papel " + std::to_string(i)}});
    }
    Json local = Json::array();
    for (int i = 0; i < kLocalCredits; ++i) {
        local.push_back({{"item",
                          {{"id", 1 + i},
                           {"content_type", "movie"},
                           {"title", "Titulo " + std::to_string(i)},
                           {"poster_url", "/images/poster/" + std::to_string(1 + i) + ".jpg"},
                           {"release_year", 2000 + i % 20},
                           {"tmdb_rating", 7.1}}},
                         {"role", "cast"},
                         {"character_name", "Papel"}});
    }
    return {{"person",
             {{"id", 1},
              {"tmdb_person_id", 100001},
              {"name", "Pessoa Longa"},
              {"biography", "Uma longa carreira."},
              {"known_for_department", "Acting"},
              {"profile_url", "/images/person/1.jpg"}}},
            {"credits", local},
            {"tmdb_credits", tmdb}};
}

// Reads the kernel's own figure from Linux's proc file system. A line such as "VmRSS:   123456 kB"
// loses its six-character label, is trimmed and cut at the space, giving 123456. Returns -1 where
// the file or the line is absent.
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

// Waits for a frame swapped after the call and returns false if none comes within 10 s. The
// handler is connected before the update is requested, so the swap cannot slip by in between.
bool nextFrame(QQuickWindow& window) {
    bool swapped = false;
    auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    const bool ok = waitUntil([&] { return swapped; }, std::chrono::seconds(10));
    // The handler writes to a local variable, so it must be gone before this function returns.
    QObject::disconnect(c);
    return ok;
}

// Walks the visual tree, not the QObject tree, and counts descendants only, never root itself.
// Cards that a view has not created, or has already destroyed, do not appear in it.
int countNamed(QQuickItem* root, const QString& name) {
    int n = 0;
    for (QQuickItem* child : root->childItems()) {
        n += (child->objectName() == name ? 1 : 0) + countNamed(child, name);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when the application object is built, so this has to come first. A
    // value already set in the environment is kept, which lets the page be watched on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<QQmlApplicationEngine> engine;
    startScreenTests(gateway, engine, "person_page_bench");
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
    // The interim page is drawn before the baseline is read, so window and scene start-up are not
    // charged to the person page. The answer's JSON is built after the baseline and does count in
    // the later figures.
    nextFrame(window);
    const long baseKb = residentKb();

    Override answer = Override::success(personBody());
    // Must be in place before the page is opened, or the request could be answered before the
    // clock starts.
    answer.held = true;
    gateway->setOverride(QStringLiteral("player_person_detalhe"), answer);
    AuthSessionModel session;
    session.accessToken = gateway->demoToken();
    openPersonPage(*nav, session, 100001, QStringLiteral("Pessoa Longa"), std::nullopt);
    QQuickItem* page = nav->currentItem();
    auto* state = page->property("viewState").value<PersonDetailViewState*>();
    // The request has to have reached the gateway before the release; otherwise there would be
    // nothing to let go, and the timing would begin too early.
    if (!waitUntil([&] { return gateway->heldCount() == 1; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "the person was not asked for\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    gateway->releaseHeld();
    // The content phase only says that the data is in; the frame swapped after it is what ends the
    // measurement.
    if (!waitUntil([&] { return state->phase() == QLatin1String("content"); },
                   std::chrono::seconds(30)) ||
        !nextFrame(window)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    const double firstFrameMs = timer.nsecsElapsed() / 1e6;
    // One more frame, outside the timing, before cards and memory are read.
    nextFrame(window);
    const int builtAtOpen = countNamed(page, QStringLiteral("tmdbCreditCard"));
    const int localAtOpen = countNamed(page, QStringLiteral("localCreditCard"));
    const long openKb = residentKb();

    auto* section =
        qobject_cast<QQuickItem*>(findByName(page, QStringLiteral("tmdbCreditsSection")));
    auto* list = section
                     ? qobject_cast<QQuickItem*>(findByName(section, QStringLiteral("creditsList")))
                     : nullptr;
    int pages = 0;
    timer.restart();
    if (list) {
        // Capped at 200 presses, so a list that never reaches its end cannot keep the bench
        // running. The break skips the increment, so pages equals the number of presses made.
        for (; pages < 200; ++pages) {
            // Read afresh in each round, because the content width can change while cards come and
            // go.
            const qreal max = list->property("contentWidth").toReal() - list->width();
            const qreal x = list->property("contentX").toReal();
            // Half a pixel of slack absorbs rounding in the scroll position.
            if (x >= max - 0.5) {
                break;
            }
            QMetaObject::invokeMethod(section, "page", Q_ARG(QVariant, 1));
            // The last page is usually a partial one. With a content width of 3000 and a view of
            // 1200, max is 1800: the first press aims at 1200, the second at 1800 instead of 2400.
            const qreal target = std::min(max, x + list->width());
            // Waits for the scroll animation to arrive before the next press. After 5 s the loop
            // goes on from wherever the list stands.
            waitUntil([&] { return list->property("contentX").toReal() >= target - 0.5; },
                      std::chrono::seconds(5));
            nextFrame(window);
        }
    }
    // Includes the animations and the frame after each press, so it is not pure card-building
    // time.
    const double pagingMs = timer.nsecsElapsed() / 1e6;
    const int builtAtEnd = countNamed(page, QStringLiteral("tmdbCreditCard"));
    const long endKb = residentKb();

    std::printf("person: %d TMDB credits, %d catalogue credits\n", kTmdbCredits, kLocalCredits);
    std::printf("first frame after the answer   %8.1f ms\n", firstFrameMs);
    std::printf("TMDB cards built at open       %8d (catalogue cards %d)\n", builtAtOpen,
                localAtOpen);
    std::printf("paged to the end in %d presses %8.1f ms (260 ms animation each)\n", pages,
                pagingMs);
    std::printf("TMDB cards alive at the end    %8d\n", builtAtEnd);
    std::printf("resident memory: before %ld KiB, page open %ld KiB, paged to the end %ld KiB\n",
                baseKb, openKb, endKb);
    // Setting a parent item gives the window no ownership of the host. It is deleted here while
    // the window, the session, the QML engine and the gateway still exist.
    delete host;
    return 0;
}
