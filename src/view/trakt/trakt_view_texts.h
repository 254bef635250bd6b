#pragma once
// The texts of the Trakt page that are built from the gateway's data: the import's status
// and progress lines, the export panel's text, the review grid's range and the details of
// a reconciliation row's two sides.

#include <QString>
#include <optional>

#include "model/trakt_import_models.h"
#include "model/trakt_reconciliation_models.h"

namespace corvane::trakt_texts {

// The feedback line's label: "series" for "shows", "filmes" for every other type.
QString importTypeLabel(const QString& currentType);
// The import panel's label: "Series" or "Filmes".
QString panelTypeLabel(const QString& currentType);
// The feedback line after a processing step.
QString importProgressFeedback(const TraktImportJobModel& job);
// The import panel's status line.
QString importStatusLine(const std::optional<TraktImportJobModel>& job);
// Matched minus already known, held within 0..matched.
qint64 appliedCount(const TraktImportJobModel& job);

QString exportText(const std::optional<TraktImportJobModel>& job,
                   const std::optional<TraktReconciliationPageModel>& page);
// "first-last de total".
QString rangeText(const TraktReconciliationPageModel& page);
QString localDetails(const TraktReconciliationLocalModel& local);
QString candidateDetails(const TraktReconciliationCandidateModel& candidate);

// The header card: its title, and the line under it.
QString headerTitle(bool linked);
QString headerText(bool linked, const QString& profileName,
                   const std::optional<QString>& traktUsername);

}  // namespace corvane::trakt_texts
