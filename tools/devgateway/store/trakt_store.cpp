/*
 * Plays Trakt's part for the demo: signing in with a device code, importing the watched history,
 * and proposing local titles that could be sent back. The state is kept per account and profile
 * pair. An import moves one page per processStep call, first through the movies and then the
 * shows, and the call that handles the last page also builds the reconciliation list. The Json
 * methods only report that state and change nothing.
 */
#include "store/trakt_store.h"

#include <algorithm>

#include "store/demo_catalog.h"

namespace devgw {

namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

// Trakt's side of the demo: the catalogue's even movies and every series are in the
// account's history, along with a few titles the catalogue lacks.
constexpr int kUnknownMovies = 4;
constexpr int kUnknownShows = 1;

// Counts back from a fixed day rather than the current one, so seeded times are the same on every
// run.
QString dateText(int daysAgo, int hour) {
    return QDateTime(QDate(2026, 11, 30).addDays(-daysAgo), QTime(hour, 15), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Points at the catalogue's own item and does not own it.
struct HistoryEntry {
    const DemoItem* item = nullptr;  // none: not in the catalogue
};

// processStep rebuilds this list on every call and cuts its page out by index, so the order must
// be the same each time. index counts movies only: with five movies, the first, third and fifth
// are taken, and the four unknown ones make seven entries.
QList<HistoryEntry> traktHistory(const DemoCatalog& catalog, const QString& type) {
    QList<HistoryEntry> out;
    int index = 0;
    for (const DemoItem& item : catalog.items()) {
        if (type == QLatin1String("movies") && item.type == QLatin1String("movie")) {
            if (index++ % 2 == 0) {
                out.append({&item});
            }
        } else if (type == QLatin1String("shows") && item.type == QLatin1String("series")) {
            out.append({&item});
        }
    }
    const int unknown = type == QLatin1String("movies") ? kUnknownMovies : kUnknownShows;
    for (int i = 0; i < unknown; ++i) {
        out.append({nullptr});
    }
    return out;
}

// Rounds up, so one entry more than a full page makes two pages. An empty history still counts as
// one page, which lets the import pass through it.
qint64 pagesOf(qsizetype entries) {
    return std::max<qint64>(
        1, (entries + TraktStore::kImportPageSize - 1) / TraktStore::kImportPageSize);
}

}  // namespace

TraktStore::TraktStore() {
    m_clock.start();
}

// The first request for a pair creates its state with default values, so no separate set-up call
// is needed.
TraktProfileState& TraktStore::profile(qint64 accountId, qint64 profileId) {
    return m_profiles[qMakePair(accountId, profileId)];
}

// The returned reference points into state.pending, and a later append to that list may move it.
// Earlier codes stay pending beside the new one.
TraktDeviceAuth& TraktStore::startAuth(TraktProfileState& state, const QString& username) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 8; ++i) {
        m_codeSeed = m_codeSeed * 1103515245u + 12345u;
        // The alphabet has exactly 32 characters, without I, O, 0 and 1, which are easily confused
        // when typed. The higher bits are used because the low bits of such a generator repeat
        // after a short cycle.
        code.append(QLatin1Char(kAlphabet[(m_codeSeed >> 16) % 32]));
    }
    TraktDeviceAuth auth;
    auth.id = m_nextAuthId++;
    auth.userCode = code;
    auth.username = username;
    auth.createdAtMs = nowMs();
    state.pending.append(auth);
    return state.pending.last();
}

// Looks through every profile, as the code alone does not say whose it is. It only marks the
// request and leaves the profile's connected flag as it was. An unknown or expired code gives
// false.
bool TraktStore::authorise(const QString& userCode) {
    for (TraktProfileState& state : m_profiles) {
        for (TraktDeviceAuth& auth : state.pending) {
            if (auth.userCode == userCode && !expired(auth)) {
                auth.authorised = true;
                return true;
            }
        }
    }
    return false;
}

// A code is still valid at exactly its lifetime and expires just after it.
bool TraktStore::expired(const TraktDeviceAuth& auth) const {
    return nowMs() - auth.createdAtMs > qint64(kCodeLifetimeSeconds) * 1000;
}

// An autoAuthoriseMs of zero or less turns automatic approval off. Expiry is not looked at here,
// so a caller that cares must ask expired() as well.
bool TraktStore::authorisedNow(const TraktDeviceAuth& auth) const {
    return auth.authorised ||
           (autoAuthoriseMs > 0 && nowMs() - auth.createdAtMs >= autoAuthoriseMs);
}

Json TraktStore::statusJson(const TraktProfileState& state) const {
    Json dados = Json::object();
    dados["configured"] = configured;
    // A profile that is connected reads as disconnected while the store is not configured; its own
    // flag is kept.
    dados["connected"] = configured && state.connected;
    dados["verification_url"] = kVerificationUrl;
    if (configured && state.connected) {
        Json connection = Json::object();
        connection["username"] = s(state.username);
        connection["connected_at"] = s(state.connectedAt);
        connection["last_checked_at"] = s(DemoCatalog::nowText());
        connection["expires_at"] = nullptr;
        dados["connection"] = connection;
    } else {
        dados["connection"] = nullptr;
    }
    return dados;
}

Json TraktStore::deviceAuthJson(const TraktDeviceAuth& auth) const {
    Json dados = Json::object();
    dados["auth_id"] = auth.id;
    dados["username"] = s(auth.username);
    dados["user_code"] = s(auth.userCode);
    dados["verification_url"] = kVerificationUrl;
    dados["expires_in"] = kCodeLifetimeSeconds;
    dados["interval_seconds"] = kPollIntervalSeconds;
    return dados;
}

Json TraktStore::jobJson(const TraktImportJob& job, qint64 accountId, qint64 profileId) const {
    Json j = Json::object();
    j["id"] = job.id;
    j["account_id"] = accountId;
    j["profile_id"] = profileId;
    j["status"] = s(job.status);
    j["total_received"] = job.totalReceived;
    j["matched_count"] = job.matched;
    j["already_known_count"] = job.alreadyKnown;
    j["not_found_count"] = job.notFound;
    j["current_type"] = s(job.currentType);
    j["current_page"] = job.currentPage;
    j["page_count"] = job.pageCount ? Json(*job.pageCount) : Json(nullptr);
    j["heartbeat_at"] = s(job.updatedAt);
    j["error_message"] = nullptr;
    j["started_at"] = s(job.startedAt);
    j["finished_at"] = job.finishedAt ? Json(s(*job.finishedAt)) : Json(nullptr);
    j["created_at"] = s(job.startedAt);
    j["updated_at"] = s(job.updatedAt);
    return j;
}

// Handles one page and returns true, or returns false when there is no job or it has already
// ended. The counters run on across both types. Each entry received is either matched or not
// found, and the already known ones are a part of the matched ones.
bool TraktStore::processStep(TraktProfileState& state, DemoCatalog& catalog, qint64 accountId,
                             qint64 profileId) {
    if (!state.job || (state.job->status != QLatin1String("pending") &&
                       state.job->status != QLatin1String("processing"))) {
        return false;
    }
    TraktImportJob& job = *state.job;
    const QList<HistoryEntry> history = traktHistory(catalog, job.currentType);
    const qint64 pages = pagesOf(history.size());
    const DemoProfileState& local = catalog.profile(accountId, profileId);
    // Pages count from 1: page 1 starts at entry 0 and page 2 at entry kImportPageSize. The loop's
    // second test cuts the last page short.
    const qint64 first = (job.currentPage - 1) * kImportPageSize;
    for (qint64 i = first; i < first + kImportPageSize && i < history.size(); ++i) {
        ++job.totalReceived;
        const DemoItem* item = history[i].item;
        if (!item) {
            ++job.notFound;
            continue;
        }
        ++job.matched;
        if (catalog.itemWatched(*item, local)) {
            ++job.alreadyKnown;
        }
    }
    job.status = QStringLiteral("processing");
    job.updatedAt = DemoCatalog::nowText();
    if (job.currentPage < pages) {
        ++job.currentPage;
        // Set only when another page follows, so a type that fits on one page ends without a page
        // count and is reported as null.
        job.pageCount = pages;
    } else if (job.currentType == QLatin1String("movies")) {
        // The shows' page count is known once their first page is in.
        job.currentType = QStringLiteral("shows");
        job.currentPage = 1;
        job.pageCount.reset();
    } else {
        job.status = QStringLiteral("done");
        job.finishedAt = job.updatedAt;
        // Runs in the same call that sets "done", so whoever sees the finished job also finds the
        // proposals ready.
        buildReconciliation(state, catalog, accountId, profileId);
    }
    return true;
}

// Builds the list once per profile. The flag is set before any entry is added and the function can
// return early, so a later import adds no second set.
void TraktStore::buildReconciliation(TraktProfileState& state, DemoCatalog& catalog,
                                     qint64 accountId, qint64 profileId) {
    if (state.reconciliationBuilt) {
        return;
    }
    state.reconciliationBuilt = true;
    const DemoProfileState& local = catalog.profile(accountId, profileId);
    auto add = [&](const DemoItem& item, const DemoSource* episode, const QString& watchedAt,
                   const QString& origin, qint64 historyId) {
        // The position in the list decides the form of the entry: 0 and 1 are reliable, 2 is not.
        // For failsOnce both tests must hold, so entries 1 and 21 get it, but 41 does not, since
        // 41 % 3 is 2.
        const int n = int(state.reconciliation.size());
        // Two of every three proposals are reliable; the third needs a look.
        const bool high = n % 3 != 2;
        TraktReconciliationEntry entry;
        entry.id = m_nextEntryId++;
        const bool series = item.type == QLatin1String("series");
        Json l = Json::object();
        l["history_id"] = historyId;
        l["item_id"] = item.id;
        // value(0) gives a default id instead of failing when the item has no sources.
        l["source_id"] = episode ? Json(episode->id) : Json(item.sourceIds.value(0));
        l["title"] = s(item.title);
        l["content_type"] = series ? "series" : "movie";
        l["release_year"] = item.year > 0 ? Json(item.year) : Json(nullptr);
        l["season_number"] = episode && episode->season ? Json(*episode->season) : Json(nullptr);
        l["episode_number"] = episode && episode->episode ? Json(*episode->episode) : Json(nullptr);
        l["episode_title"] = episode ? Json(s(episode->episodeTitle)) : Json(nullptr);
        l["watched_at"] = s(watchedAt);
        l["origin"] = s(origin);
        entry.local = l;
        Json c = Json::object();
        c["provider"] = "trakt";
        // An entry that needs a look differs from the local title on purpose: original title with
        // a suffix, a year one later (2010 becomes 2011) and no IMDb id.
        c["title"] =
            s(high ? item.title : item.originalTitle + QStringLiteral(" (versao estendida)"));
        c["content_type"] = series ? "series" : "movie";
        c["release_year"] = item.year > 0 ? Json(high ? item.year : item.year + 1) : Json(nullptr);
        c["tmdb_id"] = item.tmdbId > 0 ? Json(item.tmdbId) : Json(nullptr);
        // The id is made up from the item's own, so it is stable: item 10 gives tt7000370.
        c["imdb_id"] =
            high ? Json(s(QStringLiteral("tt%1").arg(7000000 + item.id * 37))) : Json(nullptr);
        c["match_confidence"] = high ? "high" : "medium";
        entry.candidate = c;
        // One reliable entry of each of the first pages fails its first page send.
        entry.failsOnce = high && n % 20 == 1;
        state.reconciliation.append(entry);
    };
    // The profile's own watched titles that Trakt's history lacks (odd movies).
    int movieIndex = 0;
    QList<const DemoItem*> oddMovies;
    for (const DemoItem& item : catalog.items()) {
        if (item.type != QLatin1String("movie")) {
            continue;
        }
        // Must count movies just as traktHistory does. There the even positions are taken and here
        // the odd ones, so no movie falls on both sides.
        if (movieIndex++ % 2 == 1) {
            oddMovies.append(&item);
        }
    }
    qint64 historyId = 5000;
    for (const DemoItem* item : oddMovies) {
        // This loop has no upper limit: each watched odd movie gets in, even past kSeededEntries.
        // The limits below hold back only the filler.
        if (catalog.itemWatched(*item, local)) {
            add(*item, nullptr, DemoCatalog::nowText(), QStringLiteral("player"), ++historyId);
        }
    }
    // Seeded entries, as an earlier local history would have left them.
    int day = 1;
    for (const DemoItem* item : oddMovies) {
        // Stops ten short of the target to leave room for episodes.
        if (state.reconciliation.size() >= kSeededEntries - 10) {
            break;
        }
        // Watched movies were added by the loop above, and taking them again would list them
        // twice.
        if (!catalog.itemWatched(*item, local)) {
            add(*item, nullptr, dateText(day, 21), QStringLiteral("m3u"), ++historyId);
            day += 2;
        }
    }
    for (const DemoItem& item : catalog.items()) {
        if (item.type != QLatin1String("series")) {
            continue;
        }
        for (const DemoSource* episode : catalog.episodesInOrder(item)) {
            // Reaching the target ends the whole function, not just this series.
            if (state.reconciliation.size() >= kSeededEntries) {
                return;
            }
            // A missing season compares unequal to 1, while the episode number must be checked
            // before it is read. day runs on from the movies, so episodes get older dates.
            if (episode->season == 1 && episode->episode && *episode->episode <= 2) {
                add(item, episode, dateText(day, 22), QStringLiteral("manual"), ++historyId);
                ++day;
            }
        }
    }
}

// The status is fixed, and failsOnce is left out, so a client cannot tell which send will fail.
Json TraktStore::entryJson(const TraktReconciliationEntry& entry) const {
    Json j = Json::object();
    j["id"] = entry.id;
    j["local"] = entry.local;
    j["candidate"] = entry.candidate;
    j["status"] = "pending";
    return j;
}

}  // namespace devgw
