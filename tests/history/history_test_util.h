/*
 * Builds the JSON of a watch history answer from the inside out: an item, a progress record and
 * perhaps a source go into an entry, and the entries go into the answer that a case hands to
 * FakeGateway. Every helper returns a fresh object, so a case can erase or overwrite members of
 * its own copy. Nothing is checked here, which lets a case pass null or a wrong type on purpose.
 */
#pragma once
// Gateway answers for the history tests: progress records, items, sources and whole
// entries built here, with the members a case wants changed.

#include <QString>

#include "fake_gateway.h"

namespace corvane::test {

inline const QString kHistoryOp = QStringLiteral("player_historico_assistidos");

// The ids derive from the item's: item 5 gets progress id 500 and source_id 50. Position equals
// duration, yet completed_at stays null unless a case passes it.
inline devgw::Json historyProgress(qint64 itemId, const devgw::Json& completedAt = nullptr) {
    devgw::Json p = devgw::Json::object();
    p["id"] = itemId * 100;
    p["account_id"] = 1;
    p["profile_id"] = 2;
    p["item_id"] = itemId;
    p["source_id"] = itemId * 10;
    p["position_seconds"] = 600;
    p["duration_seconds"] = 600;
    p["progress_percent"] = 100.0;
    p["completed_at"] = completedAt;
    p["completed_by"] = nullptr;
    p["last_played_at"] = "2024-03-05T20:00:00Z";
    return p;
}

inline devgw::Json historyItem(qint64 id, const QString& type = QStringLiteral("movie"),
                               const devgw::Json& category = "Drama",
                               const devgw::Json& rating = nullptr) {
    devgw::Json j = devgw::Json::object();
    j["id"] = id;
    j["content_type"] = type.toStdString();
    j["title"] = QStringLiteral("Titulo %1").arg(id).toStdString();
    j["poster_url"] = nullptr;
    j["category_name"] = category;
    j["tmdb_rating"] = rating;
    return j;
}

inline devgw::Json historySource(const devgw::Json& season, const devgw::Json& episode,
                                 const devgw::Json& episodeTitle,
                                 const QString& rawTitle = QStringLiteral("abc")) {
    devgw::Json s = devgw::Json::object();
    s["id"] = 31;
    s["raw_title"] = rawTitle.toStdString();
    s["group_title"] = "SERIES | Lista";
    s["logo_url"] = nullptr;
    s["season_number"] = season;
    s["episode_number"] = episode;
    s["episode_title"] = episodeTitle;
    return s;
}

inline devgw::Json historyEntry(const devgw::Json& item, const devgw::Json& progress,
                                const devgw::Json* source = nullptr) {
    devgw::Json e = devgw::Json::object();
    e["progress"] = progress;
    e["item"] = item;
    // Without a source the member is left out altogether, which is a different input from a null
    // one; a case that wants null sets it afterwards.
    if (source) {
        e["source"] = *source;
    }
    return e;
}

inline devgw::Json historyAnswer(const devgw::Json& entries) {
    devgw::Json dados = devgw::Json::object();
    dados["entries"] = entries;
    return dados;
}

}  // namespace corvane::test
