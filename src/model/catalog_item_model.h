/*
 * Describes a title as a copyable value shared by lists, favourites and the detail answer. Data
 * comes in through fromJson, changes are made on a copy through copyWith, and QML reads constant
 * properties. Optional fields go to QML through private getters that turn an absent value into
 * null, so a script can tell "not known" from 0 or an empty text.
 */
#pragma once
// One title of the catalogue: a movie, a series or a live channel.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class CatalogItemModel {
    // Makes the properties readable from QML without QObject, so the class can still be copied.
    // Optional fields use READ getters of type QVariant, since QML cannot read a std::optional
    // member directly.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString contentType MEMBER contentType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant releaseYear READ releaseYearValue CONSTANT)
    Q_PROPERTY(QVariant tmdbId READ tmdbIdValue CONSTANT)
    Q_PROPERTY(QVariant tmdbRating READ tmdbRatingValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant backdropUrl READ backdropUrlValue CONSTANT)
    Q_PROPERTY(QVariant categoryName READ categoryNameValue CONSTANT)
    Q_PROPERTY(QString ambiguityStatus MEMBER ambiguityStatus CONSTANT)
    Q_PROPERTY(qint64 sourceCount MEMBER sourceCount CONSTANT)
    Q_PROPERTY(QVariant firstSeenAt READ firstSeenAtValue CONSTANT)
    Q_PROPERTY(QVariant progressPercent READ progressPercentValue CONSTANT)
    Q_PROPERTY(QVariant completedAt READ completedAtValue CONSTANT)
    Q_PROPERTY(QVariant continueSourceId READ continueSourceIdValue CONSTANT)
    Q_PROPERTY(bool isWatched MEMBER isWatched CONSTANT)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite CONSTANT)

public:
    // The one member that must be in the JSON; 0 here means a value that was not filled by
    // fromJson.
    qint64 id = 0;
    QString contentType;
    QString title;
    // Absent when the gateway sends no year, which is not the same as 0.
    std::optional<qint64> releaseYear;
    std::optional<qint64> tmdbId;
    std::optional<double> tmdbRating;
    // Holds a full URL after fromJson; an empty text in the JSON leaves it absent.
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    std::optional<QString> categoryName;
    // Same text as the default in fromJson, so a fresh value and one read without this member
    // agree.
    QString ambiguityStatus = QStringLiteral("normal");
    qint64 sourceCount = 0;
    std::optional<QString> firstSeenAt;
    // Kept as sent, with no range check here and no link to isWatched: changing one leaves the
    // other as it is.
    std::optional<double> progressPercent;
    std::optional<QString> completedAt;
    std::optional<qint64> continueSourceId;
    bool isWatched = false;
    bool isFavorite = false;

    // Throws JsonTypeError when a member has the wrong type or the id is missing.
    static CatalogItemModel fromJson(const Json& json);

    // A field left empty keeps the current value; none of them can be cleared here.
    struct Changes {
        // Three states: empty keeps the flag, true sets it and false removes it.
        std::optional<bool> isFavorite = std::nullopt;
        std::optional<bool> isWatched = std::nullopt;
        std::optional<QString> posterUrl = std::nullopt;
        // A present 0.0 does replace the old progress; an empty field keeps it.
        std::optional<double> progressPercent = std::nullopt;
    };
    // Leaves this object untouched, so the caller must store the returned copy for the change to
    // last.
    CatalogItemModel copyWith(const Changes& changes) const;

    // Compares all fields, user state included, so two values with the same id differ once one is
    // marked as a favourite.
    bool operator==(const CatalogItemModel&) const = default;

private:
    // These getters serve the properties above; C++ code reads the public optional fields
    // directly.
    QVariant releaseYearValue() const { return optionalToVariant(releaseYear); }
    QVariant tmdbIdValue() const { return optionalToVariant(tmdbId); }
    QVariant tmdbRatingValue() const { return optionalToVariant(tmdbRating); }
    QVariant posterUrlValue() const { return optionalToVariant(posterUrl); }
    QVariant backdropUrlValue() const { return optionalToVariant(backdropUrl); }
    QVariant categoryNameValue() const { return optionalToVariant(categoryName); }
    QVariant firstSeenAtValue() const { return optionalToVariant(firstSeenAt); }
    QVariant progressPercentValue() const { return optionalToVariant(progressPercent); }
    QVariant completedAtValue() const { return optionalToVariant(completedAt); }
    QVariant continueSourceIdValue() const { return optionalToVariant(continueSourceId); }
};

}  // namespace corvane

// Stands outside the namespace and gives the full name, as the macro requires, so that the type
// can be held in a QVariant.
Q_DECLARE_METATYPE(corvane::CatalogItemModel)
