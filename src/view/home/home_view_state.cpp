/*
 * Joins a home screen to the controller that loads its catalogue and to the object that handles
 * its import overlay. User events become calls on these two, and their signals become signals and
 * flags for the view. The first session starts the first load; start then arms the import check
 * and lets paging and refreshes through. Actions that wait on the gateway run detached, and their
 * failures end in a debug line. Coming back from a title page or a player ends in a refresh of the
 * home.
 */
#include "view/home/home_view_state.h"

#include <QJSValue>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "import_m3u/import_presentation.h"
#include "platform/window_shell.h"
#include "service/desktop/local_image_cache_service.h"
#include "service/desktop/poster_timing.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/playback_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/home/home_routes.h"
#include "view/home/title_page_opener.h"
#include "view/player/player_launcher.h"
#include "view/popular/popular_launcher.h"
#include "view/title_detail/catalog_detail_launcher.h"

namespace corvane {

namespace {

// The position of a key is the index that sortIndex reports and selectSortAt accepts, so the order
// is shared with sortLabelList: a key added or moved here needs the same change there.
const QStringList& sortKeyList() {
    static const QStringList keys{
        QStringLiteral("rating_desc"), QStringLiteral("title_asc"), QStringLiteral("title_desc"),
        QStringLiteral("year_desc"),   QStringLiteral("year_asc"),  QStringLiteral("recent_desc"),
    };
    return keys;
}

// Label i names key i of sortKeyList; nothing checks that the two lists agree.
const QStringList& sortLabelList() {
    static const QStringList labels{
        QStringLiteral("TMDb: maior nota"), QStringLiteral("Titulo A-Z"),
        QStringLiteral("Titulo Z-A"),       QStringLiteral("Ano: recentes"),
        QStringLiteral("Ano: antigos"),     QStringLiteral("Adicionados recentemente"),
    };
    return labels;
}

}  // namespace

HomeViewState::HomeViewState(QObject* parent) : HomeViewState(HomeTimings::standard(), parent) {}

HomeViewState::HomeViewState(HomeTimings timings, QObject* parent)
    : QObject(parent),
      m_home(new HomeController({}, this)),
      m_recovery(new HomeImportRecovery(timings, this)) {
    // The home's first object: from here to "home started" the screen is being built.
    posterTiming::mark("home building");
    connect(m_home, &HomeController::changed, this, &HomeViewState::catalogChanged);
    connect(m_home, &HomeController::changed, this, &HomeViewState::refreshPinned);
    connect(m_home, &HomeController::changed, this, [this] {
        const bool busy = catalog()->loading() || catalog()->loadingMore();
        // The exchange stores the new state and yields the old one, so the signal comes once, on
        // the change from busy to idle: busy, busy, idle, idle emits a single time. Going from a
        // first load straight into loading more does not count as settled.
        if (std::exchange(m_listingBusy, busy) && !busy) {
            Q_EMIT listingSettled();
        }
    });
    connect(m_recovery, &HomeImportRecovery::changed, this, &HomeViewState::importOverlayChanged);
    connect(m_recovery, &HomeImportRecovery::clearSearchRequested, this,
            &HomeViewState::clearSearchField);
    // The pinned state is dropped before the scroll is requested, so the scroll starts with no
    // header measure left from the old position.
    connect(m_recovery, &HomeImportRecovery::resetScrollRequested, this, [this] {
        resetPinned();
        Q_EMIT scrollToTopRequested();
    });
    connect(m_recovery, &HomeImportRecovery::replaceHomeRequested, this,
            &HomeViewState::replaceHome);
    // The posters of a listing are asked for as soon as it answers, not once the grid has
    // drawn its first frame: the cards then find them on disk or on their way.
    auto* listing = catalog()->itemModel();
    // A reset to an empty list gives a last row of -1, and prefetchPosters then does nothing.
    connect(listing, &QAbstractItemModel::modelReset, this,
            [this, listing] { prefetchPosters(0, listing->rowCount() - 1); });
    connect(listing, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { prefetchPosters(first, last); });
    if (posterTiming::enabled()) {
        auto* items = catalog()->itemModel();
        // Empty models are skipped: a reset that only clears the list is not an answer.
        auto listed = [items] {
            if (items->rowCount() > 0) {
                posterTiming::mark("listing answered");
            }
        };
        connect(items, &QAbstractItemModel::modelReset, this, listed);
        connect(items, &QAbstractItemModel::rowsInserted, this, listed);
    }
    connect(m_recovery, &HomeImportRecovery::refreshFailed, this, [this](const QString& text) {
        Q_EMIT messageRequested(text);
        retry();
    });
}

// Disposing the recovery stops its timers and makes its late answers change nothing. The signals
// are cut before the controller is disposed, so that whatever it might emit while ending cannot
// reach a screen that is being torn down.
HomeViewState::~HomeViewState() {
    m_recovery->dispose();
    disconnect(m_recovery, nullptr, this, nullptr);
    disconnect(m_home, nullptr, this, nullptr);
    m_home->dispose();
}

void HomeViewState::setSession(const QVariant& session) {
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    m_session = session.value<AuthSessionModel>();
    // The recovery keeps its own copy of the session and reads its token and profile from it, so
    // each accepted session has to be handed on, not just the first.
    m_recovery->setSession(m_session);
    Q_EMIT sessionChanged();
    // The listing is asked as soon as the screen has its session, while the rest of it is
    // still being made: the request leaves at the UI thread's next turn, ahead of the
    // screen's first frame, instead of after it.
    startLoading();
}

// Reached from both setSession and start; the flag lets only the first of them load. Later
// sessions do not load again through here, and retry bypasses the flag.
void HomeViewState::startLoading() {
    if (m_loadStarted) {
        return;
    }
    m_loadStarted = true;
    posterTiming::mark("home started");
    runDetached(m_home->loadInitial(m_session.accessToken));
}

void HomeViewState::setView(QQuickItem* view) {
    if (m_view != view) {
        m_view = view;
        if (view && posterTiming::enabled()) {
            auto markFrames = [](QQuickWindow* window) {
                if (window) {
                    // The window is the context, so the connection ends with it. The connection is
                    // direct because frameSwapped may come from the render thread: a queued call
                    // would mark the time the UI thread got round to it, not the time of the swap.
                    connect(
                        window, &QQuickWindow::frameSwapped, window,
                        [] { posterTiming::mark("home first frame"); }, Qt::DirectConnection);
                }
            };
            markFrames(view->window());
            // The view may not be in a window yet, in which case the call above did nothing and
            // this one catches the window later.
            connect(view, &QQuickItem::windowChanged, this, markFrames);
        }
        Q_EMIT viewChanged();
    }
}

int HomeViewState::importOverlay() const {
    switch (m_recovery->overlay()) {
        case HomeImportRecovery::Overlay::Manual:
            return ManualImportOverlay;
        case HomeImportRecovery::Overlay::Recovery:
            return RecoveryImportOverlay;
        case HomeImportRecovery::Overlay::None:
            break;
    }
    return NoImportOverlay;
}

// An invalid variant stands for no job.
QVariant HomeViewState::importOverlayJob() const {
    const auto& job = m_recovery->recoveryJob();
    return job ? QVariant::fromValue(*job) : QVariant();
}

void HomeViewState::showManualImportOverlay() {
    m_recovery->showManualImportOverlay();
}

void HomeViewState::hideManualImportOverlay() {
    m_recovery->hideManualImportOverlay();
}

void HomeViewState::updateOnboardingRecoveryJob(const QVariant& job) {
    if (const std::optional<ImportJobModel> reported = ImportPresentation::jobOf(job)) {
        m_recovery->updateOnboardingRecoveryJob(*reported);
    }
}

void HomeViewState::hideImportRecoveryOverlay() {
    m_recovery->hideImportRecoveryOverlay();
}

void HomeViewState::refreshHomeAfterOnboardingRecoveryFinished(const QVariant& job) {
    // The finished job is not needed: the whole screen is built again.
    Q_UNUSED(job);
    m_recovery->refreshHomeAfterOnboardingRecoveryFinished();
}

// Does nothing until both the navigator and the view are set. The replacement itself is queued, so
// this object is not destroyed while the recovery is still emitting the signal that led here.
void HomeViewState::replaceHome(const AuthSessionModel& session) {
    if (m_navigator && m_view) {
        replaceHomeRoute(*m_navigator, m_view, session);
    }
}

void HomeViewState::resetPinned() {
    // Forgetting the measure keeps refreshPinned at false until updatePinned brings a new one;
    // otherwise the next change of the controller would be judged by the old layout.
    m_headerOffset.reset();
    m_lastScrollOffset = 0;
    if (m_pinned) {
        m_pinned = false;
        Q_EMIT pinnedChanged();
    }
}

void HomeViewState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

// Falls back to the account's login when no profile is selected or its name is empty.
QString HomeViewState::profileLabel() const {
    if (m_session.selectedProfile && !m_session.selectedProfile->name.isEmpty()) {
        return m_session.selectedProfile->name;
    }
    return m_session.account.login;
}

QString HomeViewState::typeLabelFor(const QString& type) {
    if (type == QLatin1String("series")) {
        return QStringLiteral("Séries");
    }
    if (type == QLatin1String("live")) {
        return QStringLiteral("TV ao vivo");
    }
    // Every type other than the two above, an empty one included, gets the film label.
    return QStringLiteral("Filmes");
}

QStringList HomeViewState::sortKeys() {
    return sortKeyList();
}

QStringList HomeViewState::sortLabels() const {
    return sortLabelList();
}

int HomeViewState::sortIndex() const {
    // A sort that is not in the key list gives -1, that is, no selected entry.
    return static_cast<int>(sortKeyList().indexOf(catalog()->sort()));
}

qreal HomeViewState::bannerHeightFor(qreal bodyHeight) {
    // 86% of the body, held between 576 and 816: a body of 800 gives 688, one below about 670
    // gives 576 and one above about 949 gives 816.
    return std::clamp(bodyHeight * 0.86, 576.0, 816.0);
}

// Takes the task by value, so the coroutine's own frame owns it after the caller has returned. The
// body uses no member, so it can finish after the screen has gone.
QCoro::Task<void> HomeViewState::runDetached(QCoro::Task<void> task) {
    // The screen waits for none of its actions; a failure only leaves a debug line.
    try {
        co_await std::move(task);
    } catch (const ApiException& e) {
        qCDebug(lcUiState) << "[HomeView] action failed:" << e.message();
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[HomeView] action failed:" << e.what();
    }
}

namespace {

// Both strings are taken by value because the coroutine outlives the row it was started from.
// Catching here keeps one failed poster from affecting the others, which run independently.
QCoro::Task<void> fetchPoster(QString url, QString bucket) {
    try {
        co_await LocalImageCacheService::instance().getImage(url, bucket);
    } catch (const std::exception& e) {
        qCDebug(lcImage) << "[HomeView] poster prefetch failed:" << e.what();
    }
}

}  // namespace

void HomeViewState::prefetchPosters(int first, int last) {
    const QList<CatalogItemModel>& items = catalog()->itemModel()->items();
    // The range is cut to the rows that exist, so a stale or negative bound is harmless: an insert
    // of rows 20 to 39 asks for up to twenty posters, and a last row below the first asks for
    // none.
    for (int row = std::max(0, first); row <= last && row < items.size(); ++row) {
        const CatalogItemModel& item = items.at(row);
        if (!item.posterUrl || item.posterUrl->isEmpty()) {
            continue;
        }
        // The bucket the card shows it from.
        fetchPoster(*item.posterUrl, item.contentType == QLatin1String("live")
                                         ? QStringLiteral("live_logos")
                                         : QStringLiteral("posters"));
    }
}

// Runs once. Besides arming the import check it sets m_started, without which loadMore and
// refreshAfterPlaybackReturn return at once.
void HomeViewState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Has an effect only if no session arrived earlier and started the load.
    startLoading();
    m_recovery->start();
}

void HomeViewState::selectType(const QString& type) {
    Q_EMIT clearSearchField();
    Q_EMIT scrollToFiltersRequested();
    runDetached(runSelectType(type));
}

QCoro::Task<void> HomeViewState::runSelectType(QString type) {
    co_await m_home->selectType(type);
}

void HomeViewState::selectSortAt(int index) {
    // Keeps out the -1 of a selector with nothing chosen, which would otherwise index outside the
    // list.
    if (index < 0 || index >= sortKeyList().size()) {
        return;
    }
    selectSort(sortKeyList().at(index));
}

void HomeViewState::selectSort(const QVariant& key) {
    if (key.isNull() || !key.isValid()) {
        return;
    }
    runDetached(m_home->selectSort(key.toString()));
}

void HomeViewState::searchChanged(const QString& text) {
    Q_EMIT scrollToFiltersRequested();
    // The search throws synchronously when there is no first load yet. It is caught here because
    // Qt does not support exceptions that leave a slot.
    try {
        m_home->search(text);
    } catch (const HomeControllerStateError& e) {
        qCDebug(lcUiState) << "[HomeView] search before the first load:" << e.what();
    }
}

void HomeViewState::onScroll(qreal distanceToEnd) {
    if (distanceToEnd < kLoadMoreDistance) {
        loadMore();
    }
}

// Both measures are kept, not just used, because refreshPinned also runs on controller changes,
// when no scroll event supplies them.
void HomeViewState::updatePinned(qreal scrollOffset, qreal headerOffset) {
    m_lastScrollOffset = scrollOffset;
    // An unknown measure (NaN) keeps the last one.
    if (!std::isnan(headerOffset)) {
        m_headerOffset = headerOffset;
    }
    refreshPinned();
}

void HomeViewState::refreshPinned() {
    const auto* list = catalog();
    // A running load counts as a listing, so a filter change that empties the rows for a moment
    // does not unpin the strip and pin it again.
    const bool listing = !list->items().isEmpty() || list->loading() || list->loadingCategories();
    // Never pinned before a header has been measured. The strip pins once its header reaches the
    // lower edge of the app bar: with a header at 700 and a bar of, say, 60, from an offset of 640
    // on.
    const bool pinned =
        listing && m_headerOffset && m_lastScrollOffset >= *m_headerOffset - kAppBarHeight;
    // The screen changes only when the flag does, not on every scroll.
    if (pinned != m_pinned) {
        m_pinned = pinned;
        Q_EMIT pinnedChanged();
    }
}

void HomeViewState::selectCategory(const QVariant& name) {
    Q_EMIT clearSearchField();
    // A null or invalid name reaches the controller as nullopt, which stays distinct from a
    // category whose name is an empty string.
    std::optional<QString> category;
    if (name.isValid() && !name.isNull()) {
        category = name.toString();
    }
    runDetached(m_home->selectCategory(category));
}

void HomeViewState::selectFavorites() {
    Q_EMIT clearSearchField();
    runDetached(m_home->selectFavorites());
}

void HomeViewState::selectNovelties() {
    Q_EMIT clearSearchField();
    runDetached(m_home->selectNovelties());
}

void HomeViewState::loadMore() {
    // The controller ignores the call while a load runs or when no page is left; checking
    // here too keeps a burst of scroll events from starting coroutines for nothing.
    const auto* list = catalog();
    if (!m_started || !list->hasMore() || list->loading() || list->loadingMore()) {
        return;
    }
    runDetached(m_home->loadMore());
}

void HomeViewState::retry() {
    // Asks the catalogue directly and not through startLoading, whose flag would turn a second
    // load away.
    runDetached(catalog()->loadInitial(m_session.accessToken));
}

void HomeViewState::refreshAfterPlaybackReturn() {
    if (!m_started) {
        return;
    }
    runDetached(m_home->refreshAfterPlaybackReturn());
}

void HomeViewState::updateSession(const QVariant& session) {
    setSession(session);
}

// Accepts the shapes a closing page may hand back, in turn: the detail launcher's own result, a
// map or JavaScript object with a `favorite` entry, and a QObject with a `favorite` property.
// Nullopt means the page said nothing about it, and callers then leave the favourite as it is.
std::optional<bool> HomeViewState::favoriteFromResult(const QVariant& result) {
    if (const auto favorite = catalogDetailResultFrom(result)) {
        return favorite;
    }
    QVariant value = result;
    // A script object arrives wrapped; unwrapping it first lets the map branch below handle both
    // forms.
    if (value.canConvert<QJSValue>()) {
        value = value.value<QJSValue>().toVariant();
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const auto map = value.toMap();
        const auto it = map.constFind(QStringLiteral("favorite"));
        // Only a real boolean counts: a 1 or the text "true" is taken as no answer, not converted.
        if (it != map.constEnd() && it->typeId() == QMetaType::Bool) {
            return it->toBool();
        }
        return std::nullopt;
    }
    if (auto* object = value.value<QObject*>()) {
        const QVariant favorite = object->property("favorite");
        // A property that does not exist reads as an invalid variant and fails this test too.
        if (favorite.typeId() == QMetaType::Bool) {
            return favorite.toBool();
        }
    }
    return std::nullopt;
}

void HomeViewState::openTitle(const QVariant& item) {
    if (!item.canConvert<CatalogItemModel>()) {
        return;
    }
    runDetached(openTitleRoute(item.value<CatalogItemModel>()));
}

QCoro::Task<void> HomeViewState::openTitleRoute(CatalogItemModel item) {
    auto alive = guard(this);
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator) {
        co_return;
    }
    const QVariant result = co_await openTitlePage(*navigator, m_session, item);
    // The page can stay open for a long time and the screen may be replaced meanwhile, so no
    // member is touched before this check.
    if (!alive) {
        co_return;
    }
    if (const auto favorite = favoriteFromResult(result)) {
        m_home->updateFavoriteFromExternal(item, *favorite);
    }
    // Runs whatever the page returned, because a title may have been played from it without its
    // favourite changing.
    refreshAfterPlaybackReturn();
}

void HomeViewState::openPlayer(const QVariant& item) {
    if (!item.canConvert<CatalogItemModel>()) {
        return;
    }
    runDetached(openPlayerRoute(item.value<CatalogItemModel>()));
}

QCoro::Task<void> HomeViewState::openPlayerRoute(CatalogItemModel item) {
    auto alive = guard(this);
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator) {
        co_return;
    }
    // The gateway picks the source to play (the one to resume, or the first episode).
    const PlaybackService playback;
    std::optional<ContinuePlaybackModel> choice;
    try {
        ContinuePlaybackModel resolved = co_await playback.continueWatchingPlayback(
            accessToken(), item.id, item.continueSourceId);
        choice = resolved;
    } catch (const std::exception& e) {
        qCDebug(lcApp).noquote() << "[CORVANE Home] play.error" << e.what();
    }
    // A failed choice ends the action here with nothing opened; unlike the row's direct play,
    // there is no second attempt from the title's detail. The navigator is tested again because it
    // may have gone during the wait.
    if (!alive || !navigator || !choice) {
        co_return;
    }
    // The namespace is spelled out because the member function of the same name hides the free one
    // inside this class.
    co_await corvane::openPlayer(*navigator, choice->item, choice->source, false);
    if (!alive) {
        co_return;
    }
    refreshAfterPlaybackReturn();
}

void HomeViewState::openPopular() {
    if (m_navigator) {
        openPopularScreen(*m_navigator, m_session);
    }
}

void HomeViewState::minimizeWindow() {
    // Without a window shell the button does nothing.
    if (auto* shell = WindowShell::instance()) {
        shell->minimize();
    }
}

void HomeViewState::toggleMaximizeWindow() {
    auto* shell = WindowShell::instance();
    if (!shell) {
        return;
    }
    // The flag follows this button only: it starts off although the app maximises itself.
    m_windowMaximized = shell->toggleMaximize();
    Q_EMIT windowMaximizedChanged();
}

void HomeViewState::closeWindow() {
    if (auto* shell = WindowShell::instance()) {
        shell->close();
    }
}

}  // namespace corvane
