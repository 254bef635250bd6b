/*
 * Loads the favourites and turns them into card maps for three rows. start() and reload() both
 * lead to load(), which clears the old groups and error, asks the service, and stores either
 * groups or an error text. phase() is derived from these members and not stored, so it cannot
 * disagree with them. changed() is emitted when a load begins and when its answer is accepted.
 */
#include "view/favorites/favorites_view_state.h"

#include "controller/attempt.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/favorites/personal_list_labels.h"

namespace corvane {

FavoritesViewState::FavoritesViewState(QObject* parent) : QObject(parent) {}

FavoritesViewState::~FavoritesViewState() = default;

void FavoritesViewState::setSession(const QVariant& session) {
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    m_session = session.value<AuthSessionModel>();
    Q_EMIT sessionChanged();
}

QString FavoritesViewState::phase() const {
    // m_generation is 0 until the first load. During a load both optionals are empty, and once the
    // error is ruled out below, m_groups is known to hold a value.
    if (m_generation == 0 || (!m_groups && !m_error)) {
        return QStringLiteral("loading");
    }
    if (m_error) {
        return QStringLiteral("error");
    }
    if (m_groups->movies.isEmpty() && m_groups->series.isEmpty() && m_groups->tv.isEmpty()) {
        return QStringLiteral("empty");
    }
    return QStringLiteral("loaded");
}

bool FavoritesViewState::showsWatchedBadge(const CatalogItemModel& item) {
    return item.isWatched && !isLiveItem(item);
}

QVariantList FavoritesViewState::cards(const QList<CatalogItemModel>& items) {
    QVariantList out;
    out.reserve(items.size());
    for (const CatalogItemModel& item : items) {
        QVariantMap card = listCardFields(item);
        card.insert(QStringLiteral("watchedBadge"), showsWatchedBadge(item));
        out.append(card);
    }
    return out;
}

QVariantList FavoritesViewState::movies() const {
    return m_groups ? cards(m_groups->movies) : QVariantList();
}

QVariantList FavoritesViewState::series() const {
    return m_groups ? cards(m_groups->series) : QVariantList();
}

QVariantList FavoritesViewState::tv() const {
    return m_groups ? cards(m_groups->tv) : QVariantList();
}

void FavoritesViewState::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    (void)load();
}

void FavoritesViewState::reload() {
    if (m_disposed) {
        return;
    }
    // A reload counts as the first load, so a later start() does not load again.
    m_started = true;
    (void)load();
}

void FavoritesViewState::dispose() {
    // Nothing sets this back: start() and reload() do nothing from here on.
    m_disposed = true;
}

QCoro::Task<void> FavoritesViewState::load() {
    auto alive = guard(this);
    // Two quick reloads get generations 1 and 2. When the answer to 1 arrives, m_generation is 2
    // and that answer is dropped, whichever finishes first.
    const quint64 generation = ++m_generation;
    ++m_loadCount;
    m_groups.reset();
    m_error.reset();
    Q_EMIT changed();
    const FavoriteService& service = m_service;
    const QString accessToken = m_session.accessToken;
    Outcome<FavoriteGroupsModel> groups = co_await attempt(service.list(accessToken));
    // The guard is tested first, because m_disposed can be read only while the object exists.
    if (!alive || m_disposed) {
        co_return;
    }
    if (generation != m_generation) {
        qCDebug(lcUiState) << "[Favoritos] answer of an older load dropped";
        co_return;
    }
    if (groups) {
        m_groups = std::move(*groups);
    } else {
        m_error = groups.errorText();
        qCDebug(lcUiState) << "[Favoritos] load failed:" << *m_error;
    }
    Q_EMIT changed();
}

}  // namespace corvane
