/*
 * Turns an import job and the overlay's flags into Portuguese texts, icon names, colours and ring
 * values, keeping no state between calls. The free functions in import_view hold the decisions,
 * largely as ordered checks where the first match wins, so the order of the branches is part of
 * the result. headerTitle() and headerText() both go through headerCase() and so agree on the case
 * shown. The ImportPresentation methods that take a job unpack it with jobOf(), forward to the
 * free function of the same name and put a plain value in place of a missing one.
 */
#include "import_m3u/import_presentation.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>

namespace corvane {

namespace import_view {

std::optional<QString> formatDateTime(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    QString iso = *text;
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    // Only the first blank is replaced: "2024-05-01 18:30:00" becomes "2024-05-01T18:30:00" for
    // the ISO parser and comes out as "01/05/2024 18:30", since a text without a zone is already
    // local.
    if (blank >= 0) {
        iso[blank] = QLatin1Char('T');
    }
    // Qt::ISODate reads a date and time with or without a zone; without one it is local.
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString friendlyStatus(const ImportJobModel& job) {
    // Lower-casing makes the match ignore case. A status that is not in the list falls through to
    // "Processando" instead of being an error.
    const QString s = job.status.toLower();
    if (s == QLatin1String("pending")) {
        return QStringLiteral("Na fila");
    }
    if (s == QLatin1String("checking_link")) {
        return QStringLiteral("Verificando lista");
    }
    if (s == QLatin1String("downloading")) {
        return QStringLiteral("Baixando lista");
    }
    if (s == QLatin1String("importing")) {
        return QStringLiteral("Importando catalogo");
    }
    if (s == QLatin1String("finished")) {
        return QStringLiteral("Concluida");
    }
    if (s == QLatin1String("failed")) {
        return QStringLiteral("Interrompida");
    }
    return QStringLiteral("Processando");
}

// A job that is neither failed nor finished is blue, so a queued one and a running one have the
// same colour.
QRgb tone(const ImportJobModel& job) {
    return job.isFailed() ? kAccentRed : job.isFinished() ? kGreen : kBlue;
}

QString cardIcon(const ImportJobModel& job) {
    return job.isFinished() ? QStringLiteral("check_circle")
           : job.isFailed() ? QStringLiteral("support_agent")
                            : QStringLiteral("cloud_sync");
}

// Only the finished title depends on how the import was asked for; a failed or running manual
// reimport gets the same title as other jobs.
QString cardTitle(const ImportJobModel& job) {
    if (job.isFinished()) {
        return job.isManualReimport() ? QStringLiteral("Atualização concluída")
                                      : QStringLiteral("Catalogo concluido.");
    }
    if (job.isFailed()) {
        return QStringLiteral("A ultima importacao foi interrompida.");
    }
    return QStringLiteral("Importacao em andamento.");
}

// Kinds with nothing new are left out: 3 movies, 0 series and 2 live give "3 filmes, 2 TV". With
// no new items the label is empty.
QString newItemsLabel(const ImportJobModel& job) {
    QStringList parts;
    if (job.newMovieCount > 0) {
        parts.append(QString::number(job.newMovieCount) + QStringLiteral(" filmes"));
    }
    if (job.newSeriesCount > 0) {
        parts.append(QString::number(job.newSeriesCount) + QStringLiteral(" episódios"));
    }
    if (job.newLiveCount > 0) {
        parts.append(QString::number(job.newLiveCount) + QStringLiteral(" TV"));
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> finishedAtLabel(const ImportJobModel& job) {
    // A present finish time decides, even when blank; only an absent one falls back.
    return formatDateTime(job.finishedAt ? job.finishedAt : job.updatedAt);
}

// The rows are appended in display order, and a row without a useful value is left out, so callers
// must not rely on a fixed index beyond the first row, which is always the status.
QList<StatusRow> statusRows(const ImportJobModel& job, bool showFinishTime) {
    QList<StatusRow> rows;
    rows.append({QStringLiteral("Status"), friendlyStatus(job)});
    // The position is optional and shown whenever it is present, even as 0, while the counts below
    // need to be above zero.
    if (job.queuePosition) {
        rows.append({QStringLiteral("Posicao na fila"), QString::number(*job.queuePosition)});
    }
    if (job.estimatedItems > 0) {
        rows.append({QStringLiteral("Itens estimados"), QString::number(job.estimatedItems)});
    }
    if (job.importedCount > 0) {
        // Each arg() fills the lowest placeholder left, so the order of the calls matters: 120
        // imported with 100, 15 and 5 gives "120 (100 filmes, 15 series, 5 TV)".
        rows.append(
            {QStringLiteral("Importados"), QStringLiteral("%1 (%2 filmes, %3 series, %4 TV)")
                                               .arg(job.importedCount)
                                               .arg(job.movieCount)
                                               .arg(job.seriesCount)
                                               .arg(job.liveCount)});
    }
    // The sum is tested first so that newItemsLabel() has at least one part to show and the row is
    // not blank.
    if (job.isManualReimport() && job.newMovieCount + job.newSeriesCount + job.newLiveCount > 0) {
        rows.append({QStringLiteral("Itens novos"), newItemsLabel(job)});
    }
    if (showFinishTime && job.isFinished()) {
        // A finished job whose time is absent or does not parse simply gets no "Quando" row.
        if (const auto when = finishedAtLabel(job)) {
            rows.append({QStringLiteral("Quando"), *when});
        }
    }
    return rows;
}

namespace {

enum class HeaderCase { Preparing, Finished, Failed, Running, Manual };

// Picks the one case that both header functions show. The manual look wins over everything, even
// over preparing. Preparing comes before finished because the catalogue is prepared after the job
// has finished, and the finished header would otherwise appear too early. No job at all counts as
// running.
HeaderCase headerCase(bool onboardingLook, bool preparing,
                      const std::optional<ImportJobModel>& job) {
    if (!onboardingLook) {
        return HeaderCase::Manual;
    }
    if (preparing) {
        return HeaderCase::Preparing;
    }
    if (job && job->isFinished()) {
        return HeaderCase::Finished;
    }
    if (job && job->isFailed()) {
        return HeaderCase::Failed;
    }
    return HeaderCase::Running;
}

}  // namespace

QString headerTitle(bool onboardingLook, bool preparing, const std::optional<ImportJobModel>& job) {
    switch (headerCase(onboardingLook, preparing, job)) {
        case HeaderCase::Preparing:
            return QStringLiteral("Preparando catalogo...");
        case HeaderCase::Finished:
            return QStringLiteral("Seu catalogo esta pronto");
        case HeaderCase::Failed:
            return QStringLiteral("Vamos retomar seu catalogo");
        case HeaderCase::Running:
            return QStringLiteral("Estamos completando seu catalogo");
        // Manual leaves the switch for the return below it. The switch has no default, so a
        // compiler can warn when a new case is not handled here.
        case HeaderCase::Manual:
            break;
    }
    return QStringLiteral("Importar lista M3U");
}

QString headerText(bool onboardingLook, bool preparing, const std::optional<ImportJobModel>& job) {
    switch (headerCase(onboardingLook, preparing, job)) {
        case HeaderCase::Preparing:
            return QStringLiteral(
                "A importacao terminou. Estamos atualizando as contagens, categorias e filtros "
                "antes "
                "de liberar a Home.");
        case HeaderCase::Finished:
            return QStringLiteral(
                "A recuperacao foi concluida com sucesso. Seu catalogo esta completo e disponivel "
                "para explorar.");
        case HeaderCase::Failed:
            return QStringLiteral(
                "A recuperacao foi interrompida, mas ja sabemos onde estava o problema. Voce pode "
                "retomar agora e continuar navegando enquanto completamos tudo por aqui.");
        case HeaderCase::Running:
            return QStringLiteral(
                "A importacao inicial foi interrompida. Vamos continuar a recuperacao agora. Voce "
                "pode ocultar esta tela e navegar pelo catalogo enquanto completamos tudo por "
                "aqui.");
        case HeaderCase::Manual:
            break;
    }
    return QStringLiteral(
        "Atualize sua lista quando quiser. O servidor baixa, conta e importa tudo em fila sem "
        "bloquear o player.");
}

std::optional<double> ringValue(bool preparing, bool finished, bool countdownActive,
                                double progress) {
    if (preparing) {
        return std::clamp(progress, 0.0, 1.0);
    }
    if (finished) {
        return 1.0;
    }
    if (countdownActive) {
        return std::clamp(progress, 0.0, 1.0);
    }
    return std::nullopt;
}

QString badgeIcon(bool preparing, bool finished, bool countdownActive) {
    return preparing         ? QStringLiteral("tune")
           : finished        ? QStringLiteral("check_circle")
           : countdownActive ? QStringLiteral("hourglass_empty")
                             : QStringLiteral("sync");
}

// True in just the case where badgeIcon() returns the hourglass, so the two must change together.
bool badgeShowsSeconds(bool preparing, bool finished, bool countdownActive) {
    return !finished && countdownActive && !preparing;
}

// 5 gives "Preparando catalogo... 5s"; 0 or less drops the number.
QString preparationText(int remainingSeconds) {
    if (remainingSeconds < 1) {
        return QStringLiteral("Preparando catalogo...");
    }
    return QStringLiteral("Preparando catalogo... ") + QString::number(remainingSeconds) +
           QStringLiteral("s");
}

// Names the next allowed date when there is one that parses, and otherwise falls back to the
// interval in days.
QString manualReimportBlockedMessage(const ImportJobModel& job) {
    if (const auto when = formatDateTime(job.manualReimportNextAllowedAt)) {
        return QStringLiteral("Proxima reimportacao manual disponivel em ") + *when +
               QLatin1Char('.');
    }
    return QStringLiteral("Reimportacao manual disponivel a cada ") +
           QString::number(job.manualReimportIntervalDays) + QStringLiteral(" dias.");
}

// Chooses text, action and enabled state together, so that a caller cannot show one button and run
// another. The job's state comes first, then whether hiding is allowed, and the countdown text is
// what remains.
OnboardingButton onboardingButton(const std::optional<ImportJobModel>& job, bool canHide, bool busy,
                                  int countdownSeconds) {
    if (job && job->isFinished()) {
        // The finished text shows at once, but the button stays disabled until hiding is allowed,
        // which covers the time the catalogue is being prepared.
        return {QStringLiteral("Explorar seu catalogo"), OnboardingAction::RequestHide,
                !busy && canHide};
    }
    // Retrying does not need canHide, so a recoverable failure can be retried while the countdown
    // still runs. A failure that is not recoverable goes on to the checks below.
    if (job && job->isFailed() && job->recoverable) {
        return {QStringLiteral("Retomar recuperacao"), OnboardingAction::RetryRecovery, !busy};
    }
    if (canHide) {
        return {QStringLiteral("Ocultar esta tela"), OnboardingAction::RequestHide, !busy};
    }
    // A waiting button that does nothing: with 7 seconds left it reads "A recuperacao comeca em 7
    // s".
    return {QStringLiteral("A recuperacao comeca em ") + QString::number(countdownSeconds) +
                QStringLiteral(" s"),
            OnboardingAction::None, false};
}

}  // namespace import_view

// Accepts only a QVariant that holds exactly an ImportJobModel. The type comparison keeps out
// other types that could merely be converted to one, and an empty QVariant gives no job.
std::optional<ImportJobModel> ImportPresentation::jobOf(const QVariant& job) {
    if (job.canConvert<ImportJobModel>() &&
        job.metaType() == QMetaType::fromType<ImportJobModel>()) {
        return job.value<ImportJobModel>();
    }
    return std::nullopt;
}

QString ImportPresentation::headerTitle(bool onboardingLook, bool preparing,
                                        const QVariant& job) const {
    return import_view::headerTitle(onboardingLook, preparing, jobOf(job));
}

QString ImportPresentation::headerText(bool onboardingLook, bool preparing,
                                       const QVariant& job) const {
    return import_view::headerText(onboardingLook, preparing, jobOf(job));
}

double ImportPresentation::ringValue(bool preparing, bool finished, bool countdownActive,
                                     double progress) const {
    // QML gets a plain number, so the missing value becomes -1, which cannot be mistaken for a
    // clamped progress of 0 to 1.
    return import_view::ringValue(preparing, finished, countdownActive, progress).value_or(-1.0);
}

QString ImportPresentation::badgeIcon(bool preparing, bool finished, bool countdownActive) const {
    return import_view::badgeIcon(preparing, finished, countdownActive);
}

bool ImportPresentation::badgeShowsSeconds(bool preparing, bool finished,
                                           bool countdownActive) const {
    return import_view::badgeShowsSeconds(preparing, finished, countdownActive);
}

QColor ImportPresentation::tone(const QVariant& job) const {
    const auto j = jobOf(job);
    // The tones carry no alpha bits; this QColor constructor ignores alpha and makes the colour
    // opaque. Without a job the tone is the blue of a running one.
    return QColor(j ? import_view::tone(*j) : import_view::kBlue);
}

QString ImportPresentation::cardIcon(const QVariant& job) const {
    const auto j = jobOf(job);
    return j ? import_view::cardIcon(*j) : QString();
}

QString ImportPresentation::cardTitle(const QVariant& job) const {
    const auto j = jobOf(job);
    return j ? import_view::cardTitle(*j) : QString();
}

QVariantList ImportPresentation::statusRows(const QVariant& job, bool showFinishTime) const {
    QVariantList out;
    const auto j = jobOf(job);
    if (!j) {
        return out;
    }
    // Each pair becomes a map, because QML can read the named keys label and value from it.
    for (const auto& [label, value] : import_view::statusRows(*j, showFinishTime)) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    }
    return out;
}

QString ImportPresentation::preparationText(int remainingSeconds) const {
    return import_view::preparationText(remainingSeconds);
}

}  // namespace corvane
