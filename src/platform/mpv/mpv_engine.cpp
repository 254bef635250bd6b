/*
 * Drives a libmpv core from Qt: commands and property writes go out asynchronously, and answers
 * and state changes come back as events. The wakeup callback queues drainEvents() on the engine's
 * thread, which passes each event to handleEvent(). Replies are matched by id to callbacks in
 * m_replies, which report a failed load or resume a waiting coroutine; observed properties update
 * cached fields and emit signals. open() checks the URL, then sends the load or holds it in
 * m_pendingLoad while an attached video item is not ready. m_handle stays null when the core could
 * not start, and commands then return false.
 */
#include "platform/mpv/mpv_engine.h"

#include <mpv/client.h>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <clocale>
#include <cmath>

#include "platform/mpv/mpv_video_item.h"
#include "utils/log.h"
#include "utils/redact.h"

Q_LOGGING_CATEGORY(lcPlayerTiming, "corvane.player.timing", QtInfoMsg)

namespace corvane {

// Logs the milliseconds since the last "play" mark, or since the first mark if there was none:
// 12345678 ns prints as 12.3. The clock is static, so all engines share one timeline. The category
// starts at info level, so nothing is measured until debug output is switched on for it.
void markPlayerTiming(const char* what) {
    if (!lcPlayerTiming().isDebugEnabled()) {
        return;
    }
    static QElapsedTimer clock;
    if (!clock.isValid() || qstrcmp(what, "play") == 0) {
        clock.start();
    }
    qCDebug(lcPlayerTiming).noquote()
        << QStringLiteral("[CORVANE Player] timing %1 %2")
               .arg(QString::fromLatin1(what))
               .arg(static_cast<double>(clock.nsecsElapsed()) / 1e6, 0, 'f', 1);
}

namespace {

// Observed properties; the index is the reply id libmpv hands back with each change.
struct Observed {
    const char* name;
    mpv_format format;
};
// handleProperty() finds its branch by name, so the order here is free, but a new entry needs a
// branch there. The format must be the one that branch reads: a flag read as a double, or the
// reverse, would count as false or 0.
constexpr Observed kObserved[] = {
    {"pause", MPV_FORMAT_FLAG},
    {"core-idle", MPV_FORMAT_FLAG},
    {"paused-for-cache", MPV_FORMAT_FLAG},
    {"seeking", MPV_FORMAT_FLAG},
    {"idle-active", MPV_FORMAT_FLAG},
    {"eof-reached", MPV_FORMAT_FLAG},
    {"time-pos", MPV_FORMAT_DOUBLE},
    {"duration", MPV_FORMAT_DOUBLE},
    {"volume", MPV_FORMAT_DOUBLE},
    {"mute", MPV_FORMAT_FLAG},
    {"speed", MPV_FORMAT_DOUBLE},
};
// Command replies use ids above every observed property's.
constexpr quint64 kFirstReplyId = 1000;

// Schemes are stored in lower case and compared after lowering. "file" is absent, so local files
// are refused.
const QSet<QString>& allowedSchemes() {
    static const QSet<QString> schemes{
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtmp"),
        QStringLiteral("rtmps"), QStringLiteral("rtsp"),  QStringLiteral("rtp"),
        QStringLiteral("udp"),   QStringLiteral("srt"),   QStringLiteral("mms")};
    return schemes;
}

// Text for the user, chosen by libmpv error code. It serves both a refused loadfile command and a
// file that ended in an error; codes without their own text show libmpv's description.
QString endFileText(int error) {
    switch (error) {
        case MPV_ERROR_LOADING_FAILED:
            return QStringLiteral(
                "Nao foi possivel carregar a midia. Verifique a conexao e o link.");
        case MPV_ERROR_UNKNOWN_FORMAT:
            return QStringLiteral("O conteudo recebido nao e uma midia reconhecida.");
        case MPV_ERROR_NOTHING_TO_PLAY:
            return QStringLiteral("A midia nao tem audio nem video para reproduzir.");
        case MPV_ERROR_UNSUPPORTED:
            return QStringLiteral("Formato de midia nao suportado.");
        case MPV_ERROR_AO_INIT_FAILED:
            return QStringLiteral("Nao foi possivel iniciar a saida de audio.");
        case MPV_ERROR_VO_INIT_FAILED:
            return QStringLiteral("Nao foi possivel iniciar a saida de video.");
        default:
            return QStringLiteral("Falha na reproducao (%1).")
                .arg(QString::fromUtf8(mpv_error_string(error)));
    }
}

}  // namespace

// Suspends a coroutine until the reply with this id arrives. handleEvent() then runs the stored
// callback, which saves the error code and resumes the coroutine, and that code becomes the result
// of co_await. The awaiter lives in the suspended coroutine's frame, so the captured pointer is
// still valid when the callback runs.
struct MpvEngine::ReplyAwaiter {
    MpvEngine* engine;
    quint64 id;
    int result = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        engine->m_replies.insert(id, [this, handle](int error) {
            result = error;
            handle.resume();
        });
    }
    int await_resume() const noexcept { return result; }
};

MpvOptions MpvEngine::playerCacheOptions() {
    return {{QStringLiteral("cache"), QStringLiteral("yes")},
            {QStringLiteral("cache-secs"), QStringLiteral("30")},
            {QStringLiteral("demuxer-max-bytes"), QStringLiteral("50MiB")}};
}

MpvOptions MpvEngine::playerSubtitleOptions() {
    // libmpv 0.35 has no border-style option: a back colour with some opacity is what turns
    // the outline into a box behind the text.
    return {{QStringLiteral("sub-visibility"), QStringLiteral("yes")},
            {QStringLiteral("sub-color"), QStringLiteral("#FFFFFFFF")},
            {QStringLiteral("sub-back-color"), QStringLiteral("#AA000000")},
            {QStringLiteral("sub-font-size"), QStringLiteral("32")},
            {QStringLiteral("sub-bold"), QStringLiteral("no")},
            {QStringLiteral("sub-spacing"), QStringLiteral("0")},
            {QStringLiteral("sub-align-x"), QStringLiteral("center")},
            {QStringLiteral("sub-align-y"), QStringLiteral("bottom")},
            {QStringLiteral("sub-justify"), QStringLiteral("center")},
            {QStringLiteral("sub-margin-x"), QStringLiteral("16")},
            {QStringLiteral("sub-margin-y"), QStringLiteral("24")}};
}

// Requires a listed scheme followed by "://" and a host. "HTTP" passes because the capture is
// lowered first; a leading blank fails at the anchor, and a URL that goes straight from "://" to a
// path fails for want of a host.
bool MpvEngine::isAllowedStreamUrl(const QString& url) {
    // The scheme must open the text: no blanks before it, no libmpv prefix protocols.
    static const QRegularExpression schemeRe(QStringLiteral(R"(^([A-Za-z][A-Za-z0-9+.\-]*)://)"));
    const auto match = schemeRe.match(url);
    if (!match.hasMatch() || !allowedSchemes().contains(match.captured(1).toLower())) {
        return false;
    }
    // The check parses the same transport form that open() hands to loadfile, so the text that is
    // judged is the text libmpv receives.
    const QUrl parsed(QString::fromLatin1(urlTransportForm(url)));
    return parsed.isValid() && !parsed.host().isEmpty();
}

QString MpvEngine::describeUrl(const QString& url) {
    return corvane::describeUrl(url);
}

// Runs in libmpv's required order: create, set options, initialize, then observe properties. On
// failure the object still exists, with m_errorText set and m_handle null, which is why the other
// methods test the handle before using it.
MpvEngine::MpvEngine(const MpvOptions& options, QObject* parent) : QObject(parent) {
    markPlayerTiming("engine.create");
    // libmpv refuses to start under a locale whose decimal point is not '.'.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* raw = mpv_create();
    if (!raw) {
        qCWarning(lcPlayer) << "[CORVANE Player] engine.error mpv_create failed";
        m_errorText = QStringLiteral("Nao foi possivel iniciar o reprodutor de video.");
        return;
    }
    // Later entries override earlier ones with the same name, so the subtitle defaults may replace
    // these and the caller's options have the last word. An option libmpv rejects is logged and
    // skipped; it does not stop the start.
    MpvOptions all{{QStringLiteral("config"), QStringLiteral("no")},
                   {QStringLiteral("load-scripts"), QStringLiteral("no")},
                   {QStringLiteral("ytdl"), QStringLiteral("no")},
                   {QStringLiteral("input-default-bindings"), QStringLiteral("no")},
                   {QStringLiteral("input-vo-keyboard"), QStringLiteral("no")},
                   {QStringLiteral("osc"), QStringLiteral("no")},
                   {QStringLiteral("terminal"), QStringLiteral("no")},
                   {QStringLiteral("idle"), QStringLiteral("yes")},
                   // The last frame stays up at the end, and the position with it.
                   {QStringLiteral("keep-open"), QStringLiteral("yes")},
                   {QStringLiteral("load-unsafe-playlists"), QStringLiteral("no")}};
    all += playerSubtitleOptions();
    all += options;
    for (const auto& [name, value] : all) {
        const int rc =
            mpv_set_option_string(raw, name.toUtf8().constData(), value.toUtf8().constData());
        if (rc < 0) {
            qCWarning(lcPlayer) << "[CORVANE Player] engine.option" << name << mpv_error_string(rc);
        }
        if (name == QLatin1String("vo")) {
            m_videoOutput = value;
        }
    }
    if (const int rc = mpv_initialize(raw); rc < 0) {
        qCWarning(lcPlayer) << "[CORVANE Player] engine.error mpv_initialize"
                            << mpv_error_string(rc);
        // No shared_ptr owns the handle yet, so it has to be destroyed by hand on this path.
        mpv_terminate_destroy(raw);
        m_errorText = QStringLiteral("Nao foi possivel iniciar o reprodutor de video.");
        return;
    }
    // The video item's renderer may hold the handle past this object: the render context
    // must be freed before the core goes.
    m_handle = std::shared_ptr<mpv_handle>(raw, [](mpv_handle* h) { mpv_terminate_destroy(h); });
    mpv_request_log_messages(raw, "warn");
    // libmpv also reports the current value of a property once observation starts, so the cached
    // fields fill in without a separate read.
    for (quint64 i = 0; i < std::size(kObserved); ++i) {
        mpv_observe_property(raw, i, kObserved[i].name, kObserved[i].format);
    }
    // libmpv may call this from any of its threads and forbids calls into its API from inside it,
    // so it only queues drainEvents() on the engine's own thread. The method is looked up by its
    // name as text: after a rename the code would still compile, but no event would be handled.
    mpv_set_wakeup_callback(
        raw,
        [](void* ctx) {
            QMetaObject::invokeMethod(static_cast<MpvEngine*>(ctx), "drainEvents",
                                      Qt::QueuedConnection);
        },
        this);
    markPlayerTiming("engine.initialized");
}

// The video item is told first, while the engine and its handle are still whole.
MpvEngine::~MpvEngine() {
    if (m_videoItem) {
        m_videoItem->engineDestroyed(this);
    }
    if (m_handle) {
        // After this returns libmpv calls no more into this object.
        mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
        // The renderer may still share the handle after this object is gone, and the core would go
        // on playing until the last share is dropped; stop ends playback now. Reply id 0 is free
        // for this, as ids from nextReplyId() start above kFirstReplyId.
        const char* stopArgs[] = {"stop", nullptr};
        mpv_command_async(m_handle.get(), 0, stopArgs);
        m_handle.reset();
    }
}

// Gives "libmpv/opengl" once the attached item can draw. Before that it names the chosen output:
// "libmpv/libmpv" after an item is attached, or "libmpv/auto" when no "vo" was set.
QString MpvEngine::rendererName() const {
    if (m_videoItem && m_videoReady) {
        return QStringLiteral("libmpv/opengl");
    }
    return QStringLiteral("libmpv/") +
           (m_videoOutput.isEmpty() ? QStringLiteral("auto") : m_videoOutput);
}

// A synchronous read: it waits for the core to answer, unlike the setters. An empty result can
// mean no engine, an unavailable property or a value that is really empty.
QString MpvEngine::propertyString(const QString& name) const {
    if (!m_handle) {
        return QString();
    }
    char* value = mpv_get_property_string(m_handle.get(), name.toUtf8().constData());
    if (!value) {
        return QString();
    }
    const QString text = QString::fromUtf8(value);
    // libmpv allocated the string, so it must be released with mpv_free() and not with free() or
    // delete.
    mpv_free(value);
    return text;
}

// True means only that the request was accepted. Failures after that point arrive through
// errorOccurred, from the command's reply or from the end-file event. While an item is attached
// but not ready, a second open() replaces the held load, so only the latest URL is sent.
bool MpvEngine::open(const QString& url, double startSeconds) {
    if (!isAllowedStreamUrl(url)) {
        fail(QStringLiteral("Link de midia nao suportado: apenas streams de rede (http, https, "
                            "rtmp, rtmps, rtsp, rtp, udp, srt, mms)."),
             QStringLiteral("refused ") + describeUrl(url));
        return false;
    }
    if (!m_handle) {
        fail(QStringLiteral("Nao foi possivel iniciar o reprodutor de video."),
             QStringLiteral("no engine"));
        return false;
    }
    m_currentUrl = url;
    m_errorText.clear();
    QStringList args{QStringLiteral("loadfile"), QString::fromLatin1(urlTransportForm(url)),
                     QStringLiteral("replace")};
    // 12.5 becomes "start=12.500". Zero, negative, NaN and infinite values add no start option.
    if (startSeconds > 0 && std::isfinite(startSeconds)) {
        args << QStringLiteral("start=") + QString::number(startSeconds, 'f', 3);
    }
    qCInfo(lcPlayer).noquote() << "[CORVANE Player] open" << describeUrl(url)
                               << (startSeconds > 0 ? QStringLiteral("start=%1").arg(startSeconds)
                                                    : QString());
    // Set before the load is sent or held, so buffering shows from the moment of the request; if
    // sendLoad() fails at once, it clears both again.
    m_loading = true;
    setBuffering(true);
    if (m_videoItem && !m_videoReady) {
        m_pendingLoad = args;  // sent once the item's render context exists
        return true;
    }
    sendLoad(args);
    return true;
}

// Returns libmpv's queueing result: when it is negative nothing was queued and no reply with this
// id will come. Callers must have checked m_handle.
int MpvEngine::queueCommand(const QStringList& args, quint64 id) {
    // Each argument travels as its own string: nothing in a URL can become a command.
    QList<QByteArray> bytes;
    for (const QString& a : args) {
        bytes << a.toUtf8();
    }
    // libmpv expects a null-terminated array of plain pointers. They point into the strings held
    // by bytes, which must therefore outlive the call; libmpv copies the arguments before
    // returning, so both lists can go afterwards.
    QList<const char*> argv;
    for (const QByteArray& b : bytes) {
        argv << b.constData();
    }
    argv << nullptr;
    return mpv_command_async(m_handle.get(), id, argv.data());
}

// A load can fail twice here: at once, when it cannot be queued, or later in its reply. A good
// reply needs no action, because it only says the command was taken. Loading then ends with
// playback-restart or end-file, and a stream that cannot be opened is reported by the latter.
void MpvEngine::sendLoad(const QStringList& args) {
    markPlayerTiming("load.sent");
    const quint64 id = nextReplyId();
    const int rc = queueCommand(args, id);
    if (rc < 0) {
        m_loading = false;
        setBuffering(false);
        fail(endFileText(rc),
             QStringLiteral("loadfile ") + QString::fromUtf8(mpv_error_string(rc)));
        return;
    }
    m_replies.insert(id, [this](int error) {
        if (error < 0) {
            m_loading = false;
            setBuffering(false);
            fail(endFileText(error),
                 QStringLiteral("loadfile ") + QString::fromUtf8(mpv_error_string(error)));
        }
    });
}

quint64 MpvEngine::nextReplyId() {
    // With the counter at 0 this gives 1001, then 1002, so no id repeats among pending replies.
    return kFirstReplyId + ++m_lastReplyId;
}

// Turns the queueing result and the later reply into one bool. Registering the callback after
// queueing loses nothing: replies are delivered only by drainEvents(), which the event loop runs
// on this thread after the coroutine has suspended.
QCoro::Task<bool> MpvEngine::awaitReply(quint64 id, int queued) {
    if (queued < 0) {
        qCWarning(lcPlayer) << "[CORVANE Player] command.error" << mpv_error_string(queued);
        co_return false;
    }
    const int error = co_await ReplyAwaiter{this, id};
    if (error < 0) {
        qCWarning(lcPlayer) << "[CORVANE Player] command.error" << mpv_error_string(error);
    }
    co_return error >= 0;
}

QCoro::Task<bool> MpvEngine::command(QStringList args) {
    if (!m_handle) {
        co_return false;
    }
    const quint64 id = nextReplyId();
    const int rc = queueCommand(args, id);
    co_return co_await awaitReply(id, rc);
}

// QCoro tasks start running when called, so the reference parameters are read before the first
// suspension and the caller's strings need not live longer. After that only the id and the
// queueing result are used.
QCoro::Task<bool> MpvEngine::setPropertyString(const QString& name, const QString& value) {
    if (!m_handle) {
        co_return false;
    }
    const QByteArray n = name.toUtf8();
    QByteArray v = value.toUtf8();
    // For MPV_FORMAT_STRING libmpv takes the address of a char pointer, hence the extra variable.
    // It copies the value during the call.
    char* data = v.data();
    const quint64 id = nextReplyId();
    const int rc =
        mpv_set_property_async(m_handle.get(), id, n.constData(), MPV_FORMAT_STRING, &data);
    co_return co_await awaitReply(id, rc);
}

QCoro::Task<bool> MpvEngine::setNodeProperty(const QString& name, bool flag) {
    if (!m_handle) {
        co_return false;
    }
    const QByteArray n = name.toUtf8();
    // MPV_FORMAT_FLAG is read as an int, so the address of a bool would not do.
    int value = flag ? 1 : 0;
    const quint64 id = nextReplyId();
    const int rc =
        mpv_set_property_async(m_handle.get(), id, n.constData(), MPV_FORMAT_FLAG, &value);
    co_return co_await awaitReply(id, rc);
}

// Chosen by argument type: an integer literal would be ambiguous between this overload and the
// bool one, so callers pass values such as 1.0.
QCoro::Task<bool> MpvEngine::setNodeProperty(const QString& name, double value) {
    if (!m_handle) {
        co_return false;
    }
    const QByteArray n = name.toUtf8();
    const quint64 id = nextReplyId();
    const int rc =
        mpv_set_property_async(m_handle.get(), id, n.constData(), MPV_FORMAT_DOUBLE, &value);
    co_return co_await awaitReply(id, rc);
}

QCoro::Task<bool> MpvEngine::configureCache() {
    bool ok = true;
    for (const auto& [name, value] : playerCacheOptions()) {
        // The await stands on the left of && so that an earlier failure does not skip the
        // remaining options. If the first fails and the other two succeed, all three are still
        // sent and the result is false.
        ok = co_await setPropertyString(name, value) && ok;
    }
    co_return ok;
}

// The result tells whether libmpv took the new value. m_paused and pausedChanged follow
// separately, when the observed "pause" property reports the change.
QCoro::Task<bool> MpvEngine::play() {
    return setNodeProperty(QStringLiteral("pause"), false);
}
QCoro::Task<bool> MpvEngine::pause() {
    return setNodeProperty(QStringLiteral("pause"), true);
}

QCoro::Task<bool> MpvEngine::seek(double seconds) {
    // Tested before the clamp, because std::max(0.0, NaN) yields 0.0 and would turn a bad value
    // into a jump to the start. libmpv refuses the empty command, so the caller gets false.
    if (!std::isfinite(seconds)) {
        return command({});
    }
    // Negative targets become the start: -3.2 is sent as "0.000" and 83.4567 as "83.457". The
    // fixed format avoids exponents for large numbers.
    return command({QStringLiteral("seek"), QString::number(std::max(0.0, seconds), 'f', 3),
                    QStringLiteral("absolute")});
}

QCoro::Task<bool> MpvEngine::setSpeed(double speed) {
    return setNodeProperty(QStringLiteral("speed"), std::clamp(speed, 0.01, 100.0));
}

QCoro::Task<bool> MpvEngine::setVolume(double volume) {
    // 150 is sent as 100. libmpv by default allows amplification above 100, so this cap is the
    // engine's own.
    return setNodeProperty(QStringLiteral("volume"), std::clamp(volume, 0.0, 100.0));
}

QCoro::Task<bool> MpvEngine::setMuted(bool muted) {
    return setNodeProperty(QStringLiteral("mute"), muted);
}

QCoro::Task<bool> MpvEngine::stop() {
    // A held load has not reached libmpv yet, so the stop command could not cancel it; it is
    // dropped here and its holder is told.
    if (!m_pendingLoad.isEmpty()) {
        m_pendingLoad.clear();
        Q_EMIT heldLoadGone();
    }
    return command({QStringLiteral("stop")});
}

void MpvEngine::setCropToFill(bool crop) {
    if (m_handle) {
        // At 1.0 libmpv scales the picture until it fills the area and cuts off the excess; 0.0
        // shows it whole. The task is not awaited, as it has already sent the request by the time
        // it is returned.
        setNodeProperty(QStringLiteral("panscan"), crop ? 1.0 : 0.0);
    }
}

// Switches libmpv to rendering through its render API, which needs a render context from the item.
// Until the item reports through videoOutputReady(), open() holds loads back instead of sending
// them.
void MpvEngine::attachVideoItem(MpvVideoItem* item) {
    if (m_videoItem == item || !m_handle) {
        return;
    }
    m_videoItem = item;
    m_videoReady = false;
    m_videoOutput = QStringLiteral("libmpv");
    mpv_set_property_string(m_handle.get(), "vo", "libmpv");
    Q_EMIT rendererNameChanged();
}

void MpvEngine::detachVideoItem(MpvVideoItem* item) {
    // A late call from an item that has since been replaced must not disturb the current one.
    if (m_videoItem != item) {
        return;
    }
    m_videoItem = nullptr;
    m_videoReady = false;
    const bool held = !m_pendingLoad.isEmpty();
    m_pendingLoad.clear();
    Q_EMIT rendererNameChanged();
    if (held) {
        Q_EMIT heldLoadGone();
    }
}

void MpvEngine::videoOutputReady(MpvVideoItem* item) {
    if (m_videoItem != item || m_videoReady) {
        return;
    }
    m_videoReady = true;
    markPlayerTiming("video.ready");
    Q_EMIT rendererNameChanged();
    if (!m_pendingLoad.isEmpty()) {
        // Emptied before sending, so that anything called back during the load finds no held
        // request to send again.
        const QStringList args = std::exchange(m_pendingLoad, {});
        // A load that fails at once emits errorOccurred, and a slot may delete the engine, so it
        // is checked before the next signal.
        const QPointer<MpvEngine> self(this);
        sendLoad(args);
        if (self) {
            Q_EMIT heldLoadGone();
        }
    }
}

void MpvEngine::drainEvents() {
    const QPointer<MpvEngine> self(this);
    // One wakeup can stand for several events, so the queue is read until it is empty; the timeout
    // of 0 keeps the call from blocking. The loop tests self each time because handling an event
    // can destroy the engine.
    while (self && m_handle) {
        mpv_event* event = mpv_wait_event(m_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE) {
            break;
        }
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* prop = static_cast<const mpv_event_property*>(event.data);
            if (event.reply_userdata < std::size(kObserved)) {
                handleProperty(QString::fromUtf8(prop->name), prop->format, prop->data);
            }
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
        case MPV_EVENT_SET_PROPERTY_REPLY: {
            // take() removes the entry before it runs, so each callback fires once and may
            // register new ones. An id nobody waits for gives an empty function and is ignored.
            if (auto callback = m_replies.take(event.reply_userdata)) {
                callback(event.error);  // may resume a coroutine that destroys this object
            }
            break;
        }
        case MPV_EVENT_START_FILE:
            m_loading = true;
            setBuffering(true);
            Q_EMIT fileStarted();
            break;
        case MPV_EVENT_FILE_LOADED:
            markPlayerTiming("file.loaded");
            // The flag changes before updatePlaying(), which depends on it, and fileLoadedEvent
            // comes last so its listeners see the finished state.
            if (!m_fileLoaded) {
                m_fileLoaded = true;
                Q_EMIT fileLoadedChanged(true);
            }
            updatePlaying();
            Q_EMIT fileLoadedEvent();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            markPlayerTiming("playback.restart");
            m_loading = false;
            // The first frame after a load or seek is ready, so only a cache pause still counts.
            // m_seeking is left out because its own change event may arrive later.
            setBuffering(m_pausedForCache);
            Q_EMIT playbackRestarted();
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            EndReason reason = EndReason::Unknown;
            switch (end->reason) {
                case MPV_END_FILE_REASON_EOF:
                    reason = EndReason::Eof;
                    break;
                case MPV_END_FILE_REASON_STOP:
                    reason = EndReason::Stopped;
                    break;
                case MPV_END_FILE_REASON_QUIT:
                    reason = EndReason::Quit;
                    break;
                case MPV_END_FILE_REASON_ERROR:
                    reason = EndReason::Error;
                    break;
                case MPV_END_FILE_REASON_REDIRECT:
                    reason = EndReason::Redirect;
                    break;
            }
            // When a load replaces a running file, the end of the old one clears this flag and the
            // start-file event of the new one sets it again.
            m_loading = false;
            if (m_fileLoaded) {
                m_fileLoaded = false;
                Q_EMIT fileLoadedChanged(false);
            }
            setBuffering(false);
            updatePlaying();
            // A slot of endFile may delete the engine. The event data belongs to the libmpv
            // handle, so neither it nor the members are touched unless the engine survived.
            const QPointer<MpvEngine> self(this);
            Q_EMIT endFile(reason, end->error);
            if (self && reason == EndReason::Error) {
                fail(endFileText(end->error), QStringLiteral("end-file ") +
                                                  QString::fromUtf8(mpv_error_string(end->error)) +
                                                  QLatin1Char(' ') + describeUrl(m_currentUrl));
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
            QString text = QString::fromUtf8(msg->text).trimmed();
            // Replacing an empty string would insert the description between all characters, hence
            // the test. Both spellings are replaced because a message can quote the URL as given
            // or in the form sent to libmpv.
            if (!m_currentUrl.isEmpty()) {
                text.replace(m_currentUrl, describeUrl(m_currentUrl));
                text.replace(QString::fromLatin1(urlTransportForm(m_currentUrl)),
                             describeUrl(m_currentUrl));
            }
            qCWarning(lcPlayer).noquote() << "[CORVANE Player] mpv" << msg->prefix << redact(text);
            break;
        }
        default:
            break;
    }
}

void MpvEngine::handleProperty(const QString& name, int format, void* data) {
    // libmpv sends MPV_FORMAT_NONE while a property has no value, for example when no file is
    // loaded. Flags then read as false and numbers as 0.0; branches that must keep their last
    // value test known as well.
    const bool known = format != MPV_FORMAT_NONE && data;
    const bool flag = known && format == MPV_FORMAT_FLAG && *static_cast<int*>(data) != 0;
    const double number = known && format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(data) : 0.0;
    if (name == QLatin1String("pause")) {
        if (m_paused != flag) {
            m_paused = flag;
            Q_EMIT pausedChanged(flag);
        }
        updatePlaying();
    } else if (name == QLatin1String("core-idle")) {
        m_coreIdle = flag;
    } else if (name == QLatin1String("paused-for-cache")) {
        m_pausedForCache = flag;
        // A seek counts as buffering only with a file loaded; loading and cache pauses count on
        // their own.
        setBuffering(m_loading || m_pausedForCache || (m_seeking && m_fileLoaded));
    } else if (name == QLatin1String("seeking")) {
        m_seeking = flag;
        setBuffering(m_loading || m_pausedForCache || (m_seeking && m_fileLoaded));
    } else if (name == QLatin1String("idle-active")) {
        m_idle = flag;
        updatePlaying();
    } else if (name == QLatin1String("eof-reached")) {
        if (m_eofReached != flag) {
            m_eofReached = flag;
            Q_EMIT eofReachedChanged(flag);
        }
        updatePlaying();
    } else if (name == QLatin1String("time-pos")) {
        // Without a value the last position is kept, whereas the duration below falls back to 0.
        if (known && number != m_position) {
            m_position = number;
            Q_EMIT positionChanged(number);
        }
    } else if (name == QLatin1String("duration")) {
        const double d = known ? number : 0.0;
        if (d != m_duration) {
            m_duration = d;
            Q_EMIT durationChanged(d);
        }
    } else if (name == QLatin1String("volume")) {
        if (known && number != m_volume) {
            m_volume = number;
            Q_EMIT volumeChanged(number);
        }
    } else if (name == QLatin1String("mute")) {
        if (known && m_muted != flag) {
            m_muted = flag;
            Q_EMIT mutedChanged(flag);
        }
    } else if (name == QLatin1String("speed")) {
        if (known && number != m_speed) {
            m_speed = number;
            Q_EMIT speedChanged(number);
        }
    }
}

// Playing means a loaded file that is not paused, not at its end and not idle. Waiting for the
// cache does not change it, so playing and buffering can both be true. With keep-open the file
// stays loaded at its end, which is why m_eofReached is needed to turn this off.
void MpvEngine::updatePlaying() {
    const bool now = m_fileLoaded && !m_paused && !m_eofReached && !m_idle;
    if (now != m_playing) {
        m_playing = now;
        Q_EMIT playingChanged(now);
    }
}

void MpvEngine::setBuffering(bool value) {
    if (value != m_buffering) {
        m_buffering = value;
        Q_EMIT bufferingChanged(value);
    }
}

// The text is stored before the signal so that slots can read it. The signal comes last, since a
// slot may delete the engine.
void MpvEngine::fail(const QString& text, const QString& logDetail) {
    qCWarning(lcPlayer).noquote() << "[CORVANE Player] playback.error" << text << "|"
                                  << redact(logDetail);
    m_errorText = text;
    Q_EMIT errorOccurred(text);
}

}  // namespace corvane
