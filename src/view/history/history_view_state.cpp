/*
 * Loads the watch history for the stored session and search text, and shapes the answer into
 * tiles. A load first clears the previous result and error, so the phase reads "loading" until the
 * answer arrives. The phase is not stored but worked out from those two optionals, and one signal
 * announces changes to both. Overlapping loads are told apart by a generation number, and after
 * disposal no answer is stored.
 */
#include "view/history/history_view_state.h"

#include "controller/attempt.h"
#include "utils/guarded.h"
#include "utils/iso_date.h"
#include "utils/log.h"
#include "view/favorites/personal_list_labels.h"

namespace corvane {

HistoryViewState::HistoryViewState(QObject* parent) : QObject(parent) {}

HistoryViewState::~HistoryViewState() = default;

void HistoryViewState::setSession(const QVariant& session) {
    if (!session.canConvert<AuthSessionModel>()) {
        return;
    }
    // Storing a session loads nothing by itself; the next load reads its access token.
    m_session = session.value<AuthSessionModel>();
    Q_EMIT sessionChanged();
}

void HistoryViewState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

QString HistoryViewState::phase() const {
    // The error is tested first because a failed load also leaves the entries unset, which would
    // read as "loading".
    if (m_error) {
        return QStringLiteral("error");
    }
    if (!m_entries) {
        return QStringLiteral("loading");
    }
    return m_entries->isEmpty() ? QStringLiteral("empty") : QStringLiteral("loaded");
}

QString HistoryViewState::dateLabel(const QString& completedAt) {
    const std::optional<QDateTime> moment = readIsoDateTime(completedAt);
    if (!moment) {
        return completedAt;
    }
    // A zone-less text is already local: toLocalTime keeps it as written.
    const QDate day = moment->toLocalTime().date();
    // Day and month are padded to two digits. For example, 01:30 UTC on 5 March 2024 seen at UTC-3
    // is the evening before, giving "04/03/2024".
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString HistoryViewState::subtitle(const HistoryEntryModel& entry) {
    if (entry.item.contentType == QLatin1String("series")) {
        return entry.source.displayTitle();
    }
    return listItemSubtitle(entry.item);
}

QVariantList HistoryViewState::entries() const {
    QVariantList out;
    if (!m_entries) {
        return out;
    }
    out.reserve(m_entries->size());
    for (const HistoryEntryModel& entry : *m_entries) {
        QVariantMap tile = listCardFields(entry.item);
        // Replaces the subtitle that listCardFields has set, so a series shows its episode here.
        tile.insert(QStringLiteral("subtitle"), subtitle(entry));
        // A blank completion time is no completion: no pill with an empty date.
        const bool hasDate = entry.progress.completed();
        tile.insert(QStringLiteral("hasDate"), hasDate);
        // completedAt is dereferenced only when hasDate is true.
        tile.insert(QStringLiteral("dateLabel"),
                    hasDate ? dateLabel(*entry.progress.completedAt) : QString());
        out.append(tile);
    }
    return out;
}

void HistoryViewState::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    (void)load();
}

void HistoryViewState::reload() {
    if (m_disposed) {
        return;
    }
    // Marks the page as started, so a start() that comes after a reload does not load again.
    m_started = true;
    (void)load();
}

void HistoryViewState::clearSearch() {
    // The text must be emptied before the reload, which copies it. The load runs even when the
    // text was empty already.
    setSearchText(QString());
    reload();
}

void HistoryViewState::dispose() {
    m_disposed = true;
}

QCoro::Task<void> HistoryViewState::load() {
    auto alive = guard(this);
    // Each load takes the next number. If load 1 is still waiting when load 2 begins, m_generation
    // is 2 and the answer to load 1 is dropped, whichever arrives first.
    const quint64 generation = ++m_generation;
    ++m_loadCount;
    m_entries.reset();
    m_error.reset();
    Q_EMIT changed();
    const HistoryService& service = m_service;
    // Token and search text are copied, so typing during the wait does not alter the running
    // request.
    const QString accessToken = m_session.accessToken;
    const QString search = m_searchText;
    Outcome<QList<HistoryEntryModel>> entries =
        co_await attempt(service.watched(accessToken, search));
    // The guard comes first: once the object is gone, m_disposed and the other members must not be
    // read.
    if (!alive || m_disposed) {
        co_return;
    }
    if (generation != m_generation) {
        qCDebug(lcUiState) << "[Historico] answer of an older load dropped";
        co_return;
    }
    if (entries) {
        m_entries = std::move(*entries);
    } else {
        m_error = entries.errorText();
        qCDebug(lcUiState) << "[Historico] load failed:" << *m_error;
    }
    Q_EMIT changed();
}

}  // namespace corvane
