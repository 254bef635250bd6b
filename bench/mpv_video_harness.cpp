// Manual check under a display: shows MpvVideoItem playing a stream in a window.
//   bench_mpv_video_harness MEDIA_DIR [SHOT.png]   serves MEDIA_DIR on loopback, plays movie.mp4
//   bench_mpv_video_harness --url URL [SHOT.png]
// With SHOT.png, the window is grabbed to it 2 s after the first video frame, and the program
// exits 3 s later.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "fake_gateway.h"
#include "platform/mpv/mpv_engine.h"
#include "platform/mpv/mpv_video_item.h"

using namespace corvane;

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s MEDIA_DIR|--url URL [SHOT.png]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<test::FakeGateway> gateway;
    QString url;
    int next = 2;
    if (args[1] == QLatin1String("--url") && args.size() > 2) {
        url = args[2];
        next = 3;
    } else {
        gateway = std::make_unique<test::FakeGateway>();
        gateway->gateway().setMediaRoot(args[1]);
        url = gateway->baseUrl() + QStringLiteral("/media/movie.mp4");
    }
    const QString shot = args.size() > next ? args[next] : QString();

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(960, 540);
    auto* enginePtr = new MpvEngine({{QStringLiteral("ao"), QStringLiteral("null")}});
    MpvEngine& engine = *enginePtr;
    auto* video = new MpvVideoItem(window.contentItem());
    video->setSize(window.size());
    QObject::connect(&window, &QWindow::widthChanged, video,
                     [&] { video->setSize(window.size()); });
    QObject::connect(&window, &QWindow::heightChanged, video,
                     [&] { video->setSize(window.size()); });
    video->setEngine(&engine);

    QElapsedTimer clock;
    clock.start();
    QObject::connect(&engine, &MpvEngine::errorOccurred, &app, [&](const QString& text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
        app.exit(1);
    });
    QObject::connect(video, &MpvVideoItem::readyChanged, &app, [&] {
        std::printf("render context ready after %lld ms, renderer %s\n",
                    static_cast<long long>(clock.elapsed()), qPrintable(engine.rendererName()));
    });
    QObject::connect(video, &MpvVideoItem::firstFrameRendered, &app, [&] {
        std::printf("first video frame after %lld ms\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        if (!shot.isEmpty()) {
            QTimer::singleShot(2000, &app, [&] {
                window.grabWindow().save(shot);
                std::printf("position %.2f s, saved %s\n", engine.position(), qPrintable(shot));
                std::fflush(stdout);
                // Stays up a little longer for a screenshot of the whole display.
                QTimer::singleShot(3000, &app, &QGuiApplication::quit);
            });
        }
    });
    engine.open(url);
    window.show();
    // HARNESS_DROP_ENGINE_MS: deletes the engine while its video is on screen; the renderer
    // keeps the core alive until it frees its render context.
    if (const int drop = qEnvironmentVariableIntValue("HARNESS_DROP_ENGINE_MS"); drop > 0) {
        QTimer::singleShot(drop, &app, [&] {
            delete enginePtr;
            std::printf("engine deleted, item engine %s\n", video->engine() ? "kept" : "cleared");
            std::fflush(stdout);
            QTimer::singleShot(1000, &app, &QGuiApplication::quit);
        });
    } else {
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [enginePtr] { delete enginePtr; });
    }
    return app.exec();
}
