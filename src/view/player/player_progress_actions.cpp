/*
 * Decides what happens near the end of playback from the seconds left, worked out anew from the
 * controller at each call. Every position event runs lookup, autoplay and close in that order, and
 * the flags record which steps were taken. Flags only go from false to true, so one instance
 * serves one played source; the next episode comes with a new route. Saving stands beside this: it
 * reads the host's state, and a failed request becomes an empty result.
 */
#include "view/player/player_progress_actions.h"

#include <algorithm>
#include <exception>

#include "service/desktop/sessao_service.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/playback_service.h"
#include "utils/guarded.h"

namespace corvane {

namespace {

// An empty token counts as no session, so callers test one case only.
std::optional<QString> accessToken() {
    const std::optional<AuthSessionModel>& session = SessaoService::instance().session();
    if (!session || session->accessToken.isEmpty()) {
        return std::nullopt;
    }
    return session->accessToken;
}

// Free functions holding their service: a call may outlive the screen that made it.
QCoro::Task<std::optional<PlaybackProgressModel>> sendProgress(
    std::shared_ptr<const PlaybackService> service, QString token, qint64 durationSeconds,
    qint64 positionSeconds, qint64 sourceId) {
    try {
        PlaybackProgressModel stored =
            co_await service->saveProgress(token, durationSeconds, positionSeconds, sourceId);
        co_return stored;
    } catch (const std::exception&) {
        // A save that fails gives nothing; the screen goes on.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<NextEpisodeModel>> lookupNextEpisode(
    std::shared_ptr<const CatalogService> service, QString token, qint64 itemId,
    CatalogSourceModel source) {
    try {
        std::optional<NextEpisodeModel> next = co_await service->nextEpisode(
            token, itemId, source.id, source.seasonNumber, source.episodeNumber,
            source.categoryName, source.groupTitle);
        co_return next;
    } catch (const std::exception&) {
        // A failed lookup looks the same as no next episode, so the caller needs no error path.
        co_return std::nullopt;
    }
}

}  // namespace

PlayerProgressActions::PlayerProgressActions(PlayerActionHost& host, Timing timing, QObject* parent)
    : QObject(parent),
      m_host(host),
      m_timing(timing),
      m_playbackService(std::make_shared<const PlaybackService>()),
      m_catalogService(std::make_shared<const CatalogService>()) {
    // The countdowns and prompts depend on the controller's position and duration; without this
    // link their bindings would stand still between flag changes.
    connect(&m_host.ui(), &PlayerSessionController::changed, this, &PlayerProgressActions::changed);
}

PlayerProgressActions::~PlayerProgressActions() = default;

// Raises a flag and signals only on the first call; there is no way to lower one.
void PlayerProgressActions::setFlag(bool& flag) {
    if (!flag) {
        flag = true;
        Q_EMIT changed();
    }
}

// ---- saving ----

QCoro::Task<std::optional<PlaybackProgressModel>> PlayerProgressActions::saveProgress() {
    const PlayerSessionController& ui = m_host.ui();
    const qint64 positionSeconds = ui.position().count() / 1000;
    const qint64 durationSeconds = ui.duration().count() / 1000;
    const qint64 sourceId = m_host.source().id;
    const std::optional<QString> token = accessToken();
    // Whole seconds are sent, so a position of 999 ms counts as 0 and is not saved. An unknown
    // duration does not stop the save; it goes out as 0.
    if (positionSeconds <= 0 || sourceId <= 0 || !token) {
        co_return std::nullopt;
    }
    std::optional<PlaybackProgressModel> stored = co_await sendProgress(
        m_playbackService, *token, durationSeconds, positionSeconds, sourceId);
    co_return stored;
}

// ---- thresholds ----

PlayerProgressActions::Ms PlayerProgressActions::timeUntilEnd() const {
    const Ms duration = m_host.ui().duration();
    // Unknown length also gives 0, the same as the very end, so the prompt rules test the duration
    // themselves.
    if (duration <= Ms(0)) {
        return Ms(0);
    }
    // The position can run past the reported duration; the rest never goes negative.
    return std::max(Ms(0), duration - m_host.ui().position());
}

// Rounds down, so a limit is met up to a second early: 15999 ms left already counts as 15, and 999
// ms as 0.
qint64 PlayerProgressActions::wholeSecondsLeft() const {
    return timeUntilEnd().count() / 1000;
}

bool PlayerProgressActions::canUseNextEpisodeAutoplay() const {
    const CatalogSourceModel& source = m_host.source();
    return m_host.item().contentType == QLatin1String("series") && source.id > 0 &&
           source.seasonNumber.has_value() && source.episodeNumber.has_value() &&
           !m_host.isLive() && m_host.ui().duration() > Ms(0);
}

// Worked out on each read: seeking back beyond the limit hides the prompt again, while a dismissal
// lasts.
bool PlayerProgressActions::shouldShowNextEpisodePrompt() const {
    return canUseNextEpisodeAutoplay() && m_nextEpisode && !m_nextEpisodeDismissed &&
           !m_openingNextEpisode && wholeSecondsLeft() <= m_timing.nextPromptLeft.count();
}

// Gives way to the next-episode prompt. Where a next episode is possible it also waits until the
// lookup is settled, so the player is not closed while an answer is still due. After a dismissal
// this prompt takes over.
bool PlayerProgressActions::shouldShowEndingPrompt() const {
    return !m_host.isLive() && m_host.ui().duration() > Ms(0) && !m_closingAtEnd &&
           !m_openingNextEpisode && !shouldShowNextEpisodePrompt() &&
           (!canUseNextEpisodeAutoplay() || m_nextEpisodeChecked) &&
           wholeSecondsLeft() <= m_timing.endingPromptLeft.count();
}

// ---- checks ----

void PlayerProgressActions::afterPosition() {
    (void)maybeLoadNextEpisode();
    // Goes before the close check: playNextEpisodeNow raises m_openingNextEpisode before its first
    // wait, and that flag rules out closing.
    maybeAutoPlayNextEpisode();
    (void)maybeCloseAtEndOfPlayback();
}

QCoro::Task<void> PlayerProgressActions::maybeLoadNextEpisode() {
    if (!canUseNextEpisodeAutoplay() || m_nextEpisodeRequested || m_nextEpisode ||
        wholeSecondsLeft() > m_timing.lookupLeft.count()) {
        co_return;
    }
    const std::optional<QString> token = accessToken();
    if (!token) {
        // Tried again on a later position event; the ending prompt may show meanwhile.
        if (m_host.isActive()) {
            setFlag(m_nextEpisodeChecked);
        }
        co_return;
    }
    // Set only after the token check, so a missing session does not use up the single lookup. A
    // failed request does.
    m_nextEpisodeRequested = true;  // once per screen
    auto alive = guard(this);
    std::optional<NextEpisodeModel> next =
        co_await lookupNextEpisode(m_catalogService, *token, m_host.item().id, m_host.source());
    // The screen may be destroyed or closed during the lookup; members are touched only after this
    // test.
    if (!alive || !m_host.isActive()) {
        co_return;
    }
    if (next) {
        m_nextEpisode = std::move(next);
        Q_EMIT changed();
    }
    // Raised after the episode is stored. The other way round, changed would go out with the
    // lookup settled and no episode, and the ending prompt could flash up. It is raised for an
    // empty result too, or that prompt would stay blocked.
    setFlag(m_nextEpisodeChecked);
}

void PlayerProgressActions::maybeAutoPlayNextEpisode() {
    if (shouldShowNextEpisodePrompt() && !m_openingNextEpisode &&
        wholeSecondsLeft() <= m_timing.autoplayLeft.count()) {
        (void)playNextEpisodeNow();
    }
}

QCoro::Task<void> PlayerProgressActions::maybeCloseAtEndOfPlayback() {
    if (!shouldShowEndingPrompt() || m_closingAtEnd ||
        wholeSecondsLeft() > m_timing.closeLeft.count()) {
        co_return;
    }
    // Raised before closing, since position events can still arrive while the close waits to save.
    setFlag(m_closingAtEnd);
    co_await m_host.closePlayer();
}

// ---- prompt buttons ----

QCoro::Task<void> PlayerProgressActions::playNextEpisodeNow() {
    if (!m_nextEpisode || m_openingNextEpisode || !m_host.isActive()) {
        co_return;
    }
    setFlag(m_openingNextEpisode);  // both prompts go, and no second start can happen
    // A copy in the coroutine, because replacing the route may destroy this object while the call
    // still reads its arguments.
    const NextEpisodeModel next = *m_nextEpisode;
    auto alive = guard(this);
    // Awaited so the position is stored before the route goes; a failed save does not hold back
    // the episode.
    co_await saveProgress();
    if (!alive || !m_host.isActive()) {
        co_return;
    }
    m_host.replaceWithEpisode(next.item, next.source);
}

void PlayerProgressActions::dismissNextEpisodePrompt() {
    if (m_host.isActive()) {
        setFlag(m_nextEpisodeDismissed);
    }
}

void PlayerProgressActions::dismissEndingPromptAndClose() {
    if (!m_host.isActive() || m_closingAtEnd) {
        return;
    }
    // The same flag as the automatic close, so whichever comes first keeps the other from closing
    // again.
    setFlag(m_closingAtEnd);
    (void)m_host.closePlayer();
}

// ---- card texts ----

int PlayerProgressActions::nextSecondsLeft() const {
    // Clamped to the prompt's span, so the value stays in range even while the prompt is hidden:
    // 300 s left reads as 15 by default.
    return static_cast<int>(
        std::clamp<qint64>(wholeSecondsLeft(), 0, m_timing.nextPromptLeft.count()));
}

double PlayerProgressActions::nextFraction() const {
    const auto span = m_timing.nextPromptLeft.count();
    // The share of the bar still left: 6 of 15 s gives 0.4. A zero span gives 0 instead of a
    // division by zero.
    return span > 0 ? static_cast<double>(nextSecondsLeft()) / static_cast<double>(span) : 0.0;
}

QString PlayerProgressActions::nextCountdownText() const {
    if (!m_nextEpisode) {
        return {};
    }
    return m_nextEpisode->label + QStringLiteral(" em ") + QString::number(nextSecondsLeft()) +
           QStringLiteral("s");
}

QString PlayerProgressActions::nextTitle() const {
    if (!m_nextEpisode) {
        return {};
    }
    // Trimmed for the test only; a title that is not blank is shown as it came.
    return m_nextEpisode->title.trimmed().isEmpty() ? m_nextEpisode->source.rawTitle
                                                    : m_nextEpisode->title;
}

int PlayerProgressActions::endingSecondsLeft() const {
    // Has its own span: with the default of 20, 5 s left makes endingFraction 0.25.
    return static_cast<int>(
        std::clamp<qint64>(wholeSecondsLeft(), 0, m_timing.endingPromptLeft.count()));
}

double PlayerProgressActions::endingFraction() const {
    const auto span = m_timing.endingPromptLeft.count();
    return span > 0 ? static_cast<double>(endingSecondsLeft()) / static_cast<double>(span) : 0.0;
}

QString PlayerProgressActions::endingHeading() const {
    // Everything but a movie gets the episode wording.
    return m_host.item().contentType == QLatin1String("movie")
               ? QStringLiteral("Filme finalizado")
               : QStringLiteral("Episodio finalizado");
}

QString PlayerProgressActions::endingCountdownText() const {
    return QStringLiteral("O player fecha em ") + QString::number(endingSecondsLeft()) +
           QStringLiteral("s");
}

}  // namespace corvane
