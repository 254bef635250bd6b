#pragma once
// What the person page shows, worked out from the person answer and what the caller knew:
// the name and picture chains, the department label, the birth year, the biography or its
// placeholder, the fact pills and the credit cards' lines.

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "model/person_detail_model.h"

namespace corvane::person_detail {

// The texts of the page, used exactly as written.
inline constexpr const char* kQueuedBiography =
    "A ficha desta pessoa esta sendo enriquecida em segundo plano. As participacoes locais ja "
    "podem ser navegadas enquanto os dados do TMDb chegam.";
inline constexpr const char* kNoBiography = "Biografia ainda nao disponivel.";
inline constexpr const char* kTmdbEmptyQueued =
    "A filmografia esta sendo atualizada em segundo plano.";
inline constexpr const char* kTmdbEmpty =
    "O TMDb ainda nao retornou participacoes para esta pessoa.";

// The record's name when the answer has a person, even an empty one; else the caller's.
QString chosenName(const PersonDetailModel& record, const QString& callerName);

// The first primary image, else the first image: its public URL, else its remote URL.
std::optional<QString> primaryImageUrl(const QList<PersonImageModel>& images);

// The person's picture, else the primary image's, else the caller's.
std::optional<QString> chosenPicture(const PersonDetailModel& record,
                                     const std::optional<QString>& callerPicture);

// A TMDB department in Portuguese; another name trimmed; nothing gives "Pessoa".
QString departmentLabel(const std::optional<QString>& department);

// The four digits that start the birthday, else the whole birthday text.
QString birthYear(const QString& birthday);

// The trimmed biography when it is not empty, else the placeholder for queued.
QString biographyText(const std::optional<PersonModel>& person, bool queued);

// A number with exactly one decimal and a point.
QString oneDecimal(double value);

// The first three alternative names joined by "  |  ".
QString alternativeNamesLine(const QList<QString>& names);

struct MetaPill {
    QString icon;
    QString value;
    QString label;
};

// Birth year, place of birth, popularity and "Atualizando", each only when it applies.
QList<MetaPill> metaPills(const std::optional<PersonModel>& person, bool queued);

// A credit's role line: its character when present (even empty), else its job when
// present, else by its role: "director", "creator" and "crew" compared exactly.
QString roleLabel(const std::optional<QString>& character, const std::optional<QString>& job,
                  const QString& role);

// The catalogue card's meta line: its year, or none.
std::optional<QString> localMetaLine(const PersonCatalogCreditModel& credit);
// The TMDB card's meta line: the year when there is one, then "Serie" or "Filme".
QString tmdbMetaLine(const PersonTmdbCreditModel& credit);

// One card as the credit sections draw it: {posterUrl, title, roleLine, metaLine,
// hasRating, ratingText}.
QVariantMap localCreditCard(const PersonCatalogCreditModel& credit);
QVariantMap tmdbCreditCard(const PersonTmdbCreditModel& credit);

}  // namespace corvane::person_detail
