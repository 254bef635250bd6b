/*
 * Runs the whole app against a gateway started as a child process and drives its window with
 * synthetic input. runRoad starts the gateway first, because start() puts the ports it reads from
 * the gateway's log into the environment the app then runs in. Once the app hands over its window,
 * a timer callback builds a Road and runs the test inside the app's event loop. A step that fails
 * takes a picture and throws; the callback catches that, prints the end of the gateway's log and
 * settles the exit code.
 */
#include "e2e_road.h"
#include "qml_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <vector>

#include "player_app.h"
#include "test_env.h"

namespace corvane::e2e {

namespace {

// The first number the pattern captures in the gateway's log, or 0.
quint16 portIn(const QByteArray& log, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(log));
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

// Walks depth first, a parent before its children, which gives the lookups their tree order. An
// item scrolled out of the window still counts as visible and is collected; below a hidden item
// nothing is.
void collectVisible(QQuickItem* item, const std::function<bool(QQuickItem*)>& match,
                    QList<QQuickItem*>& out) {
    if (!item || !item->isVisible()) {
        return;
    }
    if (match(item)) {
        out.append(item);
    }
    for (QQuickItem* child : item->childItems()) {
        collectVisible(child, match, out);
    }
}

}  // namespace

GatewayProcess::~GatewayProcess() {
    stop();
}

// Forks, runs the gateway in the child and learns its ports by polling the log file the child
// writes to. When it throws while the child still runs, m_pid stays set, so the destructor ends
// the process.
void GatewayProcess::start(const QString& binary, const QString& media, const QString& logPath) {
    m_logPath = logPath;
    // Made before the fork and kept alive past it, because the argument list holds only pointers
    // into these arrays.
    const QByteArray bin = binary.toLocal8Bit();
    const QByteArray mediaText = media.toLocal8Bit();
    const QByteArray logText = logPath.toLocal8Bit();
    // Every port free (0); the gateway prints the ones it got before its ready line.
    ::setenv("CORVANE_DEVGATEWAY_LIST_PORT", "0", 1);

    m_pid = ::fork();
    // The child never leaves this block: execv replaces its program, or _exit(127) ends it without
    // running the destructors and exit handlers copied from the parent.
    if (m_pid == 0) {
        // The gateway goes with this process, also when a road crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int fd = ::open(logText.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<const char*> args = {bin.constData(),
                                         "--port",
                                         "0",
                                         "--media",
                                         mediaText.constData(),
                                         "--cast-fakes",
                                         "--cast-ssdp-port",
                                         "0",
                                         "--cast-chromecast-port",
                                         "0",
                                         nullptr};
        ::execv(bin.constData(), const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    if (m_pid < 0) {
        throw RoadFailure("the gateway could not be started");
    }
    static const QRegularExpression ready(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    static const QRegularExpression ssdp(QStringLiteral("SSDP on 127\\.0\\.0\\.1:(\\d+)"));
    static const QRegularExpression chromecasts(QStringLiteral("Chromecasts on port (\\d+)"));
    QDeadlineTimer deadline(std::chrono::seconds(30));
    // A log that is absent or still empty gives port 0, so the loop tries again every 50 ms until
    // the ready line, the child's end or the 30 s limit.
    while ((m_port = portIn(log(), ready)) == 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has already reaped the child; with the old number kept, stop() could signal
            // another process that got it since.
            m_pid = -1;
            throw RoadFailure("the gateway ended at its start:\n" + log().toStdString());
        }
        if (deadline.hasExpired()) {
            throw RoadFailure("the gateway does not answer");
        }
        QThread::msleep(50);
    }
    const QByteArray started = log();
    const quint16 ssdpPort = portIn(started, ssdp);
    const quint16 chromecastPort = portIn(started, chromecasts);
    // The road casts to both Chromecasts: both must be up, on that one port.
    if (ssdpPort == 0 || chromecastPort == 0 ||
        !started.contains("\"Chromecast Quarto\" at 127.0.0.4:" +
                          QByteArray::number(chromecastPort))) {
        throw RoadFailure("the gateway's fake receivers did not all start:\n" +
                          started.toStdString());
    }
    ::setenv("CORVANE_GATEWAY_URL",
             QByteArray("http://127.0.0.1:" + QByteArray::number(m_port)).constData(), 1);
    ::setenv("CORVANE_CAST_SSDP_TARGET",
             QByteArray("127.0.0.1:" + QByteArray::number(ssdpPort)).constData(), 1);
    ::setenv("CORVANE_CHROMECAST_PORT", QByteArray::number(chromecastPort).constData(), 1);
}

void GatewayProcess::stop() {
    // A second call does nothing, as when the destructor follows runRoad's own stop(). The guard
    // also keeps -1 away from kill, which would take it as every process it may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

QByteArray GatewayProcess::log() const {
    QFile file(m_logPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Road::Road(QQuickWindow* window, GatewayProcess& gateway, QString shotDir)
    : m_window(window), m_gateway(gateway), m_shotDir(std::move(shotDir)) {
    QDir().mkpath(m_shotDir);
}

void Road::step(const QString& name) {
    std::fprintf(stderr, "[road] %s\n", qPrintable(name));
}

// cond is called repeatedly, so it has to stand that; what ends up in the message, as in "waited
// 60000 ms for loginField". The picture comes before the throw, while the window still shows the
// state that failed.
void Road::waitFor(const std::function<bool()>& cond, const QString& what,
                   std::chrono::milliseconds limit) {
    if (!corvane::test::waitUntil(cond, limit)) {
        shot(QStringLiteral("failed"));
        throw RoadFailure("waited " + std::to_string(limit.count()) + " ms for " +
                          what.toStdString());
    }
}

void Road::require(bool cond, const QString& what) {
    if (!cond) {
        shot(QStringLiteral("failed"));
        throw RoadFailure(what.toStdString());
    }
}

QList<QQuickItem*> Road::all(const QString& objectName) const {
    return allMatching([&](QQuickItem* item) { return item->objectName() == objectName; });
}

// The pointers are borrowed from the scene, and QML may destroy the items once events run again:
// look them up anew after a wait that can change the page.
QList<QQuickItem*> Road::allMatching(const std::function<bool(QQuickItem*)>& match) const {
    QList<QQuickItem*> found;
    collectVisible(m_window->contentItem(), match, found);
    return found;
}

QQuickItem* Road::find(const QString& objectName) const {
    const QList<QQuickItem*> found = all(objectName);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QQuickItem* Road::waitForItem(const QString& objectName, std::chrono::milliseconds limit) {
    waitFor([&] { return find(objectName) != nullptr; }, objectName, limit);
    return find(objectName);
}

QQuickItem* Road::findWith(const QString& objectName, const char* property,
                           const QVariant& value) const {
    for (QQuickItem* item : all(objectName)) {
        if (item->property(property) == value) {
            return item;
        }
    }
    return nullptr;
}

QPointF Road::centreOf(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void Road::click(QQuickItem* item) {
    require(item != nullptr, QStringLiteral("an item to click"));
    require(corvane::test::staysPut(m_window, item),
            QStringLiteral("the item to click standing still"));
    // Read only after staysPut, so the point belongs to the item's resting place. The press goes
    // to the window at that point, so an item lying on top would get it instead.
    const QPoint at = centreOf(item).toPoint();
    QTest::mouseMove(m_window, at);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at);
}

void Road::hover(QQuickItem* item) {
    require(item != nullptr, QStringLiteral("an item to hover"));
    QTest::mouseMove(m_window, centreOf(item).toPoint());
}

// 120 units are one notch, so -120 scrolls one notch down. The event is delivered before the call
// returns, but a page that animates its scrolling moves only later.
void Road::wheel(int angleDeltaY) {
    const QPointF at(m_window->width() / 2.0, m_window->height() / 2.0);
    QTest::mouseMove(m_window, at.toPoint());
    QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window, &event);
}

bool Road::inView(QQuickItem* item) const {
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The whole rectangle has to fit: in a 1280x720 window an item from y 600 to 800 is not in
    // view.
    return rect.width() > 0 && QRectF(0, 0, m_window->width(), m_window->height()).contains(rect);
}

void Road::typeInto(QQuickItem* field, const QString& text) {
    click(field);
    // Keys go to the window, which hands them to the focused item; typed too early, they would
    // miss the field.
    waitFor([&] { return field->hasActiveFocus(); }, field->objectName() + " focused");
    for (const QChar ch : text) {
        // toLatin1 gives 0 for a character outside Latin-1, so text has to stay within it.
        QTest::keyClick(m_window, ch.toLatin1());
    }
}

void Road::key(Qt::Key k) {
    QTest::keyClick(m_window, k);
}

void Road::shot(const QString& name) {
    // The counter keeps the pictures in the order taken and equal names apart: a first shot named
    // login becomes 01-login.png.
    const QString path = QStringLiteral("%1/%2-%3.png")
                             .arg(m_shotDir)
                             .arg(++m_shots, 2, 10, QLatin1Char('0'))
                             .arg(name);
    m_window->grabWindow().save(path);
}

Json Road::post(const QString& service, const QString& endpoint, Json payload,
                const QString& token) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/corvane/api/%2.php")
                                     .arg(m_gateway.port())
                                     .arg(service)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty()) {
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    }
    Json body = Json::object();
    body["endpoint"] = endpoint.toStdString();
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        body[it.key()] = it.value();
    }
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
    // A failed reply counts as finished too. An empty or non-JSON body then parses to a discarded
    // value instead of throwing, and the check for "dados" below fails the road.
    waitFor([&] { return reply->isFinished(); }, endpoint + " answered");
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    require(answer.is_object() && answer.contains("dados"), endpoint + " answered without data");
    return answer["dados"];
}

int runRoad(int argc, char** argv, const std::function<void(Road&)>& road) {
    const QString media = qEnvironmentVariable("CORVANE_TEST_MEDIA");
    if (!QFile::exists(media + QStringLiteral("/movie.mp4"))) {
        std::fprintf(stderr, "the media fixture has not run (CORVANE_TEST_MEDIA)\n");
        return 2;
    }
    // Declared before the gateway and so destroyed after it: the process writing its log under
    // this path has ended by then.
    corvane::test::TempUserDirs userDirs;
    const QString shotDir = QDir::currentPath() + QStringLiteral("/e2e-shots/") +
                            QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QDir(shotDir).removeRecursively();
    GatewayProcess gateway;
    try {
        gateway.start(QStringLiteral(CORVANE_DEVGATEWAY_BINARY), media,
                      userDirs.path() + QStringLiteral("/gateway.log"));
    } catch (const RoadFailure& failure) {
        std::fprintf(stderr, "FAIL: %s\n", failure.what());
        return 1;
    }
    // The app's own display and no desktop bus (the session stays in memory).
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    // Starts as a failure, so an app that ends before the road has run through does not pass.
    int result = 1;
    StartOptions options;
    options.started = [&](QQuickWindow* window) {
        // The zero timer lets started return first; the road then runs from the event loop. What
        // is captured by reference lives in runRoad's frame, which outlasts the app's run.
        // Exceptions have to be caught in here, since Qt does not carry them through its event
        // loop.
        QTimer::singleShot(0, window, [&, window] {
            Road driver(window, gateway, shotDir);
            try {
                road(driver);
                std::fprintf(stderr, "PASS: the road ended\n");
                result = 0;
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "FAIL: %s\n--- gateway log ---\n%s\n", failure.what(),
                             gateway.log().right(6000).constData());
            }
            QCoreApplication::exit(result);
        });
    };
    const int code = runPlayerApp(argc, argv, options);
    gateway.stop();
    // The app's own exit code counts only after a road that passed: result 0 with code 3 gives 3,
    // while result 1 gives 1 whatever the code.
    return result == 0 ? code : result;
}

}  // namespace corvane::e2e
