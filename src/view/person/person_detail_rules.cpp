/*
 * Turns a person's record and credits into the texts, pills and card maps used to present them,
 * choosing a fallback where a value is missing. The functions work from their arguments alone and
 * keep no state between calls beyond constant lookup tables. Local and TMDb credits pass through
 * the same role rule and end in the same card map, so both can be read with one set of keys.
 */
#include "view/person/person_detail_rules.h"

#include <QHash>
#include <QRegularExpression>

namespace corvane::person_detail {

namespace {

// Turns an empty string into nullopt, so that the two kinds of missing value look alike to the
// caller.
std::optional<QString> nonEmpty(const std::optional<QString>& value) {
    if (value && !value->isEmpty()) {
        return value;
    }
    return std::nullopt;
}

// Missing texts become empty strings. A missing rating is told apart by hasRating, since a rating
// of 0 is a real value and gives the text 0.0.
QVariantMap card(const std::optional<QString>& posterUrl, const QString& title,
                 const QString& roleLine, const std::optional<QString>& metaLine,
                 const std::optional<double>& rating) {
    return {{QStringLiteral("posterUrl"), posterUrl.value_or(QString())},
            {QStringLiteral("title"), title},
            {QStringLiteral("roleLine"), roleLine},
            {QStringLiteral("metaLine"), metaLine.value_or(QString())},
            {QStringLiteral("hasRating"), rating.has_value()},
            {QStringLiteral("ratingText"), rating ? oneDecimal(*rating) : QString()}};
}

}  // namespace

// The caller's name serves only while the record has no person.
QString chosenName(const PersonDetailModel& record, const QString& callerName) {
    return record.person ? record.person->name : callerName;
}

std::optional<QString> primaryImageUrl(const QList<PersonImageModel>& images) {
    if (images.isEmpty()) {
        return std::nullopt;
    }
    // The first image stands in when none is marked primary; if several are marked, the loop stops
    // at the first of them. The pointer refers into the caller's list, so nothing is copied until
    // the return.
    const PersonImageModel* chosen = &images.first();
    for (const PersonImageModel& image : images) {
        if (image.isPrimary) {
            chosen = &image;
            break;
        }
    }
    return chosen->publicUrl ? chosen->publicUrl : chosen->remoteUrl;
}

std::optional<QString> chosenPicture(const PersonDetailModel& record,
                                     const std::optional<QString>& callerPicture) {
    if (record.person && record.person->profileUrl) {
        return record.person->profileUrl;
    }
    // A chosen image with neither a public nor a remote URL gives nullopt here, and the choice
    // falls through to the caller's picture.
    if (auto primary = primaryImageUrl(record.images)) {
        return primary;
    }
    return nonEmpty(callerPicture);
}

QString departmentLabel(const std::optional<QString>& department) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Acting"), QStringLiteral("Atuacao")},
        {QStringLiteral("Directing"), QStringLiteral("Direcao")},
        {QStringLiteral("Writing"), QStringLiteral("Roteiro")},
        {QStringLiteral("Production"), QStringLiteral("Producao")},
        {QStringLiteral("Sound"), QStringLiteral("Som")},
        {QStringLiteral("Camera"), QStringLiteral("Fotografia")},
        {QStringLiteral("Editing"), QStringLiteral("Edicao")},
        {QStringLiteral("Art"), QStringLiteral("Arte")},
        {QStringLiteral("Costume & Make-Up"), QStringLiteral("Figurino e maquiagem")},
        {QStringLiteral("Visual Effects"), QStringLiteral("Efeitos visuais")},
        {QStringLiteral("Crew"), QStringLiteral("Equipe tecnica")},
    };
    const QString name = department.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Pessoa");
    }
    // The second argument is the default: a department outside the table is shown under its own
    // trimmed name. The lookup is case-sensitive.
    return labels.value(name, name);
}

QString birthYear(const QString& birthday) {
    // Anchored at the start, so 1969-05-14 gives 1969, while a text such as May 1969 does not
    // match and is returned whole.
    static const QRegularExpression year(QStringLiteral("^\\d{4}"));
    const auto match = year.match(birthday);
    return match.hasMatch() ? match.captured(0) : birthday;
}

QString biographyText(const std::optional<PersonModel>& person, bool queued) {
    if (person && person->biography) {
        const QString text = person->biography->trimmed();
        // A biography of nothing but whitespace counts as missing, and queued then decides which
        // placeholder is shown.
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromLatin1(queued ? kQueuedBiography : kNoBiography);
}

QString oneDecimal(double value) {
    // Fixed notation with one digit: 8 becomes 8.0 and 7.46 becomes 7.5. QString::number ignores
    // the user's locale, so the separator is a point.
    return QString::number(value, 'f', 1);
}

QString alternativeNamesLine(const QList<QString>& names) {
    // mid stops at the end of the list, so fewer than three names need no check and an empty list
    // gives an empty string.
    return names.mid(0, 3).join(QStringLiteral("  |  "));
}

// The pills appear in the order of the appends, and one whose value is missing is left out. The
// queued pill does not depend on the person, so it can be the only one.
QList<MetaPill> metaPills(const std::optional<PersonModel>& person, bool queued) {
    QList<MetaPill> pills;
    if (person && person->birthday) {
        pills.append({QStringLiteral("cake"), birthYear(*person->birthday),
                      QStringLiteral("Ano de nascimento")});
    }
    if (person && person->placeOfBirth) {
        pills.append({QStringLiteral("place"), *person->placeOfBirth,
                      QStringLiteral("Local de nascimento")});
    }
    if (person && person->popularity) {
        pills.append({QStringLiteral("trending_up"), oneDecimal(*person->popularity),
                      QStringLiteral("Popularidade no TMDb")});
    }
    if (queued) {
        pills.append({QStringLiteral("sync"), QStringLiteral("Atualizando"),
                      QStringLiteral("Atualizacao em segundo plano")});
    }
    return pills;
}

// The most specific text wins: a credit with both a character and a job shows the character. The
// role is read only when both are missing, and one not listed here counts as cast.
QString roleLabel(const std::optional<QString>& character, const std::optional<QString>& job,
                  const QString& role) {
    if (character) {
        return *character;
    }
    if (job) {
        return *job;
    }
    if (role == QLatin1String("director")) {
        return QStringLiteral("Direcao");
    }
    if (role == QLatin1String("creator")) {
        return QStringLiteral("Criacao");
    }
    if (role == QLatin1String("crew")) {
        return QStringLiteral("Equipe tecnica");
    }
    return QStringLiteral("Elenco");
}

// Without a release year the result is nullopt, which card turns into an empty metaLine.
std::optional<QString> localMetaLine(const PersonCatalogCreditModel& credit) {
    if (!credit.item.releaseYear) {
        return std::nullopt;
    }
    return QString::number(*credit.item.releaseYear);
}

// A tv credit from 2019 gives the year, the separator and Serie; without a year only the kind
// remains. Any media type other than tv is labelled as a film.
QString tmdbMetaLine(const PersonTmdbCreditModel& credit) {
    const QString kind =
        credit.mediaType == QLatin1String("tv") ? QStringLiteral("Serie") : QStringLiteral("Filme");
    if (!credit.releaseYear) {
        return kind;
    }
    return QString::number(*credit.releaseYear) + QStringLiteral("  |  ") + kind;
}

QVariantMap localCreditCard(const PersonCatalogCreditModel& credit) {
    return card(credit.item.posterUrl, credit.item.title,
                roleLabel(credit.characterName, credit.job, credit.role), localMetaLine(credit),
                credit.item.tmdbRating);
}

// The meta line holds at least the kind, so unlike a local card this one does not end up with an
// empty metaLine.
QVariantMap tmdbCreditCard(const PersonTmdbCreditModel& credit) {
    return card(credit.posterUrl, credit.title,
                roleLabel(credit.character, credit.job, credit.role), tmdbMetaLine(credit),
                credit.rating);
}

}  // namespace corvane::person_detail
