/*
 * Builds catalog sources and details in memory and turns lists of them into short strings. A test
 * fills a Src with designated initializers, src() copies it into a CatalogSourceModel, and
 * detailOf() wraps a list of those as one title. The text functions keep the list's order, so one
 * string comparison checks order, membership and count together.
 */
#pragma once
// Small builders for the title page's rule tests: sources written in one line, and short
// texts for a list of sources to compare against.

#include <QString>
#include <QStringList>
#include <optional>

#include "model/catalog_detail_model.h"
#include "model/catalog_source_model.h"

namespace corvane::test {

// Initializers must follow this field order; a field left out keeps its default, so a test names
// only what it is about.
struct Src {
    qint64 id = 0;
    std::optional<qint64> season = std::nullopt;
    std::optional<qint64> episode = std::nullopt;
    std::optional<QString> group = QStringLiteral("Series | Principal");
    QString raw = QString();
    std::optional<qint64> pos = std::nullopt;
    std::optional<double> pct = std::nullopt;
    std::optional<QString> played = std::nullopt;
    std::optional<QString> completed = std::nullopt;
    bool watched = false;
    bool active = true;
    std::optional<qint64> duration = std::nullopt;
    std::optional<QString> logo = std::nullopt;
};

inline CatalogSourceModel src(const Src& s) {
    CatalogSourceModel m;
    m.id = s.id;
    m.itemId = 900;
    m.seasonNumber = s.season;
    m.episodeNumber = s.episode;
    m.groupTitle = s.group;
    // An empty raw title is replaced, so a test cannot ask for one: id 7 gives "Fonte 7".
    m.rawTitle = s.raw.isEmpty() ? QStringLiteral("Fonte %1").arg(s.id) : s.raw;
    m.streamUrl = QStringLiteral("http://127.0.0.1/stream/%1.mp4").arg(s.id);
    m.positionSeconds = s.pos;
    m.progressPercent = s.pct;
    m.lastPlayedAt = s.played;
    m.completedAt = s.completed;
    m.isWatched = s.watched;
    m.isActive = s.active;
    m.durationSeconds = s.duration;
    m.logoUrl = s.logo;
    return m;
}

// "1:2" for a numbered source, "#7" for one without both numbers.
inline QString keyText(const CatalogSourceModel& s) {
    // A season alone is not enough: season 2 without an episode, id 7, gives "#7".
    if (s.seasonNumber && s.episodeNumber) {
        return QStringLiteral("%1:%2").arg(*s.seasonNumber).arg(*s.episodeNumber);
    }
    return QStringLiteral("#%1").arg(s.id);
}

inline QString keysText(const QList<CatalogSourceModel>& list) {
    QStringList out;
    for (const auto& s : list) {
        out.append(keyText(s));
    }
    return out.join(QLatin1Char(','));
}

inline QString idsText(const QList<CatalogSourceModel>& list) {
    QStringList out;
    for (const auto& s : list) {
        out.append(QString::number(s.id));
    }
    return out.join(QLatin1Char(','));
}

inline CatalogDetailModel detailOf(const QString& type, const QList<CatalogSourceModel>& sources) {
    CatalogDetailModel d;
    d.item.id = 900;
    d.item.contentType = type;
    d.item.title = QStringLiteral("Titulo");
    d.sources = sources;
    return d;
}

}  // namespace corvane::test
