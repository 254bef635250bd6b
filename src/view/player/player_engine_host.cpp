#include "view/player/player_engine_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <utility>

#include "platform/allocator_limits.h"
#include "platform/mpv/mpv_library.h"

namespace corvane {

namespace {

// One engine made ahead for the next screen, after a screen gave its own up: libmpv is
// created and initialised before play is pressed again. It is always fresh (a used engine
// is never handed on) and belongs to the application, so it goes with it.
struct SpareEngine {
    QPointer<MpvEngine> engine;
    MpvOptions options;
    QPointer<QTimer> timer;
};

SpareEngine& spare() {
    static SpareEngine slot;
    return slot;
}

MpvEngine* takeSpare(const MpvOptions& options) {
    SpareEngine& s = spare();
    if (!s.engine) {
        return nullptr;
    }
    MpvEngine* e = s.engine;
    s.engine = nullptr;
    if (s.options != options || !e->isValid()) {
        delete e;
        return nullptr;
    }
    e->setParent(nullptr);
    return e;
}

}  // namespace

MpvOptions PlayerEngineHost::engineOptions(bool videoOutput, const MpvOptions& extra) {
    MpvOptions options;
    if (!videoOutput) {
        options = {{QStringLiteral("vo"), QStringLiteral("null")},
                   {QStringLiteral("ao"), QStringLiteral("null")}};
    }
    // The player's cache settings go in before libmpv starts: no round trips after it.
    options += MpvEngine::playerCacheOptions();
    options += extra;
    return options;
}

void PlayerEngineHost::prepareForPlay() {
    static bool opening = false;
    const SpareEngine& s = spare();
    if (!QCoreApplication::instance() || opening ||
        (s.options == engineOptions(true, {}) && (s.engine || s.timer))) {
        return;
    }
    opening = true;
    // Opening libmpv maps a hundred-odd libraries: not on the UI thread. The engine itself
    // is made back on it, where it lives. (The application waits for its thread pool before
    // it goes.)
    QThreadPool::globalInstance()->start([] {
        const bool loaded = mpv::loadLibrary();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [loaded] {
                opening = false;
                if (loaded) {
                    prepareSpare(engineOptions(true, {}), std::chrono::milliseconds(0));
                }
            },
            Qt::QueuedConnection);
    });
}

void PlayerEngineHost::prepareSpare(const MpvOptions& options, std::chrono::milliseconds delay) {
    QCoreApplication* app = QCoreApplication::instance();
    SpareEngine& s = spare();
    if (!app || (s.engine && s.options == options)) {
        return;
    }
    delete s.engine;  // made with other options
    delete s.timer;
    s.options = options;
    s.timer = new QTimer(app);
    s.timer->setSingleShot(true);
    QObject::connect(s.timer, &QTimer::timeout, app, [app] {
        SpareEngine& slot = spare();
        slot.timer->deleteLater();
        if (!slot.engine) {
            slot.engine = new MpvEngine(slot.options, app);
        }
    });
    s.timer->start(delay);
}

bool PlayerEngineHost::hasSpare() {
    return !spare().engine.isNull();
}

bool PlayerEngineHost::hasSpareFor(const MpvOptions& options) {
    return hasSpare() && spare().options == options;
}

// The engine, shared with the calls that wait on it: it goes once it is released and no
// call is waiting, so no awaiting step is left without an answer.
struct PlayerEngineHost::EngineSlot {
    MpvEngine* engine = nullptr;
    int calls = 0;
    bool released = false;
};

PlayerEngineHost::PlayerEngineHost(QObject* parent)
    : QObject(parent), m_engine(std::make_shared<EngineSlot>()) {}

PlayerEngineHost::~PlayerEngineHost() {
    release();
}

void PlayerEngineHost::create(bool videoOutput, const MpvOptions& extra) {
    const MpvOptions options = engineOptions(videoOutput, extra);
    m_options = options;
    MpvEngine* e = takeSpare(options);
    if (!e) {
        e = new MpvEngine(options);
    }
    markPlayerTiming("engine.ready");
    m_engine->engine = e;
    connect(e, &MpvEngine::rendererNameChanged, this, &PlayerEngineHost::rendererNameChanged);
    Q_EMIT engineChanged();
    Q_EMIT rendererNameChanged();
    m_subscriptions << connect(e, &MpvEngine::playingChanged, this,
                               &PlayerEngineHost::playingChanged);
    m_subscriptions << connect(e, &MpvEngine::bufferingChanged, this,
                               &PlayerEngineHost::bufferingChanged);
    m_subscriptions << connect(e, &MpvEngine::errorOccurred, this,
                               &PlayerEngineHost::errorOccurred);
    m_subscriptions << connect(e, &MpvEngine::positionChanged, this,
                               &PlayerEngineHost::positionChanged);
    m_subscriptions << connect(e, &MpvEngine::durationChanged, this,
                               &PlayerEngineHost::durationChanged);
    m_subscriptions << connect(e, &MpvEngine::volumeChanged, this,
                               &PlayerEngineHost::volumeChanged);
}

MpvEngine* PlayerEngineHost::engine() const {
    return m_engine->released ? nullptr : m_engine->engine;
}

QCoro::Task<bool> PlayerEngineHost::callEngine(std::function<QCoro::Task<bool>(MpvEngine&)> call) {
    MpvEngine* e = engine();
    if (!e) {
        co_return false;
    }
    const bool ok = co_await engineCall(m_engine, call(*e));
    co_return ok;
}

QCoro::Task<bool> PlayerEngineHost::awaitCall(QCoro::Task<bool> call) {
    return engineCall(m_engine, std::move(call));
}

void PlayerEngineHost::unsubscribe() {
    for (const auto& c : std::as_const(m_subscriptions)) {
        disconnect(c);
    }
    m_subscriptions.clear();
}

void PlayerEngineHost::release() {
    const std::shared_ptr<EngineSlot> slot = m_engine;
    if (slot->released) {
        return;
    }
    slot->released = true;
    MpvEngine* e = slot->engine;
    if (!e) {
        return;
    }
    // The next screen finds a fresh engine up already.
    prepareSpare(m_options, kSpareDelay);
    // What the engine's threads allocated goes with it, the spare's start aside.
    returnFreedMemoryWhenQuiet();
    disconnect(e, nullptr, this, nullptr);
    m_subscriptions.clear();
    Q_EMIT engineChanged();
    if (slot->calls == 0) {
        // Its destructor stops playback and lets libmpv go; failures are of no interest.
        delete e;
        slot->engine = nullptr;
        return;
    }
    // Calls are still waiting for libmpv: stop now and let the last answer free it.
    (void)engineCall(slot, e->stop());
}

QCoro::Task<bool> PlayerEngineHost::engineCall(std::shared_ptr<EngineSlot> slot,
                                               QCoro::Task<bool> call) {
    ++slot->calls;
    const bool ok = co_await std::move(call);
    if (--slot->calls == 0 && slot->released && slot->engine) {
        // The answer comes from inside the engine's event handling: free it after.
        slot->engine->deleteLater();
        slot->engine = nullptr;
    }
    co_return ok;
}

}  // namespace corvane
