// The start benchmark's baseline: a bare Qt Quick window with one Text, on the same
// OpenGL scene graph as the app, with the same timing marks (debug category
// "corvane.timing", off unless QT_LOGGING_RULES turns it on). It links Qt only.
//   bench_bare_window

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <chrono>

Q_LOGGING_CATEGORY(lcTiming, "corvane.timing", QtInfoMsg)

namespace {

QElapsedTimer g_sinceMain;

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void mark(const char* name) {
    qCDebug(lcTiming).noquote() << QStringLiteral("[TIMING] %1 %2 ms mono_ns=%3")
                                       .arg(QLatin1String(name))
                                       .arg(g_sinceMain.nsecsElapsed() / 1e6, 0, 'f', 3)
                                       .arg(monotonicNs());
}

constexpr const char* kScene = R"(
import QtQuick
Window {
    width: 1280
    height: 720
    visible: true
    color: "#0E1016"
    title: "bare window"
    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 36
        text: "Entrar"
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    g_sinceMain.start();
    mark("main");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kScene));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        return 1;
    }
    int frames = 0;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&frames] {
            if (++frames == 1) {
                mark("first-frame");
            }
            qCDebug(lcTiming).noquote() << QStringLiteral("[TIMING] frame %1").arg(frames);
        },
        Qt::DirectConnection);
    return app.exec();
}
