#pragma once
// The whole app on a real X display against the development gateway, as scripts/run starts
// them: the gateway (with its fake receivers) runs as its own process on free loopback
// ports, the app runs in this process through runPlayerApp, and a road drives it by
// objectName with real mouse and key events, waiting on what the screen shows.

#include <QByteArray>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "utils/json_read.h"

namespace corvane::e2e {

// A step that did not happen; the road stops with its message.
struct RoadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The development gateway process, started before the app so its address can be handed
// to the app's settings.
class GatewayProcess {
public:
    GatewayProcess() = default;
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    // Starts it on free ports with the media folder and the fake receivers; waits until it
    // answers. The app's settings (gateway URL, SSDP target) are set in the environment.
    void start(const QString& binary, const QString& media, const QString& logPath);
    void stop();
    quint16 port() const { return m_port; }
    // Everything it has written so far (both channels).
    QByteArray log() const;

private:
    int m_pid = -1;
    quint16 m_port = 0;
    QString m_logPath;
};

class Road {
public:
    Road(QQuickWindow* window, GatewayProcess& gateway, QString shotDir);

    QQuickWindow* window() const { return m_window; }
    GatewayProcess& gateway() { return m_gateway; }

    void step(const QString& name);
    // Runs the event loop until cond() holds; fails the road with what after the limit.
    void waitFor(const std::function<bool()>& cond, const QString& what,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));
    void require(bool cond, const QString& what);

    // Visible items by objectName under the window (in tree order); the first of them.
    QList<QQuickItem*> all(const QString& objectName) const;
    QList<QQuickItem*> allMatching(const std::function<bool(QQuickItem*)>& match) const;
    QQuickItem* find(const QString& objectName) const;
    QQuickItem* waitForItem(const QString& objectName,
                            std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The first visible item under root with that objectName whose property has that value.
    QQuickItem* findWith(const QString& objectName, const char* property,
                         const QVariant& value) const;

    void click(QQuickItem* item);
    void hover(QQuickItem* item);
    // One notch of the mouse wheel at the window's centre (negative: towards the user).
    void wheel(int angleDeltaY);
    // Whether the whole item lies inside the window.
    bool inView(QQuickItem* item) const;
    void typeInto(QQuickItem* field, const QString& text);
    void key(Qt::Key key);
    // A picture of the window as it is now, kept as <shotDir>/<name>.png.
    void shot(const QString& name);

    // A POST to one of the gateway's services as the app makes it; the answer's "dados".
    Json post(const QString& service, const QString& endpoint, Json payload,
              const QString& token = {});

private:
    QPointF centreOf(QQuickItem* item) const;

    QQuickWindow* m_window;
    GatewayProcess& m_gateway;
    QString m_shotDir;
    int m_shots = 0;
};

// Runs the app with road as its driver; the process exit code (0 when the road passed).
int runRoad(int argc, char** argv, const std::function<void(Road&)>& road);

}  // namespace corvane::e2e
