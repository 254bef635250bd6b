#pragma once
// The person answer: the person's facts, pictures, the catalogue titles the person takes
// part in and the person's TMDB filmography. Members the page does not keep are still
// read and type-checked, so a malformed answer fails as a whole.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/catalog_model_support.h"
#include "utils/json_read.h"

namespace corvane {

class PersonModel {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QList<QString> alsoKnownAs MEMBER alsoKnownAs CONSTANT)
    Q_PROPERTY(QVariant biography READ biographyValue CONSTANT)
    Q_PROPERTY(QVariant birthday READ birthdayValue CONSTANT)
    Q_PROPERTY(QVariant knownForDepartment READ knownForDepartmentValue CONSTANT)
    Q_PROPERTY(QVariant placeOfBirth READ placeOfBirthValue CONSTANT)
    Q_PROPERTY(QVariant popularity READ popularityValue CONSTANT)
    Q_PROPERTY(QVariant profileUrl READ profileUrlValue CONSTANT)

public:
    QString name;
    // Text forms of the answer's entries, blank ones left out, the others untrimmed.
    QList<QString> alsoKnownAs;
    std::optional<QString> biography;
    std::optional<QString> birthday;
    std::optional<QString> knownForDepartment;
    std::optional<QString> placeOfBirth;
    std::optional<double> popularity;
    std::optional<QString> profileUrl;  // absolute

    static PersonModel fromJson(const Json& json);
    bool operator==(const PersonModel&) const = default;

private:
    QVariant biographyValue() const { return optionalToVariant(biography); }
    QVariant birthdayValue() const { return optionalToVariant(birthday); }
    QVariant knownForDepartmentValue() const { return optionalToVariant(knownForDepartment); }
    QVariant placeOfBirthValue() const { return optionalToVariant(placeOfBirth); }
    QVariant popularityValue() const { return optionalToVariant(popularity); }
    QVariant profileUrlValue() const { return optionalToVariant(profileUrl); }
};

class PersonImageModel {
    Q_GADGET
    Q_PROPERTY(QVariant remoteUrl READ remoteUrlValue CONSTANT)
    Q_PROPERTY(QVariant publicUrl READ publicUrlValue CONSTANT)
    Q_PROPERTY(bool isPrimary MEMBER isPrimary CONSTANT)

public:
    std::optional<QString> remoteUrl;  // absolute
    std::optional<QString> publicUrl;  // absolute
    bool isPrimary = false;

    static PersonImageModel fromJson(const Json& json);
    bool operator==(const PersonImageModel&) const = default;

private:
    QVariant remoteUrlValue() const { return optionalToVariant(remoteUrl); }
    QVariant publicUrlValue() const { return optionalToVariant(publicUrl); }
};

// A title of the user's catalogue in which the person takes part.
class PersonCatalogCreditModel {
    Q_GADGET
    Q_PROPERTY(corvane::CatalogItemModel item MEMBER item CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)
    Q_PROPERTY(QVariant job READ jobValue CONSTANT)
    Q_PROPERTY(QVariant characterName READ characterNameValue CONSTANT)

public:
    CatalogItemModel item;
    QString role;  // "director", "creator", "crew", anything else for cast
    std::optional<QString> job;
    std::optional<QString> characterName;

    static PersonCatalogCreditModel fromJson(const Json& json);
    bool operator==(const PersonCatalogCreditModel&) const = default;

private:
    QVariant jobValue() const { return optionalToVariant(job); }
    QVariant characterNameValue() const { return optionalToVariant(characterName); }
};

// One entry of the person's TMDB filmography, in the catalogue or not.
class PersonTmdbCreditModel {
    Q_GADGET
    Q_PROPERTY(QString mediaType MEMBER mediaType CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant releaseYear READ releaseYearValue CONSTANT)
    Q_PROPERTY(QVariant rating READ ratingValue CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)
    Q_PROPERTY(QVariant job READ jobValue CONSTANT)
    Q_PROPERTY(QVariant character READ characterValue CONSTANT)

public:
    QString mediaType;  // "tv" for a series, anything else a film
    QString title;
    std::optional<QString> posterUrl;  // absolute
    std::optional<qint64> releaseYear;
    std::optional<double> rating;
    QString role;
    std::optional<QString> job;
    std::optional<QString> character;

    static PersonTmdbCreditModel fromJson(const Json& json);
    bool operator==(const PersonTmdbCreditModel&) const = default;

private:
    QVariant posterUrlValue() const { return optionalToVariant(posterUrl); }
    QVariant releaseYearValue() const { return optionalToVariant(releaseYear); }
    QVariant ratingValue() const { return optionalToVariant(rating); }
    QVariant jobValue() const { return optionalToVariant(job); }
    QVariant characterValue() const { return optionalToVariant(character); }
};

class PersonDetailModel {
    Q_GADGET
    Q_PROPERTY(QVariant person READ personValue CONSTANT)
    Q_PROPERTY(QList<corvane::PersonImageModel> images MEMBER images CONSTANT)
    Q_PROPERTY(QList<corvane::PersonCatalogCreditModel> credits MEMBER credits CONSTANT)
    Q_PROPERTY(QList<corvane::PersonTmdbCreditModel> tmdbCredits MEMBER tmdbCredits CONSTANT)
    Q_PROPERTY(bool queued MEMBER queued CONSTANT)

public:
    // None when the answer's "person" is absent, null or not an object.
    std::optional<PersonModel> person;
    QList<PersonImageModel> images;
    QList<PersonCatalogCreditModel> credits;
    QList<PersonTmdbCreditModel> tmdbCredits;
    // The gateway is still completing this person in the background.
    bool queued = false;

    // Any bad member fails the whole read with JsonTypeError; an empty object is a record
    // with nothing in it.
    static PersonDetailModel fromJson(const Json& json);
    bool operator==(const PersonDetailModel&) const = default;

private:
    QVariant personValue() const { return optionalToVariant(person); }
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PersonModel)
Q_DECLARE_METATYPE(corvane::PersonImageModel)
Q_DECLARE_METATYPE(corvane::PersonCatalogCreditModel)
Q_DECLARE_METATYPE(corvane::PersonTmdbCreditModel)
Q_DECLARE_METATYPE(corvane::PersonDetailModel)
