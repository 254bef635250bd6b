#pragma once
// The title page's last two rows: the people of the title, whose cards open their person
// pages, and the similar titles, whose cards replace the page.

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "model/catalog_item_model.h"
#include "model/content_contributor_model.h"

namespace corvane::title_detail {

inline constexpr int kMaxPeople = 24;
inline constexpr int kPlaceholderCards = 8;

// The contributors whose role is exactly "cast", "director" or "creator", in order, the
// first 24 of them.
QList<ContentContributorModel> listedPeople(const QList<ContentContributorModel>& contributors);

// The character, else the job, else "Direcao", "Criacao" or "Elenco" by the role.
QString personRoleLine(const ContentContributorModel& person);

// Only a TMDB id of 1 or more opens a person page.
bool opensPersonPage(const ContentContributorModel& person);

// {name, roleLine, profileUrl, tappable}
QVariantMap personCardValues(const ContentContributorModel& person);

// The year and the category name, those that exist, joined by " - ".
QString similarMetaLine(const CatalogItemModel& item);

// {title, metaLine, posterUrl}
QVariantMap similarCardValues(const CatalogItemModel& item);

}  // namespace corvane::title_detail
