#pragma once
// What the player screen does about where the user stopped and about the end of what it
// plays: it saves the position of the played source, looks up the next episode of a series
// shortly before an episode ends, offers it with a countdown and plays it in place, and
// otherwise shows an ending countdown and closes the player at the end.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "model/next_episode_model.h"
#include "model/playback_progress_model.h"
#include "view/player/player_input_host.h"

namespace corvane {

class CatalogService;
class PlaybackService;

// The whole seconds left at which each step happens; tests may move them.
struct PlayerEndingTiming {
    std::chrono::seconds lookupLeft{120};       // the next-episode lookup goes out
    std::chrono::seconds nextPromptLeft{15};    // the next-episode prompt shows (and its bar)
    std::chrono::seconds autoplayLeft{1};       // the next episode starts
    std::chrono::seconds endingPromptLeft{20};  // the ending prompt shows (and its bar)
    std::chrono::seconds closeLeft{0};          // the player closes
};

class PlayerProgressActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player state owns its progress actions")
    Q_PROPERTY(bool nextPromptShown READ shouldShowNextEpisodePrompt NOTIFY changed)
    Q_PROPERTY(int nextSecondsLeft READ nextSecondsLeft NOTIFY changed)
    Q_PROPERTY(double nextFraction READ nextFraction NOTIFY changed)
    Q_PROPERTY(QString nextCountdownText READ nextCountdownText NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(bool endingPromptShown READ shouldShowEndingPrompt NOTIFY changed)
    Q_PROPERTY(int endingSecondsLeft READ endingSecondsLeft NOTIFY changed)
    Q_PROPERTY(double endingFraction READ endingFraction NOTIFY changed)
    Q_PROPERTY(QString endingHeading READ endingHeading NOTIFY changed)
    Q_PROPERTY(QString endingCountdownText READ endingCountdownText NOTIFY changed)

public:
    using Ms = std::chrono::milliseconds;
    using Timing = PlayerEndingTiming;

    PlayerProgressActions(PlayerActionHost& host, Timing timing = {}, QObject* parent = nullptr);
    ~PlayerProgressActions() override;

    // Saves the current position; the stored record, or nothing (never fails). What it
    // sends is taken before it first waits, so it may run while the screen goes.
    QCoro::Task<std::optional<PlaybackProgressModel>> saveProgress();

    Ms timeUntilEnd() const;
    qint64 wholeSecondsLeft() const;
    bool canUseNextEpisodeAutoplay() const;
    bool shouldShowNextEpisodePrompt() const;
    bool shouldShowEndingPrompt() const;

    // The three checks of every position event, in order, none awaited.
    void afterPosition();
    QCoro::Task<void> maybeLoadNextEpisode();
    void maybeAutoPlayNextEpisode();
    QCoro::Task<void> maybeCloseAtEndOfPlayback();

    // The prompt buttons.
    Q_INVOKABLE void playNextEpisodeNowFromUi() { (void)playNextEpisodeNow(); }
    QCoro::Task<void> playNextEpisodeNow();
    Q_INVOKABLE void dismissNextEpisodePrompt();
    Q_INVOKABLE void dismissEndingPromptAndClose();

    const std::optional<NextEpisodeModel>& nextEpisode() const { return m_nextEpisode; }
    bool nextEpisodeRequested() const { return m_nextEpisodeRequested; }
    bool nextEpisodeChecked() const { return m_nextEpisodeChecked; }
    bool nextEpisodeDismissed() const { return m_nextEpisodeDismissed; }
    bool openingNextEpisode() const { return m_openingNextEpisode; }
    bool closingAtEnd() const { return m_closingAtEnd; }

    // The cards' texts.
    int nextSecondsLeft() const;
    double nextFraction() const;
    QString nextCountdownText() const;
    QString nextTitle() const;
    int endingSecondsLeft() const;
    double endingFraction() const;
    QString endingHeading() const;
    QString endingCountdownText() const;

Q_SIGNALS:
    void changed();

private:
    void setFlag(bool& flag);

    PlayerActionHost& m_host;
    Timing m_timing;
    std::shared_ptr<const PlaybackService> m_playbackService;
    std::shared_ptr<const CatalogService> m_catalogService;

    std::optional<NextEpisodeModel> m_nextEpisode;
    bool m_nextEpisodeRequested = false;
    bool m_nextEpisodeChecked = false;
    bool m_nextEpisodeDismissed = false;
    bool m_openingNextEpisode = false;
    bool m_closingAtEnd = false;
};

}  // namespace corvane
