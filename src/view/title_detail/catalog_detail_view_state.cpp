/*
 * Drives the title page: it loads the detail, derives what is shown, and runs playback, favourite
 * and watched actions. The load starts once session and item are set; rebuild reads its phase,
 * bindIfNew takes in a new detail, and updateContent derives hero, cards and pictures in one pass.
 * Gateway changes run as coroutines and alter the page through applyLocalChange once accepted; the
 * selection's changed() then leads back to updateContent. Scrolls wait in afterNextFrame for the
 * changed page to be drawn. A coroutine that touches the page after a wait checks its guard first,
 * as the page may be gone.
 */
#include "view/title_detail/catalog_detail_view_state.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QSignalBlocker>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <exception>

#include "controller/attempt.h"
#include "controller/error_text.h"
#include "service/gateway/favorite_service.h"
#include "service/gateway/playback_service.h"
#include "utils/guarded.h"
#include "utils/iso_date.h"
#include "utils/log.h"
#include "view/person/person_page_launcher.h"
#include "view/player/player_launcher.h"
#include "view/title_detail/catalog_detail_helpers.h"
#include "view/title_detail/catalog_detail_hero.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_people.h"
#include "view/title_detail/catalog_detail_playback.h"
#include "view/title_detail/catalog_detail_series_widgets.h"

namespace corvane {

namespace {

// Taking item and source by value keeps them in the coroutine's frame, so they stay valid when the
// caller's own copies are gone.
QCoro::Task<PlayerResult> openRealPlayer(Navigator& navigator, CatalogItemModel item,
                                         CatalogSourceModel source) {
    PlayerResult result = co_await openPlayer(navigator, std::move(item), std::move(source), false);
    co_return result;
}

// Answers true and moves fresh in only when it differs from kept. updateContent emits its signals
// by this answer, so equal lists do not make the cards be built again. Both parameters share T, so
// fresh has to be an rvalue; passing a plain variable does not compile.
template <typename T>
bool replaceIfChanged(T& kept, T&& fresh) {
    if (kept == fresh) {
        return false;
    }
    kept = std::move(fresh);
    return true;
}

}  // namespace

// A wait for the frame that shows the page's latest change: its flags are set on the render
// thread, read on this one.
struct CatalogDetailViewState::FrameWait {
    // synced says the scene was copied to the render side after the request, and shown says a swap
    // followed that copy; a swap without synced belongs to an older frame.
    std::atomic_bool synced{false};
    std::atomic_bool shown{false};
    QMetaObject::Connection sync;
    QMetaObject::Connection swap;
    QMetaObject::Connection take;

    void disconnectAll() {
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        QObject::disconnect(take);
    }
};

CatalogDetailViewState::CatalogDetailViewState(QObject* parent)
    : QObject(parent),
      m_controller(new CatalogDetailController(CatalogDetailTimings{}, this)),
      m_selection(new CatalogDetailSelectionController(this)),
      m_playerOpener([](Navigator& navigator, CatalogItemModel item, CatalogSourceModel source) {
          return openRealPlayer(navigator, std::move(item), std::move(source));
      }) {
    // The controller stays unconnected until start(), so an early answer does not reach rebuild
    // while the page is still being made. The selection can be connected now because updateContent
    // returns at once until a detail is bound.
    connect(m_selection, &CatalogDetailSelectionController::changed, this,
            &CatalogDetailViewState::updateContent);
}

CatalogDetailViewState::~CatalogDetailViewState() {
    // The sync and swap connections have the window as their receiver, so the end of this object
    // does not end them. Left in place they would go on firing with each frame of the window.
    for (const auto& wait : std::as_const(m_frameWaits)) {
        wait->disconnectAll();
    }
    // Both children are deleted by the QObject base, after this class's members are gone. Cutting
    // their signals first keeps dispose() and their own destruction from calling into those
    // members.
    disconnect(m_controller, nullptr, this, nullptr);
    disconnect(m_selection, nullptr, this, nullptr);
    m_controller->dispose();
}

void CatalogDetailViewState::setSession(const QVariant& session) {
    // A value of another type leaves the session and m_hasSession as they were, so it cannot start
    // a load.
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    m_session = session.value<AuthSessionModel>();
    m_hasSession = true;
    Q_EMIT sessionChanged();
    startLoading();
}

void CatalogDetailViewState::setItem(const QVariant& item) {
    if (!item.canConvert<CatalogItemModel>()) {
        return;
    }
    m_item = item.value<CatalogItemModel>();
    m_hasItem = true;
    // Once a detail is loaded the flag comes from it or from an accepted toggle, and an item set
    // later must not overwrite that.
    if (!m_loaded) {
        m_favorite = m_item.isFavorite;
    }
    Q_EMIT itemChanged();
    startLoading();
}

void CatalogDetailViewState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void CatalogDetailViewState::setView(QQuickItem* view) {
    if (m_view != view) {
        m_view = view;
        Q_EMIT viewChanged();
    }
}

void CatalogDetailViewState::setSeasonRow(QQuickItem* row) {
    if (m_seasonRow != row) {
        m_seasonRow = row;
        Q_EMIT rowsChanged();
    }
}

void CatalogDetailViewState::setEpisodeRow(QQuickItem* row) {
    if (m_episodeRow != row) {
        m_episodeRow = row;
        Q_EMIT rowsChanged();
    }
}

// ---- what the page shows

std::optional<QString> CatalogDetailViewState::skeletonPictureFor(const CatalogItemModel& item) {
    // An empty backdrop text counts as none, so the poster gets its turn.
    if (auto backdrop = title_detail::nonEmpty(item.backdropUrl)) {
        return backdrop;
    }
    return title_detail::nonEmpty(item.posterUrl);
}

QString CatalogDetailViewState::pageTitleFor(const CatalogDetailModel& detail) {
    return title_detail::pageTitle(detail);
}

CatalogDetailPictures CatalogDetailViewState::picturesFor(
    const CatalogDetailModel& detail, const std::optional<CatalogSourceModel>& preferred,
    const QList<CatalogSourceModel>& sources) {
    // The order is fixed by the inputs: the poster needs the channel logo, and the backdrop needs
    // the poster.
    CatalogDetailPictures pictures;
    pictures.channelLogo = title_detail::channelLogo(detail, sources, preferred);
    pictures.poster = title_detail::pagePosterUrl(detail, pictures.channelLogo);
    pictures.backdrop = title_detail::pageBackdropUrl(detail, pictures.poster);
    return pictures;
}

QString CatalogDetailViewState::phase() const {
    if (m_loaded) {
        return QStringLiteral("loaded");
    }
    return m_failed ? QStringLiteral("error") : QStringLiteral("loading");
}

QString CatalogDetailViewState::contentType() const {
    // The bound detail outranks the item the page was opened with, which answers only until a
    // detail arrives.
    return m_boundDetail ? m_boundDetail->item.contentType : m_item.contentType;
}

QVariant CatalogDetailViewState::preferredSourceValue() const {
    // An empty QVariant reaches QML as undefined, not as null.
    return m_preferred ? QVariant::fromValue(*m_preferred) : QVariant();
}

QString CatalogDetailViewState::preferredSourceTitle() const {
    if (!m_preferred) {
        return QString();
    }
    // Season 1, episode 3 titled "Pilot" reads "T1 E3 · Pilot", without the zero padding of the
    // card label. When either number is missing the raw title stands in.
    if (m_preferred->seasonNumber && m_preferred->episodeNumber) {
        QString text = QStringLiteral("T%1 E%2")
                           .arg(*m_preferred->seasonNumber)
                           .arg(*m_preferred->episodeNumber);
        if (m_preferred->episodeTitle && !m_preferred->episodeTitle->isEmpty()) {
            text += QStringLiteral(" · ") + *m_preferred->episodeTitle;
        }
        return text;
    }
    return m_preferred->rawTitle;
}

bool CatalogDetailViewState::hasSources() const {
    return !m_selection->sources().isEmpty();
}

bool CatalogDetailViewState::refreshing() const {
    return m_controller->refreshing();
}

int CatalogDetailViewState::similarCount() const {
    const auto payload = m_controller->payload();
    return payload ? static_cast<int>(payload->similar.size()) : 0;
}

QString CatalogDetailViewState::panelKind() const {
    return title_detail::panelKind(contentType());
}

QVariantList CatalogDetailViewState::busySeasons() const {
    QVariantList out;
    for (qint64 season : m_busySeasons) {
        out.append(season);
    }
    return out;
}

QVariantList CatalogDetailViewState::busyEpisodes() const {
    QVariantList out;
    for (qint64 id : m_busyEpisodes) {
        out.append(id);
    }
    return out;
}

bool CatalogDetailViewState::watched() const {
    const auto& sources = m_selection->sources();
    // A series is judged over the sources of all its groups. Other types go by the preferred
    // source alone, so a movie with several sources shows the state of the one that would play.
    if (contentType() == QLatin1String("series")) {
        return title_detail::isSeriesWatched(sources);
    }
    return m_preferred && m_preferred->isWatched;
}

CatalogItemModel CatalogDetailViewState::currentItem() const {
    // A toggle changes m_favorite alone and leaves both base items as they were, so the flag is
    // laid over a copy. play() hands this copy to the player.
    const CatalogItemModel& base = m_boundDetail ? m_boundDetail->item : m_item;
    return base.copyWith({.isFavorite = m_favorite});
}

// ---- load states

void CatalogDetailViewState::start() {
    // A second call would connect rebuild twice and run it two times for each notification.
    if (m_started) {
        return;
    }
    m_started = true;
    m_favorite = m_item.isFavorite;
    connect(m_controller, &CatalogDetailController::changed, this,
            &CatalogDetailViewState::rebuild);
    startLoading();
    rebuild();
}

// The detail is asked as soon as the page has its session and its title, while the rest of
// it is still being made: the request leaves then, and its answer may be in before the page's
// first frame. Its outcome is read by start's rebuild and the notifications after it.
void CatalogDetailViewState::startLoading() {
    if (m_loadStarted || !m_hasSession || !m_hasItem) {
        return;
    }
    // Set before the request goes out, so setSession, setItem and start can each call this and the
    // load is still asked for once. A session or item set afterwards does not start another.
    m_loadStarted = true;
    m_controller->loadInitial(m_session.accessToken, m_item.id);
}

void CatalogDetailViewState::retry() {
    m_controller->retry();
    rebuild();
}

void CatalogDetailViewState::rebuild() {
    const auto& payload = m_controller->payload();
    switch (m_controller->phase()) {
        case CatalogDetailController::Phase::Loading:
            // Only the phase flags and the message change here. m_boundDetail and the selection
            // stay, so a retry that brings an equal detail does not bind it again.
            m_loaded = false;
            m_failed = false;
            m_errorMessage.clear();
            Q_EMIT changed();
            return;
        case CatalogDetailController::Phase::Failed:
            m_loaded = false;
            m_failed = true;
            m_errorMessage = m_controller->errorText();
            Q_EMIT changed();
            return;
        case CatalogDetailController::Phase::Loaded:
            break;
    }
    if (!payload) {
        return;
    }
    m_failed = false;
    m_errorMessage.clear();
    m_controller->scheduleOnDemandRefresh(payload->detail.onDemand);
    // Read before m_loaded is set, as it marks the step into the loaded state, when the page takes
    // the focus. m_focusGiven limits that to once, so a page that failed and was retried later
    // does not grab the focus again.
    const bool first = !m_loaded;
    m_loaded = true;
    // Binding comes first because updateContent reads m_boundDetail and the selection.
    // updateContent runs even when the detail was not new, since the similar titles in the payload
    // can change by themselves.
    bindIfNew(payload->detail);
    updateContent();
    if (first && !m_focusGiven) {
        m_focusGiven = true;
        afterNextFrame([this] {
            // By the time the frame is shown the page may be hidden or closing. A true answer also
            // means m_view is set, which the next line relies on.
            if (shown()) {
                m_view->forceActiveFocus();
                // Play starts from this page: the media engine and the player screen are
                // readied while it is read, once its hero is on screen.
                preparePlayerScreen(m_navigator);
            }
        });
    }
}

void CatalogDetailViewState::bindIfNew(const CatalogDetailModel& detail) {
    // An equal detail is skipped, so a notification that brought only other news does not reset
    // the sources to the gateway's earlier answer.
    if (m_boundDetail && *m_boundDetail == detail) {
        return;
    }
    // A change made before this load started is in its answer; a later one is not, and
    // is made again over it.
    const quint64 asked = m_controller->payloadLoadSerial();
    // A change made while load 2 was the newest carries newestLoad 2. The answer of load 2 keeps
    // it, as 2 < 2 is false, and it is made again below; the answer of load 3 drops it.
    m_localChanges.removeIf([asked](const LocalChange& c) { return c.newestLoad < asked; });
    m_boundDetail = detail;
    // The flag and the sources are reset to the answer before the replay, because the kept changes
    // are meant to land on top of them.
    m_favorite = detail.item.isFavorite;
    m_selection->bindDetail(detail);
    // The page is rebuilt once, by the caller, with every change in.
    const QSignalBlocker quiet(m_selection);
    for (const LocalChange& change : m_localChanges) {
        change.apply();
    }
}

void CatalogDetailViewState::applyLocalChange(std::function<void()> change) {
    // The change is stored with the newest load's serial and then run, so a load already under way
    // cannot undo it when its answer is bound. It may run again at a later bind, so it has to set
    // a fixed value instead of flipping the current one, and must hold its data by value.
    m_localChanges.append({m_controller->latestLoadSerial(), change});
    change();
}

void CatalogDetailViewState::updateContent() {
    if (!m_boundDetail) {
        return;
    }
    m_title = pageTitleFor(*m_boundDetail);
    const QString type = contentType();
    const auto& sources = m_selection->sources();
    const auto& label = m_selection->selectedSourceLabel();
    QVariantList seasonCards;
    QVariantList episodeCards;
    if (type == QLatin1String("series")) {
        // The episode row is built once per build and gives the preferred episode too.
        const QList<CatalogSourceModel> episodes =
            title_detail::episodesForSelectedSource(sources, label);
        // The preferred episode is settled before the cards because it decides both selections:
        // its numbers or id mark the episode card, and its season number marks the season card.
        m_preferred = title_detail::preferredSeriesSource(episodes, m_series.selected());
        episodeCards = title_detail::episodeCardValues(episodes, m_preferred);
        seasonCards =
            title_detail::seasonCardValues(m_boundDetail->seasons, sources, label,
                                           m_preferred ? m_preferred->seasonNumber : std::nullopt);
    } else {
        m_preferred = computePreferred();
    }
    // The pictures need m_preferred, and the hero below needs the poster, which fixes this step
    // between the two.
    m_pictures = picturesFor(*m_boundDetail, m_preferred, sources);
    const bool rowsBelowNew = updatePeopleAndSimilar();
    QVariantMap hero = title_detail::heroValues(m_boundDetail->item, m_boundDetail->detail, m_title,
                                                m_pictures.poster, m_preferred, sources, label,
                                                m_selection->selectedMovieSourceId());
    // Each part is handed on only when it changed: the similar titles coming in, or a
    // choice in one row, leave the hero and the other rows as they are on screen.
    const bool heroNew = replaceIfChanged(m_hero, std::move(hero));
    const bool seasonsNew = replaceIfChanged(m_seasonCards, std::move(seasonCards));
    const bool episodesNew = replaceIfChanged(m_episodeCards, std::move(episodeCards));
    scheduleInitialSeriesPosition();
    // Signals go out only after every member has its new value, so a binding that runs on the
    // first of them does not read a new hero beside old cards.
    if (heroNew) {
        Q_EMIT heroChanged();
    }
    if (seasonsNew || episodesNew) {
        Q_EMIT seriesCardsChanged();
    }
    if (rowsBelowNew) {
        Q_EMIT peopleAndSimilarChanged();
    }
    // Sent even when no part compared as new: the title, the pictures and the preferred source are
    // replaced above without a comparison and have no signal of their own here.
    Q_EMIT changed();
}

QList<CatalogSourceModel> CatalogDetailViewState::selectedEpisodes() const {
    return title_detail::episodesForSelectedSource(m_selection->sources(),
                                                   m_selection->selectedSourceLabel());
}

std::optional<CatalogSourceModel> CatalogDetailViewState::computePreferred() const {
    return title_detail::preferredSource(contentType(), m_selection->sources(),
                                         m_selection->selectedSourceLabel(),
                                         m_selection->selectedMovieSourceId(), m_series.selected());
}

bool CatalogDetailViewState::updatePeopleAndSimilar() {
    // m_people and m_similar are renewed together with their cards and in the same order, so the
    // index a card sends back is the right one for openPerson and openSimilar.
    m_people = title_detail::listedPeople(m_boundDetail->contributors);
    QVariantList peopleCards;
    for (const ContentContributorModel& person : m_people) {
        peopleCards.append(title_detail::personCardValues(person));
    }
    const auto& payload = m_controller->payload();
    m_similar = payload ? payload->similar : QList<CatalogItemModel>();
    QVariantList similarCards;
    for (const CatalogItemModel& item : m_similar) {
        similarCards.append(title_detail::similarCardValues(item));
    }
    const bool peopleNew = replaceIfChanged(m_peopleCards, std::move(peopleCards));
    // The call stands to the left of the || so that it runs in either case. With peopleNew first,
    // a change in the people would skip it and the new similar cards would not be stored.
    return replaceIfChanged(m_similarCards, std::move(similarCards)) || peopleNew;
}

// ---- ways out

void CatalogDetailViewState::openPerson(int index) {
    // The currentItem test drops a tap that arrives when another page is already on top, so a
    // quick double tap does not open two person pages.
    if (index < 0 || index >= m_people.size() || !m_navigator ||
        m_navigator->currentItem() != m_view) {
        return;
    }
    const ContentContributorModel& person = m_people.at(index);
    // This also protects the dereference of entityTmdbId below, since a true answer means that an
    // id is present.
    if (!title_detail::opensPersonPage(person)) {
        return;
    }
    openPersonPage(*m_navigator, m_session, *person.entityTmdbId, person.name, person.profileUrl);
}

void CatalogDetailViewState::openSimilar(int index) {
    // A requested close blocks the replacement as well. While it waits for a favourite answer the
    // page is still current, and replacing it then would leave popWithResult with another page on
    // top and no result to give.
    if (index < 0 || index >= m_similar.size() || !m_navigator ||
        m_navigator->currentItem() != m_view || m_closeRequested) {
        return;
    }
    m_navigator->replace(QString::fromLatin1(kCatalogDetailViewComponent),
                         catalogDetailRouteProperties(m_session, m_similar.at(index)));
}

bool CatalogDetailViewState::handleEscape() {
    // Until the detail is loaded the key is reported as not handled, and the page does not close
    // through closeDetail with a favourite result.
    if (!m_loaded) {
        return false;
    }
    closeDetail();
    return true;
}

void CatalogDetailViewState::closeDetail() {
    if (m_closeRequested) {
        return;
    }
    // Set before the pop, so a repeated close returns early and the actions that test this flag
    // start nothing new. When a favourite change is still on its way, changeFavorite does the pop
    // once its count is back at 0.
    m_closeRequested = true;
    Q_EMIT changed();
    // A favourite change on its way decides the flag the opener gets: wait for it.
    if (m_favoriteInFlight == 0) {
        popWithResult();
    }
}

void CatalogDetailViewState::popWithResult() {
    // A pop takes away whatever page is on top, so without this test a late call would close a
    // different page.
    if (!m_navigator || m_navigator->currentItem() != m_view) {
        return;
    }
    CatalogDetailResult result;
    result.favorite = m_favorite;
    m_navigator->pop(QVariant::fromValue(result));
}

void CatalogDetailViewState::leaveWithoutResult() {
    if (m_navigator && m_navigator->currentItem() == m_view) {
        m_navigator->pop();
    }
}

void CatalogDetailViewState::goHome() {
    if (m_navigator) {
        m_navigator->popToFirst();
    }
}

// ---- gateway changes

void CatalogDetailViewState::runAction(QCoro::Task<void> task) {
    (void)runActionTask(std::move(task));
}

// Carries an action that nobody waits for. attempt() turns an exception into an Outcome, which
// matters because no caller is left to catch one, and the failure text goes into m_actionError.
// The guard is tested first: if the page went away during the wait, not even the message may be
// written.
QCoro::Task<void> CatalogDetailViewState::runActionTask(QCoro::Task<void> task) {
    auto alive = guard(this);
    const Outcome<void> done = co_await attempt(std::move(task));
    QString failure;
    if (!done) {
        failure = done.errorText();
    }
    if (!alive || failure.isEmpty()) {
        co_return;
    }
    qCDebug(lcUiState).noquote() << "[CatalogDetail] action failed:" << failure;
    m_actionError = failure;
    Q_EMIT changed();
}

void CatalogDetailViewState::setFavorite(bool favorite) {
    runAction(changeFavorite(favorite));
}

QCoro::Task<void> CatalogDetailViewState::changeFavorite(bool favorite) {
    // The gateway call toggles and carries no wanted value, so asking for the state already held
    // would turn it the wrong way. A closing page takes no new change either, because its pop is
    // waiting for the count to reach 0.
    if (favorite == m_favorite || m_closeRequested) {
        co_return;
    }
    auto alive = guard(this);
    const QString token = m_session.accessToken;
    const qint64 itemId = currentItem().id;
    m_actionError.clear();
    // A count and not a flag, so that with overlapping requests a closing page waits for the last
    // answer.
    ++m_favoriteInFlight;
    Q_EMIT changed();
    const FavoriteService favorites;
    const Outcome<bool> answer = co_await attempt(favorites.toggle(token, itemId));
    if (!alive) {
        co_return;
    }
    // Lowered after a failure too, and before the test for a pending close; otherwise a failed
    // change would keep a closing page from popping.
    --m_favoriteInFlight;
    if (answer) {
        // The gateway's answer decides the flag, not the value asked for. It goes through
        // applyLocalChange so that a detail requested earlier does not bring the old flag back.
        applyLocalChange([this, now = *answer] { m_favorite = now; });
    }
    Q_EMIT changed();
    if (m_closeRequested && m_favoriteInFlight == 0) {
        popWithResult();
    }
    // Thrown last, when the count is settled and a pending close has been served. The caller
    // decides what becomes of it: runActionTask shows the text, quietly only logs it.
    if (!answer) {
        std::rethrow_exception(answer.failure());
    }
}

void CatalogDetailViewState::setWatched(bool watched) {
    if (contentType() == QLatin1String("series")) {
        setSeriesWatched(watched);
    } else {
        setItemWatched(watched);
    }
}

void CatalogDetailViewState::setItemWatched(bool watched) {
    runAction(changeItemWatched(watched));
}

void CatalogDetailViewState::setSeriesWatched(bool watched) {
    runAction(changeSeriesWatched(watched));
}

void CatalogDetailViewState::setSeasonWatched(int season, bool watched) {
    runAction(changeSeasonWatched(season, watched));
}

QCoro::Task<void> CatalogDetailViewState::changeItemWatched(bool watched) {
    co_await changeWatched(WatchedKind::Item, std::nullopt, watched);
}

QCoro::Task<void> CatalogDetailViewState::changeSeriesWatched(bool watched) {
    co_await changeWatched(WatchedKind::Series, std::nullopt, watched);
}

QCoro::Task<void> CatalogDetailViewState::changeSeasonWatched(qint64 season, bool watched) {
    co_await changeWatched(WatchedKind::Season, season, watched);
}

// Item and Series send the same request, without a season number; kind matters only afterwards,
// when it picks the local change to make. Season needs season to be set, because the local change
// dereferences it.
QCoro::Task<void> CatalogDetailViewState::changeWatched(WatchedKind kind,
                                                        std::optional<qint64> season,
                                                        bool watched) {
    auto alive = guard(this);
    const QString token = m_session.accessToken;
    const qint64 itemId = currentItem().id;
    m_actionError.clear();
    ++m_watchedInFlight;
    Q_EMIT changed();
    const PlaybackService playback;
    WatchedScope scope;
    scope.seasonNumber = season;
    const auto answer = co_await attempt(playback.setWatched(token, itemId, watched, scope));
    if (!alive) {
        co_return;
    }
    --m_watchedInFlight;
    if (!answer) {
        // The count has dropped, so the page is told before the error leaves this coroutine. No
        // source is changed on this path.
        Q_EMIT changed();
        std::rethrow_exception(answer.failure());
    }
    // Only now, with the gateway's yes, do the sources change.
    applyLocalChange([this, kind, season, watched] {
        // The captured values are copies because this can run again when a later detail is bound,
        // long after the coroutine has ended.
        switch (kind) {
            case WatchedKind::Item:
                m_selection->setAllSourcesWatched(watched);
                break;
            case WatchedKind::Series:
                m_selection->setSeriesWatched(watched);
                break;
            case WatchedKind::Season:
                m_selection->setSeasonWatched(*season, watched);
                break;
        }
    });
    Q_EMIT changed();
}

// ---- choices and playback

void CatalogDetailViewState::selectSourceLabel(const QString& label) {
    m_selection->selectSourceLabel(label);
}

void CatalogDetailViewState::selectMovieSource(const QVariant& source) {
    if (!source.canConvert<CatalogSourceModel>()) {
        return;
    }
    m_selection->selectMovieSource(source.value<CatalogSourceModel>());
}

void CatalogDetailViewState::selectSeriesSource(const QVariant& source, bool scroll) {
    if (!source.canConvert<CatalogSourceModel>()) {
        return;
    }
    pickSeriesSource(source.value<CatalogSourceModel>(), scroll);
}

void CatalogDetailViewState::pickSeriesSource(const std::optional<CatalogSourceModel>& source,
                                              bool scroll) {
    // select() refuses an absent source, so a lookup result can be passed straight in and *source
    // below is valid.
    if (!m_series.select(source)) {
        return;
    }
    // The new choice is put into the cards first, so the frame waited for below is one that
    // already shows it.
    updateContent();
    if (scroll) {
        // Copied because source refers to the caller's value and the action runs a frame later.
        const CatalogSourceModel target = *source;
        afterNextFrame([this, target] {
            if (shown()) {
                scrollSeasonsToSource(target);
                scrollEpisodesToSource(target);
            }
        });
    }
}

void CatalogDetailViewState::playPreferred() {
    if (m_preferred) {
        runAction(play(*m_preferred, false));
    }
}

void CatalogDetailViewState::playEpisode(const QVariant& source) {
    if (source.canConvert<CatalogSourceModel>()) {
        runAction(play(source.value<CatalogSourceModel>(), true));
    }
}

QCoro::Task<void> CatalogDetailViewState::play(CatalogSourceModel source, bool pickFirst) {
    auto alive = guard(this);
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator || m_closeRequested) {
        co_return;
    }
    if (pickFirst) {
        // The tapped episode becomes the page's pick before the player opens, so the page already
        // stands on it when the player closes without a progress record.
        pickSeriesSource(source, true);
    }
    // Taken before the wait, so the test for a live channel below goes by the item that was played
    // even if another detail was bound in the meantime.
    const CatalogItemModel item = currentItem();
    const PlayerResult result = co_await m_playerOpener(*navigator, item, source);
    // A channel's play result is not taken back.
    if (!alive || item.contentType == QLatin1String("live")) {
        co_return;
    }
    if (const auto played = title_detail::sourceFromPlayerResult(source, result)) {
        replaceSourceProgress(*played);
    }
}

void CatalogDetailViewState::replaceSourceProgress(const CatalogSourceModel& source) {
    // The merge comes first because the episode picked next is copied out of the updated list.
    // After a finished episode 3 with a play date, the list holds it as watched and episode 4
    // becomes the pick, with both rows scrolling to it. For other content types the lookup gives
    // none and pickSeriesSource does nothing.
    applyLocalChange([this, source] { m_selection->replaceSource(source); });
    pickSeriesSource(
        title_detail::seriesSourceAfterPlayback(contentType(), m_selection->sources(),
                                                m_selection->selectedSourceLabel(), source),
        true);
}

// ---- positioning of the series rows

bool CatalogDetailViewState::shown() const {
    return m_view && m_view->isVisible() && !m_closeRequested;
}

void CatalogDetailViewState::afterNextFrame(std::function<void()> action) {
    QQuickWindow* window = m_view ? m_view->window() : nullptr;
    // A window that is not exposed need not draw any frame, so waiting for one could hold the
    // action back for good. The zero timer runs it on the next turn of the event loop, and having
    // this object as context it is dropped when the page goes.
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, this, std::move(action));
        return;
    }
    // The frame that shows what was just changed is the first one synchronised from now
    // on: the frame the render thread may still be drawing holds the scene as it was, and
    // work started on its swap would compete with drawing the new one.
    auto wait = std::make_shared<FrameWait>();
    // A direct connection runs on the thread that emits, which is the render thread under a
    // threaded render loop. The two flags are therefore set in the true order of copy and swap,
    // without waiting for this thread's event loop.
    wait->sync = connect(
        window, &QQuickWindow::afterSynchronizing, window, [wait] { wait->synced = true; },
        Qt::DirectConnection);
    wait->swap = connect(
        window, &QQuickWindow::frameSwapped, window,
        [wait] {
            if (wait->synced) {
                wait->shown = true;
            }
        },
        Qt::DirectConnection);
    // Queued, so the action runs on the thread of this object. A delivery that finds shown still
    // false leaves the wait in place for the next swap. More than one delivery may be queued
    // before the disconnect; removeOne succeeds for the first alone, so the action runs once.
    wait->take = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, wait, action = std::move(action)] {
            if (!wait->shown || !m_frameWaits.removeOne(wait)) {
                return;
            }
            wait->disconnectAll();
            action();
        },
        Qt::QueuedConnection);
    // Ended with the page when it goes before that frame.
    m_frameWaits.append(wait);
    // An idle scene draws nothing, so a frame has to be asked for; otherwise the action would wait
    // until something else changed on screen.
    window->update();
}

void CatalogDetailViewState::scheduleInitialSeriesPosition() {
    // A true answer has already stored the episode's id, so the next updateContent does not queue
    // this scroll again. It also means that m_preferred is set, as the dereference below needs.
    if (!m_series.takeInitialPosition(contentType(), m_preferred)) {
        return;
    }
    const CatalogSourceModel target = *m_preferred;
    afterNextFrame([this, target] {
        if (shown()) {
            scrollSeasonsToSource(target);
            scrollEpisodesToSource(target);
        }
    });
}

std::optional<double> CatalogDetailViewState::maxOffsetOf(QQuickItem* row) {
    // A row without a width has not been laid out. The absent value travels through the scroll
    // functions and comes out as no target, so nothing moves.
    if (!row || row->width() <= 0) {
        return std::nullopt;
    }
    // Content 1980 wide in a row of 800 can scroll to 1180; content of 500 fits, and the result is
    // 0 instead of -300.
    return std::max<double>(0, row->property("contentWidth").toDouble() - row->width());
}

void CatalogDetailViewState::animateRow(QQuickItem* row, const title_detail::ScrollTarget& target) {
    // Already there: an animation would only hold the row against the user's own scroll.
    if (std::abs(row->property("contentX").toDouble() - target.offset) < 0.5) {
        return;
    }
    // The row is the animation's parent, so an animation still running goes with the row; one that
    // finishes deletes itself. With no start value set, it begins at the contentX the row has now.
    auto* animation = new QPropertyAnimation(row, "contentX", row);
    animation->setDuration(target.durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target.offset);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CatalogDetailViewState::scrollSeasonsToSource(const CatalogSourceModel& source) {
    if (!m_boundDetail) {
        return;
    }
    if (const auto target = title_detail::seasonScrollTarget(m_boundDetail->seasons, source,
                                                             maxOffsetOf(m_seasonRow))) {
        animateRow(m_seasonRow, *target);
    }
}

void CatalogDetailViewState::scrollEpisodesToSource(const CatalogSourceModel& source) {
    if (const auto target = title_detail::episodeScrollTarget(selectedEpisodes(), source,
                                                              maxOffsetOf(m_episodeRow))) {
        animateRow(m_episodeRow, *target);
    }
}

void CatalogDetailViewState::scrollEpisodesToSeason(int season) {
    const auto tap =
        title_detail::seasonTap(m_selection->sources(), m_selection->selectedSourceLabel(), season,
                                maxOffsetOf(m_episodeRow));
    if (!tap.episode) {
        return;
    }
    // The season's episode becomes the preferred one; the seasons row stays where it is.
    m_series.markPositioned(tap.episode->id);
    pickSeriesSource(tap.episode, false);
    // The pick changes neither the sources nor the label, so the row keeps its cards and the
    // offset worked out before it still holds.
    if (tap.episodeScroll) {
        animateRow(m_episodeRow, *tap.episodeScroll);
    }
}

// ---- the hero's poster and the series cards

namespace {

// These controls show no message: the control is usable again and its state stays, since
// the page changes its data only after the gateway accepted.
QCoro::Task<void> quietly(QCoro::Task<void> task, const char* what) {
    // The callers discard this task, so no exception may pass beyond it. By the time one arrives
    // here, the coroutine inside has already cleared its busy mark.
    try {
        co_await std::move(task);
    } catch (...) {
        qCDebug(lcUiState).noquote()
            << "[CatalogDetail]" << what << "failed:" << errorText(std::current_exception());
    }
}

}  // namespace

void CatalogDetailViewState::posterPlay() {
    (void)quietly(runPosterPlay(), "play");
}

void CatalogDetailViewState::posterToggleWatched() {
    (void)quietly(runPosterWatched(), "watched");
}

void CatalogDetailViewState::posterToggleFavorite() {
    (void)quietly(runPosterFavorite(), "favourite");
}

void CatalogDetailViewState::toggleSeasonWatched(int season) {
    (void)quietly(runSeasonWatched(season), "season watched");
}

void CatalogDetailViewState::toggleEpisodeWatched(const QVariant& episode) {
    if (episode.canConvert<CatalogSourceModel>()) {
        (void)quietly(runEpisodeWatched(episode.value<CatalogSourceModel>()), "episode watched");
    }
}

QCoro::Task<void> CatalogDetailViewState::runPosterPlay() {
    // A second press is dropped until the player has closed, because m_playing stays set for the
    // whole wait.
    if (m_playing || !m_preferred) {
        co_return;
    }
    // The source preferred when the hero was built, whatever happens while the player runs.
    const CatalogSourceModel source = *m_preferred;
    auto alive = guard(this);
    // The mark is set before the wait and cleared after success and failure alike, since attempt()
    // holds an error back until it is thrown again below. The guard comes before the first member
    // is touched. The poster, season and episode watched toggles follow the same pattern.
    m_playing = true;
    Q_EMIT changed();
    const Outcome<void> played = co_await attempt(play(source, false));
    if (!alive) {
        co_return;
    }
    m_playing = false;
    Q_EMIT changed();
    if (!played) {
        std::rethrow_exception(played.failure());
    }
}

QCoro::Task<void> CatalogDetailViewState::runPosterWatched() {
    const QString type = contentType();
    if (m_posterWatchedBusy || !title_detail::hasPosterWatchedAction(type)) {
        co_return;
    }
    // The wanted state is fixed before the request, from the sources as they are at the press; an
    // answer or refresh arriving during the wait does not turn it round.
    const bool watched = !title_detail::heroWatched(type, m_selection->sources());
    auto alive = guard(this);
    m_posterWatchedBusy = true;
    Q_EMIT changed();
    Outcome<void> changedNow;
    if (type == QLatin1String("series")) {
        changedNow = co_await attempt(changeSeriesWatched(watched));
    } else {
        changedNow = co_await attempt(changeItemWatched(watched));
    }
    if (!alive) {
        co_return;
    }
    m_posterWatchedBusy = false;
    Q_EMIT changed();
    if (!changedNow) {
        std::rethrow_exception(changedNow.failure());
    }
}

QCoro::Task<void> CatalogDetailViewState::runPosterFavorite() {
    // During a request m_favorite still holds the old value, so a second press would ask for the
    // same state, pass the test in changeFavorite and send a second toggle that undoes the first.
    if (favoriteBusy()) {
        co_return;
    }
    const bool wanted = !m_favorite;
    co_await changeFavorite(wanted);
}

QCoro::Task<void> CatalogDetailViewState::runSeasonWatched(qint64 season) {
    // The mark is kept for each season, so two seasons can be changed at the same time while one
    // season refuses a second tap until its answer is in.
    if (m_busySeasons.contains(season)) {
        co_return;
    }
    // The same function decides the card's check mark, so the toggle reverses what the card shows,
    // including a season that the current label does not hold.
    const bool watched = !title_detail::seasonCardWatched(m_selection->sources(), season,
                                                          m_selection->selectedSourceLabel());
    auto alive = guard(this);
    m_busySeasons.insert(season);
    Q_EMIT changed();
    const Outcome<void> changedNow = co_await attempt(changeSeasonWatched(season, watched));
    if (!alive) {
        co_return;
    }
    m_busySeasons.remove(season);
    Q_EMIT changed();
    if (!changedNow) {
        std::rethrow_exception(changedNow.failure());
    }
}

QCoro::Task<void> CatalogDetailViewState::runEpisodeWatched(CatalogSourceModel shown) {
    // Busy marks go by source id, so other episodes stay usable during this request.
    if (m_busyEpisodes.contains(shown.id)) {
        co_return;
    }
    const qint64 id = shown.id;
    // The state to reverse is the one the tapped card carried, which is what the user saw, and not
    // a fresh lookup in the sources.
    const bool watched = !shown.isWatched;
    auto alive = guard(this);
    m_busyEpisodes.insert(id);
    Q_EMIT changed();
    const Outcome<void> changedNow = co_await attempt(changeEpisodeWatched(shown, watched));
    if (!alive) {
        co_return;
    }
    m_busyEpisodes.remove(id);
    Q_EMIT changed();
    if (!changedNow) {
        std::rethrow_exception(changedNow.failure());
    }
}

QCoro::Task<void> CatalogDetailViewState::changeEpisodeWatched(CatalogSourceModel shown,
                                                               bool watched) {
    auto alive = guard(this);
    const QString token = m_session.accessToken;
    const qint64 itemId = currentItem().id;
    // The ids are worked out once, before the first wait, so a refresh that arrives between two
    // requests does not alter the list being walked.
    const QList<qint64> targets =
        title_detail::episodeWatchedTargets(m_selection->sources(), shown, watched);
    const PlaybackService playback;
    QList<qint64> accepted;
    std::exception_ptr failure;
    // The requests go out one after another and stop at the first failure, with accepted recording
    // what the gateway has already changed. For the targets 11, 42 and 57 and a failure at 42,
    // accepted holds 11 alone and 57 is not sent.
    for (qint64 sourceId : targets) {
        WatchedScope scope;
        scope.sourceId = sourceId;
        const auto answer = co_await attempt(playback.setWatched(token, itemId, watched, scope));
        if (!alive) {
            co_return;
        }
        if (!answer) {
            failure = answer.failure();
            break;
        }
        accepted.append(sourceId);
    }
    const CatalogSourceModel changedEpisode =
        title_detail::episodeToggled(shown, watched, isoNowText());
    // Full success goes the way of a played source: the state spreads to all copies of the
    // episode, and marking episode 3 as watched moves the pick to episode 4 if episode 3 has a
    // play date. A partial success touches the accepted ids only, since matching by episode would
    // also change the copies whose request failed, and the pick stays where it is.
    if (!failure) {
        replaceSourceProgress(changedEpisode);
    } else if (!accepted.isEmpty()) {
        applyLocalChange([this, changedEpisode, accepted] {
            m_selection->replaceSourcesWithIds(changedEpisode, accepted);
        });
    }
    // Thrown after the local change, so the copies the gateway did accept stay changed on the page
    // while the failure still reaches the log.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace corvane
