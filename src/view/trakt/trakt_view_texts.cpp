/*
 * Builds the Portuguese lines of the Trakt page from import jobs, reconciliation pages and rows.
 * Each function is pure: it reads its arguments and returns a new string or number, so calls need
 * no order and share no state. The two label functions feed the shared page text, and the applied
 * count feeds the import status line. Missing optional values either drop their piece of the text
 * or pick a fallback sentence.
 */
#include "view/trakt/trakt_view_texts.h"

#include <QStringList>
#include <algorithm>

namespace corvane::trakt_texts {

namespace {

// Shared by the feedback line and the panel line, which differ in the label's case. With label
// "Series", page 2 and a count of 5 it gives "Series pagina 2 de 5"; without a count it stops at
// "Series pagina 2".
QString pageText(const QString& label, const TraktImportJobModel& job) {
    QString text = label + QStringLiteral(" pagina ") + QString::number(job.currentPage);
    if (job.pageCount) {
        text += QStringLiteral(" de ") + QString::number(*job.pageCount);
    }
    return text;
}

// Anything but "series" reads as a film, an empty or unknown type included.
QString kindOf(const QString& contentType) {
    return contentType == QLatin1String("series") ? QStringLiteral("Episodio")
                                                  : QStringLiteral("Filme");
}

}  // namespace

QString importTypeLabel(const QString& currentType) {
    return currentType == QLatin1String(TraktImportJobModel::kShows) ? QStringLiteral("series")
                                                                     : QStringLiteral("filmes");
}

QString panelTypeLabel(const QString& currentType) {
    return currentType == QLatin1String(TraktImportJobModel::kShows) ? QStringLiteral("Series")
                                                                     : QStringLiteral("Filmes");
}

QString importProgressFeedback(const TraktImportJobModel& job) {
    if (job.done()) {
        return QStringLiteral("Historico do Trakt processado.");
    }
    return QStringLiteral("Processando ") + pageText(importTypeLabel(job.currentType), job) +
           QLatin1Char('.');
}

qint64 appliedCount(const TraktImportJobModel& job) {
    // A negative matched count becomes 0 here, which also keeps the clamp's upper bound from
    // falling below its lower one.
    const qint64 matched = std::max<qint64>(0, job.matchedCount);
    // Counters are the gateway's: a difference past 64 bits is held like any other.
    qint64 applied = 0;
    // The subtraction can overflow upwards only when the known count is negative, so the result is
    // held at matched; otherwise it overflowed downwards and is held at 0.
    if (__builtin_sub_overflow(job.matchedCount, job.alreadyKnownCount, &applied)) {
        applied = job.alreadyKnownCount < 0 ? matched : 0;
    }
    // Matched 10 with 4 known gives 6; with 12 known, -2 becomes 0; with -3 known, 13 becomes 10.
    return std::clamp<qint64>(applied, 0, matched);
}

QString importStatusLine(const std::optional<TraktImportJobModel>& job) {
    if (!job) {
        return QStringLiteral("Baixe seus assistidos do Trakt e una com o historico local.");
    }
    // A failed job returns here, so its counters are not shown beside the error.
    if (job->failed()) {
        return QStringLiteral("Falha: ") +
               job->errorMessage.value_or(QStringLiteral("erro nao informado"));
    }
    QString line;
    if (job->running()) {
        line = pageText(panelTypeLabel(job->currentType), *job) + QStringLiteral(". ");
    }
    // Each arg call fills the lowest marker left, so the order of the calls must follow the
    // numbering in the text. Matched 40 with 30 known reads "No catalogo: 40 (10 aplicados, 30 ja
    // conhecidos)".
    line += QStringLiteral(
                "Recebidos %1. No catalogo: %2 (%3 aplicados, %4 ja conhecidos). "
                "Sem match: %5.")
                .arg(job->totalReceived)
                .arg(job->matchedCount)
                .arg(appliedCount(*job))
                .arg(job->alreadyKnownCount)
                .arg(job->notFoundCount);
    return line;
}

QString exportText(const std::optional<TraktImportJobModel>& job,
                   const std::optional<TraktReconciliationPageModel>& page) {
    // The job is tested before the page: a page already loaded is ignored while the job is absent
    // or not done.
    if (!job || !job->done()) {
        return QStringLiteral(
            "Importe primeiro o historico do Trakt para calcular a diferenca "
            "local.");
    }
    if (!page) {
        return QStringLiteral(
            "Abra a revisao para encontrar itens locais que ainda nao existem "
            "no Trakt.");
    }
    if (page->total == 0) {
        return QStringLiteral("Nenhum item local pendente de envio ao Trakt foi encontrado.");
    }
    return QString::number(page->total) +
           QStringLiteral(" item(ns) locais podem ser revisados antes de qualquer envio.");
}

QString rangeText(const TraktReconciliationPageModel& page) {
    return QStringLiteral("%1-%2 de %3")
        .arg(page.firstShown())
        .arg(page.lastShown())
        .arg(page.total);
}

QString localDetails(const TraktReconciliationLocalModel& local) {
    QStringList parts{kindOf(local.contentType)};
    if (local.releaseYear) {
        parts << QString::number(*local.releaseYear);
    }
    // Both numbers are needed; a season without its episode, or the reverse, is left out. Season
    // 2, episode 5 gives "T2 E5".
    if (local.seasonNumber && local.episodeNumber) {
        parts << QStringLiteral("T%1 E%2").arg(*local.seasonNumber).arg(*local.episodeNumber);
    }
    if (local.watchedAt) {
        parts << QStringLiteral("Assistido em ") + *local.watchedAt;
    }
    parts << QStringLiteral("Origem ") + local.origin;
    return parts.join(QStringLiteral(" - "));
}

QString candidateDetails(const TraktReconciliationCandidateModel& candidate) {
    QStringList parts{kindOf(candidate.contentType)};
    if (candidate.releaseYear) {
        parts << QString::number(*candidate.releaseYear);
    }
    if (candidate.tmdbId) {
        parts << QStringLiteral("TMDb ") + QString::number(*candidate.tmdbId);
    }
    // An identifier that is present but empty is skipped too, so no bare "IMDb " label appears.
    if (candidate.imdbId && !candidate.imdbId->isEmpty()) {
        parts << QStringLiteral("IMDb ") + *candidate.imdbId;
    }
    return parts.join(QStringLiteral(" - "));
}

QString headerTitle(bool linked) {
    return linked ? QStringLiteral("Perfil conectado") : QStringLiteral("Vincular perfil");
}

QString headerText(bool linked, const QString& profileName,
                   const std::optional<QString>& traktUsername) {
    if (!linked) {
        return QStringLiteral("A conexao sera aplicada somente ao perfil ") + profileName +
               QLatin1Char('.');
    }
    // A linked status without its account names no one after the at sign.
    if (!traktUsername) {
        return profileName + QStringLiteral(" esta vinculado");
    }
    // Names are joined by concatenation, so a "%1" inside one stays as it is.
    return profileName + QStringLiteral(" esta vinculado a @") + *traktUsername;
}

}  // namespace corvane::trakt_texts
