/*
 * Describes a playable source as a copyable value: what to play, which episode it is and how far
 * it has been watched. fromJson fills it, copyWith gives a copy with new playback state, and QML
 * reads constant properties. Optional fields reach QML through private getters that turn absence
 * into null. The playback fields are independent of one another, so a caller that changes one must
 * pass the related ones as well.
 */
#pragma once
// One playable source of a title; for a series, one episode in one list entry.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class CatalogSourceModel {
    // Allows properties on a plain copyable class. Required and defaulted fields are exposed as
    // members, optional ones through QVariant getters.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 itemId MEMBER itemId CONSTANT)
    Q_PROPERTY(QString rawTitle MEMBER rawTitle CONSTANT)
    Q_PROPERTY(QVariant groupTitle READ groupTitleValue CONSTANT)
    Q_PROPERTY(QVariant categoryName READ categoryNameValue CONSTANT)
    Q_PROPERTY(QVariant logoUrl READ logoUrlValue CONSTANT)
    Q_PROPERTY(QString streamUrl MEMBER streamUrl CONSTANT)
    Q_PROPERTY(QVariant seasonNumber READ seasonNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeNumber READ episodeNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeTitle READ episodeTitleValue CONSTANT)
    Q_PROPERTY(QVariant thumbnailUrl READ thumbnailUrlValue CONSTANT)
    Q_PROPERTY(QVariant thumbnailSource READ thumbnailSourceValue CONSTANT)
    Q_PROPERTY(QVariant overview READ overviewValue CONSTANT)
    Q_PROPERTY(QVariant airDate READ airDateValue CONSTANT)
    Q_PROPERTY(QVariant runtime READ runtimeValue CONSTANT)
    Q_PROPERTY(QVariant tmdbEpisodeId READ tmdbEpisodeIdValue CONSTANT)
    Q_PROPERTY(QVariant tmdbRating READ tmdbRatingValue CONSTANT)
    Q_PROPERTY(QVariant positionSeconds READ positionSecondsValue CONSTANT)
    Q_PROPERTY(QVariant durationSeconds READ durationSecondsValue CONSTANT)
    Q_PROPERTY(QVariant progressPercent READ progressPercentValue CONSTANT)
    Q_PROPERTY(QVariant completedAt READ completedAtValue CONSTANT)
    Q_PROPERTY(QVariant lastPlayedAt READ lastPlayedAtValue CONSTANT)
    Q_PROPERTY(bool isWatched MEMBER isWatched CONSTANT)
    Q_PROPERTY(bool isActive MEMBER isActive CONSTANT)
    Q_PROPERTY(QVariant firstSeenAt READ firstSeenAtValue CONSTANT)

public:
    // The source's own id; fromJson rejects JSON without it, so 0 marks a value not read from
    // there.
    qint64 id = 0;
    // Id of the title that owns this source, also required by fromJson.
    qint64 itemId = 0;
    QString rawTitle;
    std::optional<QString> groupTitle;
    std::optional<QString> categoryName;
    std::optional<QString> logoUrl;
    // Empty when the gateway sends none, as it is a plain text and not an optional; test isEmpty()
    // before playing.
    QString streamUrl;
    // Season and episode are separate optionals, so one can be present without the other; check
    // both before building a label such as season 2, episode 5.
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> episodeTitle;
    // A full URL after fromJson, or absent when the JSON has none or an empty text.
    std::optional<QString> thumbnailUrl;
    std::optional<QString> thumbnailSource;
    std::optional<QString> overview;
    std::optional<QString> airDate;
    std::optional<qint64> runtime;
    std::optional<qint64> tmdbEpisodeId;
    std::optional<double> tmdbRating;
    // Position and duration are whole seconds and may each be absent; check that the duration is
    // present and above 0 before dividing by it.
    std::optional<qint64> positionSeconds;
    std::optional<qint64> durationSeconds;
    // Stored as given and not worked out from position and duration: a new position of 600 in a
    // duration of 1200 leaves an old 10 percent here until the caller passes a new value.
    std::optional<double> progressPercent;
    // Kept as the text that was sent; it is neither parsed nor checked here.
    std::optional<QString> completedAt;
    std::optional<QString> lastPlayedAt;
    // A separate flag that does not follow completedAt, so both have to be changed together when
    // they should agree.
    bool isWatched = false;
    bool isActive = false;
    std::optional<QString> firstSeenAt;

    // Throws JsonTypeError when a member has the wrong type or an id is missing.
    static CatalogSourceModel fromJson(const Json& json);

    // isWatched is always set; every other empty field keeps the current value, and
    // clearCompletedAt empties completedAt whatever completedAt says.
    struct Changes {
        // Not optional, so a caller that changes just the position must pass the current flag, or
        // a watched source becomes unwatched.
        bool isWatched = false;
        // This and the next four fields can replace a value but not remove one; completedAt alone
        // has a flag for removal.
        std::optional<double> progressPercent = std::nullopt;
        std::optional<qint64> positionSeconds = std::nullopt;
        std::optional<qint64> durationSeconds = std::nullopt;
        std::optional<QString> completedAt = std::nullopt;
        std::optional<QString> lastPlayedAt = std::nullopt;
        // Needed because an empty completedAt already means "keep", which leaves no way to ask for
        // removal through that field.
        bool clearCompletedAt = false;
    };
    // Returns a new value and leaves this one as it was. For example, marking as unwatched from
    // the start takes isWatched false, positionSeconds 0, progressPercent 0.0 and clearCompletedAt
    // true.
    CatalogSourceModel copyWith(const Changes& changes) const;

    // Playback state takes part in the comparison, so the same source before and after a position
    // change is unequal; compare id to find a source in a list.
    bool operator==(const CatalogSourceModel&) const = default;

private:
    // Each getter gives QML the value or null and backs one property above. A new optional field
    // needs its own getter, property and line in fromJson.
    QVariant groupTitleValue() const { return optionalToVariant(groupTitle); }
    QVariant categoryNameValue() const { return optionalToVariant(categoryName); }
    QVariant logoUrlValue() const { return optionalToVariant(logoUrl); }
    QVariant seasonNumberValue() const { return optionalToVariant(seasonNumber); }
    QVariant episodeNumberValue() const { return optionalToVariant(episodeNumber); }
    QVariant episodeTitleValue() const { return optionalToVariant(episodeTitle); }
    QVariant thumbnailUrlValue() const { return optionalToVariant(thumbnailUrl); }
    QVariant thumbnailSourceValue() const { return optionalToVariant(thumbnailSource); }
    QVariant overviewValue() const { return optionalToVariant(overview); }
    QVariant airDateValue() const { return optionalToVariant(airDate); }
    QVariant runtimeValue() const { return optionalToVariant(runtime); }
    QVariant tmdbEpisodeIdValue() const { return optionalToVariant(tmdbEpisodeId); }
    QVariant tmdbRatingValue() const { return optionalToVariant(tmdbRating); }
    QVariant positionSecondsValue() const { return optionalToVariant(positionSeconds); }
    QVariant durationSecondsValue() const { return optionalToVariant(durationSeconds); }
    QVariant progressPercentValue() const { return optionalToVariant(progressPercent); }
    QVariant completedAtValue() const { return optionalToVariant(completedAt); }
    QVariant lastPlayedAtValue() const { return optionalToVariant(lastPlayedAt); }
    QVariant firstSeenAtValue() const { return optionalToVariant(firstSeenAt); }
};

}  // namespace corvane

// Has to follow the complete class and stand outside the namespace, so that the type can be stored
// in a QVariant.
Q_DECLARE_METATYPE(corvane::CatalogSourceModel)
