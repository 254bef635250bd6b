// Shows a QML file with the app's module and image providers, for looking at widgets
// under a display: qml_harness <file.qml> [<screenshot.png> <delay ms>]
#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "service/desktop/cached_image_provider.h"

// Loads one QML file into an engine set up with the app's module and image providers, then either
// stays open for viewing or, given a path and a delay, saves a screenshot and quits.
Q_IMPORT_QML_PLUGIN(CorvanePlugin)

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qml_harness <file.qml> [<shot.png> <delay ms>]\n");
        return 2;
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    corvane::installImageProviders(engine);
    engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    // With fewer arguments no timer is set, and the window stays until it is closed.
    if (argc >= 4) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        const QString out = QString::fromLocal8Bit(argv[2]);
        // The delay counts from the end of loading; text that is not a number becomes 0. A root
        // that is not a window gives null here: no picture is written, but the program still
        // quits.
        QTimer::singleShot(QString::fromLocal8Bit(argv[3]).toInt(), &app, [window, out] {
            if (window) {
                window->grabWindow().save(out);
            }
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
