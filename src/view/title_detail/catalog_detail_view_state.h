#pragma once
// The title page's logic: its detail controller and load states, the loaded page's
// sources and choices, the picture chains, the favourite and watched changes, playback
// with its return, the series rows' positioning and the ways out. CatalogDetailView.qml
// lays out and forwards input here.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_detail_controller.h"
#include "model/auth_session_model.h"
#include "model/catalog_detail_model.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "model/content_contributor_model.h"
#include "model/playback_progress_model.h"
#include "view/shell/navigator.h"
#include "view/title_detail/catalog_detail_playback.h"
#include "view/title_detail/catalog_detail_selection_controller.h"

namespace corvane {

// What the loaded page shows as pictures, each none when there is none.
struct CatalogDetailPictures {
    std::optional<QString> channelLogo;
    std::optional<QString> poster;
    std::optional<QString> backdrop;
};

class CatalogDetailViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QVariant item READ itemValue WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The page item: its window's frames time the focus and the rows' positioning.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // The series rows (horizontal Flickables) once they are built; none until then.
    Q_PROPERTY(QQuickItem* seasonRow READ seasonRow WRITE setSeasonRow NOTIFY rowsChanged)
    Q_PROPERTY(QQuickItem* episodeRow READ episodeRow WRITE setEpisodeRow NOTIFY rowsChanged)

    // "loading", "error" or "loaded"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString itemTitle READ itemTitle NOTIFY itemChanged)
    Q_PROPERTY(QString skeletonPictureUrl READ skeletonPictureUrl NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString contentType READ contentType NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString backdropUrl READ backdropUrl NOTIFY changed)
    Q_PROPERTY(QString channelLogoUrl READ channelLogoUrl NOTIFY changed)
    Q_PROPERTY(QVariant preferredSource READ preferredSourceValue NOTIFY changed)
    Q_PROPERTY(QString preferredSourceTitle READ preferredSourceTitle NOTIFY changed)
    Q_PROPERTY(bool hasSources READ hasSources NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(int similarCount READ similarCount NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(bool favoriteBusy READ favoriteBusy NOTIFY changed)
    Q_PROPERTY(bool watched READ watched NOTIFY changed)
    Q_PROPERTY(bool watchedBusy READ watchedBusy NOTIFY changed)
    Q_PROPERTY(QString actionError READ actionError NOTIFY changed)
    // Set once the page is leaving (by its back action, perhaps waiting for a favourite).
    Q_PROPERTY(bool closing READ closing NOTIFY changed)
    // The panel of the title's type ("movie", "series", "live") and what it shows, worked
    // out on each build of the page's content.
    Q_PROPERTY(QString panelKind READ panelKind NOTIFY changed)
    // Each told apart from `changed`, and only when it changed: what a part shows is made
    // anew from these, so a build that leaves a part as it was leaves it alone on screen.
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY heroChanged)
    Q_PROPERTY(QVariantList seasonCards READ seasonCards NOTIFY seriesCardsChanged)
    Q_PROPERTY(QVariantList episodeCards READ episodeCards NOTIFY seriesCardsChanged)
    // The people row (at most 24 cards) and the similar row; each empty while it has none.
    Q_PROPERTY(QVariantList peopleCards READ peopleCards NOTIFY peopleAndSimilarChanged)
    Q_PROPERTY(QVariantList similarCards READ similarCards NOTIFY peopleAndSimilarChanged)
    // The poster's own flags and the cards' busy ones: one change at a time each.
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool posterWatchedBusy READ posterWatchedBusy NOTIFY changed)
    Q_PROPERTY(QVariantList busySeasons READ busySeasons NOTIFY changed)
    Q_PROPERTY(QVariantList busyEpisodes READ busyEpisodes NOTIFY changed)

public:
    using PlayerOpener =
        std::function<QCoro::Task<PlayerResult>(Navigator&, CatalogItemModel, CatalogSourceModel)>;

    explicit CatalogDetailViewState(QObject* parent = nullptr);
    ~CatalogDetailViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    QVariant itemValue() const { return QVariant::fromValue(m_item); }
    void setItem(const QVariant& item);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    QQuickItem* seasonRow() const { return m_seasonRow; }
    void setSeasonRow(QQuickItem* row);
    QQuickItem* episodeRow() const { return m_episodeRow; }
    void setEpisodeRow(QQuickItem* row);

    QString phase() const;
    QString errorMessage() const { return m_errorMessage; }
    QString itemTitle() const { return m_item.title; }
    QString skeletonPictureUrl() const { return skeletonPictureFor(m_item).value_or(QString()); }
    QString title() const { return m_title; }
    QString contentType() const;
    QString posterUrl() const { return m_pictures.poster.value_or(QString()); }
    QString backdropUrl() const { return m_pictures.backdrop.value_or(QString()); }
    QString channelLogoUrl() const { return m_pictures.channelLogo.value_or(QString()); }
    QVariant preferredSourceValue() const;
    QString preferredSourceTitle() const;
    bool hasSources() const;
    bool refreshing() const;
    int similarCount() const;
    bool favorite() const { return m_favorite; }
    bool favoriteBusy() const { return m_favoriteInFlight > 0; }
    bool watched() const;
    bool watchedBusy() const { return m_watchedInFlight > 0; }
    QString actionError() const { return m_actionError; }
    bool closing() const { return m_closeRequested; }
    QString panelKind() const;
    const QVariantMap& hero() const { return m_hero; }
    const QVariantList& seasonCards() const { return m_seasonCards; }
    const QVariantList& episodeCards() const { return m_episodeCards; }
    const QVariantList& peopleCards() const { return m_peopleCards; }
    const QVariantList& similarCards() const { return m_similarCards; }
    const QList<ContentContributorModel>& people() const { return m_people; }
    const QList<CatalogItemModel>& similar() const { return m_similar; }
    bool playing() const { return m_playing; }
    bool posterWatchedBusy() const { return m_posterWatchedBusy; }
    QVariantList busySeasons() const;
    QVariantList busyEpisodes() const;

    const std::optional<CatalogSourceModel>& preferredSource() const { return m_preferred; }
    const std::optional<CatalogDetailModel>& shownDetail() const { return m_boundDetail; }
    CatalogDetailController* controller() const { return m_controller; }
    CatalogDetailSelectionController* selection() const { return m_selection; }
    // The title as the loaded page knows it: the detail's item with the page's favourite.
    CatalogItemModel currentItem() const;

    // Tests give a stand-in player route here.
    void setPlayerOpener(PlayerOpener opener) { m_playerOpener = std::move(opener); }

    // The rules of what the page shows, apart so they can be checked.
    static std::optional<QString> skeletonPictureFor(const CatalogItemModel& item);
    static QString pageTitleFor(const CatalogDetailModel& detail);
    static CatalogDetailPictures picturesFor(const CatalogDetailModel& detail,
                                             const std::optional<CatalogSourceModel>& preferred,
                                             const QList<CatalogSourceModel>& sources);

    // Starts the load (once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    // Escape or back: the loaded page closes with its result; otherwise not taken.
    Q_INVOKABLE bool handleEscape();
    Q_INVOKABLE void closeDetail();
    // "Voltar" of the loading page: leaves with no result.
    Q_INVOKABLE void leaveWithoutResult();
    Q_INVOKABLE void goHome();

    Q_INVOKABLE void setFavorite(bool favorite);
    // The summary block's watched control: the whole series, or the movie or channel.
    Q_INVOKABLE void setWatched(bool watched);
    Q_INVOKABLE void setItemWatched(bool watched);
    Q_INVOKABLE void setSeriesWatched(bool watched);
    Q_INVOKABLE void setSeasonWatched(int season, bool watched);
    Q_INVOKABLE void playPreferred();
    // An episode card: picks its own source, then plays it.
    Q_INVOKABLE void playEpisode(const QVariant& source);
    Q_INVOKABLE void selectSourceLabel(const QString& label);
    Q_INVOKABLE void selectMovieSource(const QVariant& source);
    Q_INVOKABLE void selectSeriesSource(const QVariant& source, bool scroll = true);
    Q_INVOKABLE void scrollEpisodesToSeason(int season);
    // A person card: the person page above this page (only for a TMDB id of 1 or more);
    // nobody waits for it.
    Q_INVOKABLE void openPerson(int index);
    // A similar card: its title page takes this page's place, which closes with no result.
    Q_INVOKABLE void openSimilar(int index);

    // The hero's poster and play button, the season and episode cards: each does nothing
    // while its own change runs, and shows no message when it fails.
    Q_INVOKABLE void posterPlay();
    Q_INVOKABLE void posterToggleWatched();
    Q_INVOKABLE void posterToggleFavorite();
    Q_INVOKABLE void toggleSeasonWatched(int season);
    Q_INVOKABLE void toggleEpisodeWatched(const QVariant& episode);

    // The same operations as tasks: a gateway failure comes out of the task.
    QCoro::Task<void> changeFavorite(bool favorite);
    QCoro::Task<void> changeItemWatched(bool watched);
    QCoro::Task<void> changeSeriesWatched(bool watched);
    QCoro::Task<void> changeSeasonWatched(qint64 season, bool watched);
    QCoro::Task<void> play(CatalogSourceModel source, bool pickFirst);
    void replaceSourceProgress(const CatalogSourceModel& source);
    // An episode card's toggle: watched sends the shown source; not watched sends every
    // watched copy of the episode, one after another. The sources change once, after the
    // last answer: all of them when every call was accepted, else only the accepted ones.
    QCoro::Task<void> changeEpisodeWatched(CatalogSourceModel shown, bool watched);
    QCoro::Task<void> runPosterPlay();
    QCoro::Task<void> runPosterWatched();
    QCoro::Task<void> runPosterFavorite();
    QCoro::Task<void> runSeasonWatched(qint64 season);
    QCoro::Task<void> runEpisodeWatched(CatalogSourceModel shown);
    void pickSeriesSource(const std::optional<CatalogSourceModel>& source, bool scroll);

Q_SIGNALS:
    void sessionChanged();
    void itemChanged();
    void navigatorChanged();
    void viewChanged();
    void rowsChanged();
    void heroChanged();
    void seriesCardsChanged();
    void peopleAndSimilarChanged();
    void changed();

private:
    enum class WatchedKind { Item, Series, Season };

    void rebuild();
    void startLoading();
    void bindIfNew(const CatalogDetailModel& detail);
    // Makes a change the gateway accepted and keeps it, so that a detail asked for before
    // it (a slow refresh) gets it again instead of undoing it on screen.
    void applyLocalChange(std::function<void()> change);
    void updateContent();
    // Whether the people or similar cards changed.
    bool updatePeopleAndSimilar();
    std::optional<CatalogSourceModel> computePreferred() const;
    QList<CatalogSourceModel> selectedEpisodes() const;
    void scheduleInitialSeriesPosition();
    void afterNextFrame(std::function<void()> action);
    bool shown() const;
    static std::optional<double> maxOffsetOf(QQuickItem* row);
    void scrollSeasonsToSource(const CatalogSourceModel& source);
    void scrollEpisodesToSource(const CatalogSourceModel& source);
    void animateRow(QQuickItem* row, const title_detail::ScrollTarget& target);
    void popWithResult();
    void runAction(QCoro::Task<void> task);
    QCoro::Task<void> runActionTask(QCoro::Task<void> task);
    QCoro::Task<void> changeWatched(WatchedKind kind, std::optional<qint64> season, bool watched);

    AuthSessionModel m_session;
    CatalogItemModel m_item;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_seasonRow;
    QPointer<QQuickItem> m_episodeRow;
    CatalogDetailController* m_controller;
    CatalogDetailSelectionController* m_selection;
    PlayerOpener m_playerOpener;

    bool m_started = false;
    // The detail is asked once the page has its session and its title, even before start.
    bool m_hasSession = false;
    bool m_hasItem = false;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_failed = false;
    QString m_errorMessage;
    std::optional<CatalogDetailModel> m_boundDetail;
    // The accepted changes, each with the newest load started when it was made.
    struct LocalChange {
        quint64 newestLoad = 0;
        std::function<void()> apply;
    };
    QList<LocalChange> m_localChanges;
    bool m_focusGiven = false;
    // Waits for a frame still to come.
    struct FrameWait;
    QList<std::shared_ptr<FrameWait>> m_frameWaits;
    QString m_title;
    CatalogDetailPictures m_pictures;
    std::optional<CatalogSourceModel> m_preferred;
    bool m_favorite = false;
    int m_favoriteInFlight = 0;
    int m_watchedInFlight = 0;
    bool m_closeRequested = false;
    QString m_actionError;
    title_detail::SeriesEpisodeState m_series;
    QVariantMap m_hero;
    QVariantList m_seasonCards;
    QVariantList m_episodeCards;
    QList<ContentContributorModel> m_people;
    QList<CatalogItemModel> m_similar;
    QVariantList m_peopleCards;
    QVariantList m_similarCards;
    bool m_playing = false;
    bool m_posterWatchedBusy = false;
    QSet<qint64> m_busySeasons;
    QSet<qint64> m_busyEpisodes;
};

}  // namespace corvane
