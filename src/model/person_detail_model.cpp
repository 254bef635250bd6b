/*
 * Parses the person answer from the top down: PersonDetailModel reads the outer object and hands
 * the person and each list entry to the matching model's reader. The local helpers make addresses
 * absolute and check the type of members that are not kept. Nothing here catches an exception, so
 * one malformed entry in a list fails the whole answer instead of being skipped.
 */
#include "model/person_detail_model.h"

#include "model/absolute_url.h"

namespace corvane {

namespace {

// The type check comes first, then the address is made absolute; an absent one goes to absoluteUrl
// as an empty optional.
std::optional<QString> urlOf(const Json& json, std::string_view key) {
    return absoluteUrl(json::optText(json, key));
}

// Checks members that are read for their type only; none of them is kept.
void checkTexts(const Json& json, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        json::optText(json, key);
    }
}

void checkInts(const Json& json, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        json::optInt(json, key);
    }
}

void checkReals(const Json& json, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        json::optReal(json, key);
    }
}

// The text form of one alternative name: strings as they are, numbers and flags as JSON
// writes them. A null has no text and counts as blank.
std::optional<QString> textForm(const Json& value) {
    // Needed before dump(), which would turn a null into the text "null".
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    // 12 becomes "12" and true becomes "true"; a nested array or object would come out as its JSON
    // text.
    return QString::fromStdString(value.dump());
}

// Keeps the order and any duplicates of the answer: ["Ann", " ", 7, null] gives "Ann" and "7".
QList<QString> alternativeNames(const Json& json) {
    QList<QString> names;
    const Json* value = json::member(json, "also_known_as");
    if (!value || value->is_null()) {
        return names;
    }
    // Absent and null have already returned an empty list, so any other non-array is an error, not
    // an empty list.
    if (!value->is_array()) {
        throw JsonTypeError("\"also_known_as\" is " + json::typeName(*value) + ", expected array");
    }
    for (const Json& entry : *value) {
        const std::optional<QString> text = textForm(entry);
        // Trimming decides blankness alone; the name is stored with its spaces.
        if (text && !text->trimmed().isEmpty()) {
            names.append(*text);
        }
    }
    return names;
}

}  // namespace

PersonModel PersonModel::fromJson(const Json& json) {
    json::expectObject(json, "person");
    PersonModel m;
    // Both ids must be present although neither is kept.
    json::requiredInt(json, "id");
    json::requiredInt(json, "tmdb_person_id");
    m.name = json::text(json, "name");
    m.alsoKnownAs = alternativeNames(json);
    m.biography = json::optText(json, "biography");
    m.birthday = json::optText(json, "birthday");
    m.knownForDepartment = json::optText(json, "known_for_department");
    m.placeOfBirth = json::optText(json, "place_of_birth");
    m.popularity = json::optReal(json, "popularity");
    m.profileUrl = urlOf(json, "profile_url");
    checkInts(json, {"gender"});
    checkTexts(
        json, {"deathday", "homepage", "imdb_id", "profile_path", "last_checked_at", "expires_at"});
    json::flag(json, "adult");
    return m;
}

PersonImageModel PersonImageModel::fromJson(const Json& json) {
    json::expectObject(json, "image");
    PersonImageModel m;
    json::requiredInt(json, "id");
    m.remoteUrl = urlOf(json, "remote_url");
    m.publicUrl = urlOf(json, "public_url");
    m.isPrimary = json::flag(json, "is_primary");
    // From here on the members are checked and dropped; the helpers differ in the type they
    // accept.
    checkInts(json, {"width", "height", "vote_count"});
    checkReals(json, {"aspect_ratio", "vote_average"});
    checkTexts(json, {"file_path", "selection_source", "status"});
    return m;
}

PersonCatalogCreditModel PersonCatalogCreditModel::fromJson(const Json& json) {
    json::expectObject(json, "credit");
    PersonCatalogCreditModel m;
    // The title is parsed by the shared catalogue model, so its own rules decide whether this
    // credit is accepted.
    m.item = CatalogItemModel::fromJson(json::requiredObject(json, "item"));
    m.role = json::text(json, "role");
    m.job = json::optText(json, "job");
    m.characterName = json::optText(json, "character_name");
    checkInts(json, {"sort_order"});
    return m;
}

PersonTmdbCreditModel PersonTmdbCreditModel::fromJson(const Json& json) {
    json::expectObject(json, "tmdb credit");
    PersonTmdbCreditModel m;
    json::requiredInt(json, "tmdb_id");
    m.mediaType = json::text(json, "media_type");
    m.title = json::text(json, "title");
    m.posterUrl = urlOf(json, "poster_url");
    m.releaseYear = json::optInt(json, "release_year");
    m.rating = json::optReal(json, "rating");
    m.role = json::text(json, "role");
    m.job = json::optText(json, "job");
    m.character = json::optText(json, "character");
    checkInts(json, {"vote_count", "episode_count"});
    checkReals(json, {"popularity"});
    checkTexts(json, {"original_title", "overview", "date"});
    // The result is dropped; the call keeps the type check on the address.
    urlOf(json, "backdrop_url");
    return m;
}

PersonDetailModel PersonDetailModel::fromJson(const Json& json) {
    json::expectObject(json, "person answer");
    PersonDetailModel m;
    const Json* person = json::member(json, "person");
    // A "person" that is not an object leaves the field empty and the rest is still read, but an
    // object with bad members throws from PersonModel::fromJson.
    if (person && person->is_object()) {
        m.person = PersonModel::fromJson(*person);
    }
    // Each list gets the reader for its entries as a function pointer, so the entry rules stay in
    // the models above.
    m.images = json::list(json, "images", &PersonImageModel::fromJson);
    m.credits = json::list(json, "credits", &PersonCatalogCreditModel::fromJson);
    m.tmdbCredits = json::list(json, "tmdb_credits", &PersonTmdbCreditModel::fromJson);
    m.queued = json::flag(json, "queued");
    // "external_ids" is not kept, and no shape of it fails the read: nothing reads it.
    return m;
}

}  // namespace corvane
