#pragma once
// One entry of the profile's watch history: the progress record, the title, and the
// source (for a series, the episode) that was watched.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_model_support.h"
#include "model/playback_progress_model.h"
#include "utils/json_read.h"

namespace corvane {

class HistorySourceModel {
    Q_GADGET
    Q_PROPERTY(QString rawTitle MEMBER rawTitle CONSTANT)
    Q_PROPERTY(QVariant seasonNumber READ seasonNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeNumber READ episodeNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeTitle READ episodeTitleValue CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)

public:
    QString rawTitle;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> episodeTitle;

    // "id" (a number, absent or null allowed), "group_title" and "logo_url" (texts) are
    // checked but not kept.
    static HistorySourceModel fromJson(const Json& json);

    // "T01:E02 - Title" for a numbered episode (the raw title when the episode title is
    // blank); the raw title when either number is missing.
    QString displayTitle() const;

    bool operator==(const HistorySourceModel&) const = default;

private:
    QVariant seasonNumberValue() const { return optionalToVariant(seasonNumber); }
    QVariant episodeNumberValue() const { return optionalToVariant(episodeNumber); }
    QVariant episodeTitleValue() const { return optionalToVariant(episodeTitle); }
};

class HistoryEntryModel {
    Q_GADGET
    Q_PROPERTY(corvane::PlaybackProgressModel progress MEMBER progress CONSTANT)
    Q_PROPERTY(corvane::CatalogItemModel item MEMBER item CONSTANT)
    Q_PROPERTY(corvane::HistorySourceModel source MEMBER source CONSTANT)

public:
    PlaybackProgressModel progress;
    CatalogItemModel item;
    HistorySourceModel source;

    // "progress" and "item" are required objects; "source" absent or null reads as an
    // empty object, another type fails.
    static HistoryEntryModel fromJson(const Json& json);

    bool operator==(const HistoryEntryModel&) const = default;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::HistorySourceModel)
Q_DECLARE_METATYPE(corvane::HistoryEntryModel)
