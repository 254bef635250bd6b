/*
 * Keeps player settings per profile in a local JSON file and copies volume changes to the gateway
 * after a pause. Saving writes the file first, then stores the session and value as pending and
 * restarts a timer, whose end runs flushPending. Reading the volume uses the file alone;
 * refreshFromServer is what brings the gateway's states into it. The file holds one object keyed
 * by account and profile, and each write rereads it so that other profiles' entries stay.
 */
#include "service/gateway/player_ui_state_service.h"

#include <QFile>
#include <algorithm>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/user_data_dir.h"
#include "service/gateway/api_exception.h"
#include "utils/bounded_json.h"
#include "utils/guarded.h"
#include "utils/log.h"

namespace corvane {

PlayerVolumeState PlayerVolumeState::fromJson(const Json& json) {
    const Json& obj = json::expectObject(json, "player.volume");
    const double rawVolume = json::real(obj, "volume", 100.0);
    // Both spellings of the key are read, the underscore one first; toJson writes just that one.
    // With neither present the raw volume stands in.
    std::optional<double> before = json::optReal(obj, "volume_before_mute");
    if (!before) {
        before = json::optReal(obj, "volumeBeforeMute");
    }
    PlayerVolumeState s;
    s.volume = std::clamp(rawVolume, 0.0, 100.0);
    // The lower bound is 1 so that unmuting never restores silence. A lone volume of 0 gives
    // volume 0 and 1 before mute; a lone 130 gives 100 for both.
    s.volumeBeforeMute = std::clamp(before.value_or(rawVolume), 1.0, 100.0);
    s.muted = json::flag(obj, "muted");
    return s;
}

Json PlayerVolumeState::toJson() const {
    Json out = Json::object();
    // The fields are public and may have been set out of range since they were read, so the bounds
    // are applied again.
    out["volume"] = std::clamp(volume, 0.0, 100.0);
    out["volume_before_mute"] = std::clamp(volumeBeforeMute, 1.0, 100.0);
    out["muted"] = muted;
    return out;
}

PlayerUiStateService& PlayerUiStateService::instance() {
    // Never deleted, so the timer inside is not destroyed during static destruction, after the
    // application object has gone.
    static PlayerUiStateService* shared = new PlayerUiStateService();
    return *shared;
}

PlayerUiStateService::PlayerUiStateService(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing) {
    m_syncTimer.setSingleShot(true);
    // The returned task is dropped and nobody awaits it, so flushPending has to deal with failures
    // itself.
    connect(&m_syncTimer, &QTimer::timeout, this, [this] { (void)flushPending(); });
}

bool PlayerUiStateService::canUseRemote(const AuthSessionModel& session) {
    return !session.accessToken.isEmpty() && session.selectedProfile.has_value();
}

QString PlayerUiStateService::profileCacheKey(const AuthSessionModel& session) {
    // Account 12 with profile 3 gives "12:3"; without a selected profile the second part is 0.
    const qint64 profileId = session.selectedProfile ? session.selectedProfile->id : 0;
    return QStringLiteral("%1:%2").arg(session.account.id).arg(profileId);
}

QString PlayerUiStateService::cacheFile() {
    return platform::userDataFile(QString::fromLatin1(kFileName));
}

Json PlayerUiStateService::readCache() const {
    try {
        QFile file(cacheFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return Json::object();
        }
        // Reads at most one byte more than allowed: an oversized file then exceeds the parser's
        // limit and is refused, instead of being cut to a length that passes, and memory use stays
        // bounded.
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        if (bytes.trimmed().isEmpty()) {
            return Json::object();
        }
        Json json = json::parseBoundedOrThrow(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            kMaxFileBytes);
        // Valid JSON of another kind, such as an array, is refused too, because writeProfileStates
        // sets members by key.
        if (!json.is_object()) {
            return Json::object();
        }
        return json;
    } catch (const std::exception&) {
        return Json::object();
    }
}

void PlayerUiStateService::writeCache(const Json& map) const {
    platform::writeFileAtomically(cacheFile(), QByteArray::fromStdString(map.dump()));
}

Json PlayerUiStateService::readProfileStates(const AuthSessionModel& session) const {
    const Json cache = readCache();
    const Json* states = json::member(cache, profileCacheKey(session).toStdString());
    // Returns a copy, as the cache it points into ends with this function. An entry that is not an
    // object reads as empty, so savePlayerVolume can add its key to the result.
    return states && states->is_object() ? *states : Json::object();
}

void PlayerUiStateService::writeProfileStates(const AuthSessionModel& session,
                                              const Json& states) const {
    // Read, change and write happen with no await between them, so no other coroutine on this
    // thread can store something in the middle and lose it.
    Json cache = readCache();
    cache[profileCacheKey(session).toStdString()] = states;
    writeCache(cache);
}

QCoro::Task<void> PlayerUiStateService::refreshFromServer(AuthSessionModel session) {
    if (!canUseRemote(session)) {
        co_return;
    }
    auto alive = guard(this);
    try {
        const Json dados = co_await api().post(QStringLiteral("player_ui_state_list"),
                                               Json::object(), session.accessToken);
        // The service may have been destroyed during the await, so this check must come before any
        // use of its members.
        if (!alive) {
            co_return;
        }
        const Json* states = json::member(dados, "states");
        // An answer without a "states" object leaves the stored states as they are; an object,
        // even an empty one, replaces the profile's whole entry.
        if (states && states->is_object()) {
            writeProfileStates(session, *states);
        }
    } catch (const ApiException& e) {
        qCDebug(lcUiState).noquote()
            << QStringLiteral("[CORVANE UiState] refresh.error ") + e.message();
    } catch (const std::exception& e) {
        qCDebug(lcUiState).noquote()
            << QStringLiteral("[CORVANE UiState] refresh.error ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<std::optional<PlayerVolumeState>> PlayerUiStateService::readPlayerVolume(
    std::optional<AuthSessionModel> session) {
    if (!session || !session->selectedProfile) {
        co_return std::nullopt;
    }
    const Json states = readProfileStates(*session);
    const Json* value = json::member(states, kVolumeKey);
    if (!value || !value->is_object()) {
        co_return std::nullopt;
    }
    try {
        co_return PlayerVolumeState::fromJson(*value);
    } catch (const JsonTypeError& e) {
        // The player then opens with its default volume.
        qCDebug(lcUiState).noquote()
            << QStringLiteral("[CORVANE UiState] read.error ") + QString::fromStdString(e.detail());
        co_return std::nullopt;
    }
}

QCoro::Task<void> PlayerUiStateService::savePlayerVolume(std::optional<AuthSessionModel> session,
                                                         PlayerVolumeState state) {
    if (!session || !session->selectedProfile) {
        co_return;
    }
    const Json value = state.toJson();
    // The other states of the profile are read back and kept; only the volume key is replaced.
    Json states = readProfileStates(*session);
    states[kVolumeKey] = value;
    // Written before anything is scheduled: if this throws, no gateway copy is queued for a value
    // that was not stored.
    writeProfileStates(*session, states);
    if (canUseRemote(*session)) {
        // Session and value are kept together so that the later send uses the token the change was
        // made under.
        m_pendingSession = std::move(session);
        m_pendingStateValue = value;
        // Starting a running timer restarts it: with the 900 ms delay, changes at 0, 300 and 600
        // ms lead to one send at 1500 ms, carrying the last value.
        m_syncTimer.start(m_timing.syncDelay);
    }
}

QCoro::Task<void> PlayerUiStateService::flushPending() {
    m_syncTimer.stop();
    // Both are taken out before the await, so hasPending turns false at once and a change made
    // during the post queues its own send without being cleared by this one.
    std::optional<AuthSessionModel> session = std::exchange(m_pendingSession, std::nullopt);
    std::optional<Json> value = std::exchange(m_pendingStateValue, std::nullopt);
    if (!session || !value || !canUseRemote(*session)) {
        co_return;
    }
    Json payload = Json::object();
    payload["state_key"] = kVolumeKey;
    payload["state_value"] = *value;
    try {
        // From here on just locals are used, so no check on the service's lifetime is needed after
        // the await. A failed send is logged and not queued again; the value remains in the local
        // file.
        co_await api().post(QStringLiteral("player_ui_state_set"), payload, session->accessToken);
    } catch (const ApiException& e) {
        qCDebug(lcUiState).noquote()
            << QStringLiteral("[CORVANE UiState] sync.error ") + e.message();
    } catch (const std::exception& e) {
        qCDebug(lcUiState).noquote()
            << QStringLiteral("[CORVANE UiState] sync.error ") + QString::fromUtf8(e.what());
    }
}

}  // namespace corvane
