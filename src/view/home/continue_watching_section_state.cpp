/*
 * Keeps a model of the titles to continue in step with a home controller, and runs the card
 * actions on them. A change of the controller, the profile or the hidden ids goes through
 * scheduleSync, which folds a burst into one queued sync; sync works out the wanted rows and apply
 * edits the model towards them. A removal hides the title before the request is sent and shows it
 * again if the request throws. The coroutines test a guard after a wait before they touch a
 * member, because this object can go in the meantime. Opening or playing a title ends in
 * refreshRequested, which leaves the new load to the listener.
 */
#include "view/home/continue_watching_section_state.h"

#include <QTimer>
#include <exception>

#include "service/gateway/api_exception.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/home/home_view_state.h"
#include "view/home/title_page_opener.h"
#include "view/player/player_launcher.h"

namespace corvane {

namespace {

// No selected profile gives nullopt, so moving from none to a first profile also counts as a
// change in setSession.
std::optional<qint64> profileIdOf(const AuthSessionModel& session) {
    return session.selectedProfile ? std::optional<qint64>(session.selectedProfile->id)
                                   : std::nullopt;
}

}  // namespace

ContinueWatchingSectionState::ContinueWatchingSectionState(QObject* parent)
    : CatalogCardContinueActions(parent) {}

void ContinueWatchingSectionState::setHome(HomeController* home) {
    if (m_home == home) {
        return;
    }
    // Without the disconnect the former controller would go on queueing syncs for a row that no
    // longer reads from it.
    if (m_home) {
        disconnect(m_home, nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        connect(m_home, &HomeController::changed, this,
                &ContinueWatchingSectionState::scheduleSync);
    }
    Q_EMIT homeChanged();
    scheduleSync();
}

void ContinueWatchingSectionState::setNavigator(Navigator* navigator) {
    if (m_navigator != navigator) {
        m_navigator = navigator;
        Q_EMIT navigatorChanged();
    }
}

void ContinueWatchingSectionState::setSession(const QVariant& session) {
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    const AuthSessionModel next = session.value<AuthSessionModel>();
    // Titles removed under one profile mean nothing for another.
    if (profileIdOf(next) != profileIdOf(m_session)) {
        m_hidden.clear();
        scheduleSync();
    }
    // Stored only after the comparison, which needs the old profile. A new session for the same
    // profile keeps the hidden ids.
    m_session = next;
    Q_EMIT sessionChanged();
}

void ContinueWatchingSectionState::scheduleSync() {
    if (m_syncQueued) {
        return;
    }
    m_syncQueued = true;
    // Having this object as context drops the call if it is destroyed before the timer fires.
    QTimer::singleShot(0, this, &ContinueWatchingSectionState::sync);
}

void ContinueWatchingSectionState::sync() {
    // Cleared before the work, so that a change raised while the rows are being edited queues
    // another pass instead of being lost.
    m_syncQueued = false;
    // While a load runs, or with no home, this stays false: the row is reported as not shown, but
    // the model keeps its rows, so the cards are not rebuilt when the same titles come back.
    bool shown = false;
    if (m_home && !m_home->continueWatchingLoading()) {
        // A new load comes from the gateway, which no longer holds the removed titles.
        if (m_home->continueWatchingRevision() != m_revision) {
            m_revision = m_home->continueWatchingRevision();
            m_hidden.clear();
        }
        const auto overrides = m_home->favoriteState();
        QList<CatalogItemModel> wanted;
        for (const auto& item : m_home->continueWatchingItems()) {
            if (m_hidden.contains(item.id)) {
                continue;
            }
            const auto favorite = overrides.constFind(item.id);
            // An override wins over the flag that came with the load; a title without one passes
            // through unchanged.
            wanted.append(favorite == overrides.cend() ? item
                                                       : item.copyWith({.isFavorite = *favorite}));
        }
        apply(wanted);
        shown = !wanted.isEmpty();
    }
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownChanged();
    }
}

// Rows before `row` already match `wanted`. With A, B, C, D in the model and A, C, D wanted, A
// stays, C is found at 2 so one removal at 1 drops B, and D is then found in place at 2.
void ContinueWatchingSectionState::apply(const QList<CatalogItemModel>& wanted) {
    // Both lists keep the load's order, so rows only leave, come back or change in place;
    // the cards that stay keep their own state.
    int row = 0;
    for (const auto& item : wanted) {
        const auto& current = m_items.items();
        qsizetype found = -1;
        for (qsizetype i = row; i < current.size(); ++i) {
            if (current.at(i).id == item.id) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            m_items.insertAt(row, item);
        } else {
            // Removing at `row` moves the match up by one each time, so found - row removals bring
            // it exactly to `row`.
            for (qsizetype i = found; i > row; --i) {
                m_items.removeAt(row);
            }
            // Replaced only when some value differs, so an unchanged card gets no model
            // notification.
            if (!(m_items.items().at(row) == item)) {
                m_items.replaceAt(row, item);
            }
        }
        ++row;
    }
    // What is left past the last wanted row is surplus; an empty `wanted` clears the model here.
    while (m_items.count() > row) {
        m_items.removeAt(m_items.count() - 1);
    }
}

void ContinueWatchingSectionState::open(const QVariant& item) {
    if (!item.canConvert<CatalogItemModel>()) {
        return;
    }
    openRoute(item.value<CatalogItemModel>());
}

QCoro::Task<void> ContinueWatchingSectionState::openRoute(CatalogItemModel item) {
    auto alive = guard(this);
    QPointer<Navigator> navigator = m_navigator;
    if (!navigator) {
        co_return;
    }
    const QVariant result = co_await openTitlePage(*navigator, m_session, item);
    if (!alive) {
        co_return;
    }
    if (const auto favorite = HomeViewState::favoriteFromResult(result); favorite && m_home) {
        m_home->updateFavoriteFromExternal(item, *favorite);
    }
    Q_EMIT refreshRequested();
}

void ContinueWatchingSectionState::favoriteChanged(const QVariant& item, bool favorite) {
    if (m_home && item.canConvert<CatalogItemModel>()) {
        m_home->updateFavoriteFromExternal(item.value<CatalogItemModel>(), favorite);
    }
}

void ContinueWatchingSectionState::watchedChanged() {
    Q_EMIT refreshRequested();
}

QCoro::Task<void> ContinueWatchingSectionState::removeFromContinue(CatalogItemModel item) {
    auto alive = guard(this);
    // Hidden before the request, so the card goes without waiting for the gateway. On success the
    // id stays hidden until a new load or another profile clears the set.
    m_hidden.insert(item.id);
    scheduleSync();
    const QString token = m_session.accessToken;
    const PlaybackService playback(m_playback);
    try {
        co_await playback.removeFromContinueWatching(token, item.id);
        co_return;
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[ContinueWatching] remove failed:" << e.what();
    }
    if (!alive) {
        co_return;
    }
    // Harmless if a new load or a profile change has emptied the set during the wait: there is
    // then nothing to take out.
    m_hidden.remove(item.id);
    scheduleSync();
    Q_EMIT removeFailed(QString::fromLatin1(kRemoveFailedMessage));
}

QCoro::Task<void> ContinueWatchingSectionState::playDirect(CatalogItemModel item) {
    auto alive = guard(this);
    QPointer<Navigator> navigator = m_navigator;
    const QString token = m_session.accessToken;
    // Stays empty when the gateway's choice fails, and that is what sends the play to the title's
    // detail below.
    std::optional<ContinuePlaybackModel> choice;
    try {
        const PlaybackService playback(m_playback);
        ContinuePlaybackModel resolved =
            co_await playback.continueWatchingPlayback(token, item.id, item.continueSourceId);
        choice = resolved;
    } catch (const std::exception& e) {
        qCDebug(lcUiState) << "[ContinueWatching] resolve failed, choosing from the detail:"
                           << e.what();
    }
    if (!alive) {
        co_return;
    }
    CatalogItemModel playItem;
    std::optional<CatalogSourceModel> source;
    if (choice) {
        playItem = choice->item;
        source = choice->source;
    } else {
        // A failure here ends the play: the card only leaves its busy state.
        const CatalogService catalog(m_catalog);
        CatalogDetailModel detail = co_await catalog.detail(token, item.id);
        if (!alive) {
            co_return;
        }
        playItem = detail.item;
        source = continueWatchingSource(detail, item.categoryName, m_clock);
    }
    // Checked after the waits, since the row may have been emptied, a load may have begun or the
    // navigator may have gone by now. No player opens then, and no refresh is asked for.
    if (!m_shown || !source || !navigator) {
        co_return;
    }
    co_await openPlayer(*navigator, playItem, *source, false);
    if (!alive) {
        co_return;
    }
    Q_EMIT refreshRequested();
}

}  // namespace corvane
