/*
 * Turns a title's contributors and its similar titles into the plain maps that the cards read.
 * listedPeople filters and caps the contributors first; personCardValues then builds a card for
 * one of them, with personRoleLine giving the second line and opensPersonPage the tappable flag.
 * similarCardValues does the same for a similar title through similarMetaLine. No state is kept,
 * and an absent picture address becomes an empty string.
 */
#include "view/title_detail/catalog_detail_people.h"

#include <QStringList>

namespace corvane::title_detail {

QList<ContentContributorModel> listedPeople(const QList<ContentContributorModel>& contributors) {
    QList<ContentContributorModel> people;
    for (const ContentContributorModel& c : contributors) {
        // The cap counts people kept, not contributors read, so a long run of other roles ahead of
        // the cast uses up no places.
        if (people.size() >= kMaxPeople) {
            break;
        }
        if (c.role == QLatin1String("cast") || c.role == QLatin1String("director") ||
            c.role == QLatin1String("creator")) {
            people.append(c);
        }
    }
    return people;
}

QString personRoleLine(const ContentContributorModel& person) {
    if (person.characterName) {
        return *person.characterName;
    }
    if (person.job) {
        return *person.job;
    }
    if (person.role == QLatin1String("director")) {
        return QStringLiteral("Direcao");
    }
    if (person.role == QLatin1String("creator")) {
        return QStringLiteral("Criacao");
    }
    return QStringLiteral("Elenco");
}

bool opensPersonPage(const ContentContributorModel& person) {
    // An absent id counts as 0 and fails the test, so a caller may dereference entityTmdbId once
    // this has returned true.
    return person.entityTmdbId.value_or(0) >= 1;
}

QVariantMap personCardValues(const ContentContributorModel& person) {
    return {{QStringLiteral("name"), person.name},
            {QStringLiteral("roleLine"), personRoleLine(person)},
            {QStringLiteral("profileUrl"), person.profileUrl.value_or(QString())},
            {QStringLiteral("tappable"), opensPersonPage(person)}};
}

QString similarMetaLine(const CatalogItemModel& item) {
    QStringList parts;
    if (item.releaseYear) {
        parts.append(QString::number(*item.releaseYear));
    }
    // An empty category is left out as well, so 2019 without a category gives "2019" with no
    // separator after it.
    if (item.categoryName && !item.categoryName->isEmpty()) {
        parts.append(*item.categoryName);
    }
    return parts.join(QStringLiteral(" - "));
}

QVariantMap similarCardValues(const CatalogItemModel& item) {
    return {{QStringLiteral("title"), item.title},
            {QStringLiteral("metaLine"), similarMetaLine(item)},
            {QStringLiteral("posterUrl"), item.posterUrl.value_or(QString())}};
}

}  // namespace corvane::title_detail
