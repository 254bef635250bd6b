/*
 * Reads a watch-history entry by handing its parts to their own models, and builds the label shown
 * for the watched source.
 */
#include "model/history_entry_model.h"

namespace corvane {

namespace {

// Pads with zeros to a minimum of two digits: 7 gives "07", while 123 stays "123".
QString twoDigits(qint64 number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace

HistorySourceModel HistorySourceModel::fromJson(const Json& json) {
    json::expectObject(json, "source");
    // Read for their types only: a source without an id is still a source.
    json::optInt(json, "id");
    json::optText(json, "group_title");
    json::optText(json, "logo_url");
    HistorySourceModel m;
    m.rawTitle = json::text(json, "raw_title");
    m.seasonNumber = json::optInt(json, "season_number");
    m.episodeNumber = json::optInt(json, "episode_number");
    m.episodeTitle = json::optText(json, "episode_title");
    return m;
}

QString HistorySourceModel::displayTitle() const {
    // Tests presence, not value: season 0 with episode 3 still gives "T00:E03 - ...".
    if (!seasonNumber || !episodeNumber) {
        return rawTitle;
    }
    // Trimming serves the blank test alone; the title is shown with its own spaces.
    const bool titled = episodeTitle && !episodeTitle->trimmed().isEmpty();
    return QStringLiteral("T") + twoDigits(*seasonNumber) + QStringLiteral(":E") +
           twoDigits(*episodeNumber) + QStringLiteral(" - ") + (titled ? *episodeTitle : rawTitle);
}

HistoryEntryModel HistoryEntryModel::fromJson(const Json& json) {
    json::expectObject(json, "entry");
    HistoryEntryModel m;
    m.progress = PlaybackProgressModel::fromJson(json::requiredObject(json, "progress"));
    m.item = CatalogItemModel::fromJson(json::requiredObject(json, "item"));
    const Json* source = json::optObject(json, "source");
    // An empty object stands in for a missing source, so both cases go through the same reader and
    // its defaults.
    m.source = HistorySourceModel::fromJson(source ? *source : Json::object());
    return m;
}

}  // namespace corvane
