/*
 * Runs imports as coroutines: queue() asks the gateway for a job, loadLast() looks up the latest
 * one, and both hand a job worth following to a timer whose ticks call poll(). After each wait a
 * counter decides whether the answer still counts: m_operation for queue() and loadLast(),
 * m_answerSeq for polls, and the in-flight ticket for the timer's ticks. An operation that was
 * overtaken leaves without touching busy or feedback, because the newer one owns them by then.
 */
#include "controller/import_controller.h"

#include "controller/attempt.h"
#include "utils/guarded.h"

namespace corvane {

ImportController::ImportController(ImportTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    m_pollTimer.setInterval(m_timings.pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        // Zero means no tick is waiting. With the default 3000 ms and an answer that takes 7 s,
        // the tick at 3 s sends, those at 6 s and 9 s return here, and the one at 12 s sends
        // again.
        if (m_inFlightTicket != 0 || m_disposed) {
            return;  // the previous poll has not answered yet
        }
        const quint64 ticket = ++m_ticketSeq;
        m_inFlightTicket = ticket;
        (void)pollOnTick(m_pollToken, m_pollJobId, ticket);
    });
}

ImportController::~ImportController() {
    m_disposed = true;
}

QString ImportController::feedbackFor(const std::optional<ImportJobModel>& job) {
    if (!job) {
        return QStringLiteral("Importacao ainda nao localizada.");
    }
    // The job's own message wins over its status; an empty one counts as none and falls through to
    // the texts below.
    if (job->progressMessage && !job->progressMessage->isEmpty()) {
        return *job->progressMessage;
    }
    const QString& s = job->status;
    if (s == QLatin1String(ImportJobModel::kPending)) {
        return QStringLiteral("Aguardando inicio da importacao.");
    }
    if (s == QLatin1String(ImportJobModel::kCheckingLink)) {
        return QStringLiteral("Verificando o link da lista.");
    }
    if (s == QLatin1String(ImportJobModel::kDownloading)) {
        return QStringLiteral("Baixando a lista para o servidor.");
    }
    if (s == QLatin1String(ImportJobModel::kImporting)) {
        return QStringLiteral("Importando itens para o catalogo.");
    }
    if (s == QLatin1String(ImportJobModel::kFinished)) {
        return QStringLiteral("Importacao concluida.");
    }
    if (s == QLatin1String(ImportJobModel::kFailed)) {
        return QStringLiteral(
            "A importacao encontrou uma falha temporaria. Tentar novamente e uma boa ideia.");
    }
    // A status that matches none of the constants is shown as it came: "abc" gives "Status atual:
    // abc."
    return QStringLiteral("Status atual: ") + s + QLatin1Char('.');
}

void ImportController::notify() {
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

quint64 ImportController::beginOperation() {
    stopPolling();
    ++m_answerSeq;
    // From here current() is false for the operations begun earlier: if 4 was waiting, this
    // returns 5 and 4 gives up at its next check.
    return ++m_operation;
}

void ImportController::startPolling(const QString& accessToken, qint64 jobId) {
    if (m_disposed) {
        return;
    }
    m_pollTimer.stop();
    m_pollToken = accessToken;
    m_pollJobId = jobId;
    // A poll of the earlier polling may still be on its way; clearing its ticket lets the first
    // new tick send. When that old poll returns with ticket 3 while 4 is in flight, pollOnTick()
    // leaves 4 alone.
    m_inFlightTicket = 0;
    ++m_answerSeq;
    m_pollTimer.start();
}

void ImportController::stopPolling() {
    m_pollTimer.stop();
    m_inFlightTicket = 0;
    ++m_answerSeq;
}

QCoro::Task<void> ImportController::scheduleUrl(QString accessToken, QString originContext,
                                                QString url) {
    co_await queue(std::move(accessToken), std::move(originContext), std::move(url), false);
}

QCoro::Task<void> ImportController::recoverLast(QString accessToken, QString originContext) {
    co_await queue(std::move(accessToken), std::move(originContext), QString(), true);
}

QCoro::Task<void> ImportController::queue(QString accessToken, QString originContext, QString url,
                                          bool recovery) {
    if (m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    const quint64 operation = beginOperation();
    m_busy = true;
    m_error.reset();
    m_feedback = recovery ? QStringLiteral("Preparando recuperacao da importacao.")
                          : QStringLiteral("Verificando o link informado.");
    // The old job goes before the first notification, so it is not shown beside the new feedback.
    // loadLast() keeps its job, since its failure branch may go on following it.
    m_job.reset();
    notify();

    const ImportService& service = m_service;
    // Chosen before the co_await: with the conditional inside its operand, GCC 12 built a
    // coroutine that crashed when the call finished.
    QCoro::Task<qint64> scheduling = recovery
                                         ? service.recoverLast(accessToken, originContext)
                                         : service.scheduleUrl(accessToken, originContext, url);
    const Outcome<qint64> jobId = co_await attempt(std::move(scheduling));
    // alive is tested first: the controller may be gone after the wait, and current() reads its
    // members.
    if (!alive || !current(operation)) {
        co_return;
    }
    if (jobId) {
        m_feedback = recovery ? QStringLiteral("Recuperacao agendada. Consultando posicao na fila.")
                              : QStringLiteral("Importacao agendada. Consultando posicao na fila.");
        notify();
        // The job is queued: a failed first look does not lose it, the polling below
        // follows it, and the feedback stays "agendada".
        (void)co_await attempt(poll(accessToken, *jobId));
        // Another operation may have begun during that look; starting the polling now would aim
        // the timer at the older job.
        if (!alive || !current(operation)) {
            co_return;
        }
        startPolling(accessToken, *jobId);
    } else {
        m_error = jobId.errorText();
        if (recovery) {
            m_feedback = QStringLiteral("Nao foi possivel recuperar a importacao agora.");
        }
    }
    m_busy = false;
    notify();
}

QCoro::Task<void> ImportController::loadLast(QString accessToken) {
    if (m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    const quint64 operation = beginOperation();
    m_busy = true;
    m_error.reset();
    m_feedback = QStringLiteral("Carregando ultima importacao.");
    notify();
    const ImportService& service = m_service;
    const Outcome<std::optional<ImportJobModel>> answer =
        co_await attempt(service.status(accessToken));
    if (!alive || !current(operation)) {
        co_return;
    }
    if (answer) {
        const std::optional<ImportJobModel>& job = *answer;
        m_job = job;
        m_feedback = feedbackFor(job);
        // Makes a poll sent before this answer stale even when the job is not running and no
        // polling starts below.
        ++m_answerSeq;
        if (job && job->isRunning()) {
            startPolling(accessToken, job->id);
        }
    } else {
        m_error = answer.errorText();
        m_feedback = QStringLiteral("Nao foi possivel carregar a ultima importacao.");
        // A running job the screen already holds (one handed in by its owner) is still
        // followed: one failed answer must not leave it shown as running for good.
        if (m_job && m_job->isRunning()) {
            startPolling(accessToken, m_job->id);
        }
    }
    // Cleared after the polling has started, so a single notification shows busy as false and
    // following as true together.
    m_busy = false;
    notify();
}

QCoro::Task<void> ImportController::poll(QString accessToken, qint64 jobId) {
    if (m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    // Noted before the wait. If two overlapping polls both note 7, the first to land makes it 8
    // and the second is dropped; a stopPolling() in between has the same effect.
    const quint64 sent = m_answerSeq;
    const ImportService& service = m_service;
    const std::optional<ImportJobModel> job = co_await service.status(accessToken, jobId);
    // A newer answer, polling, operation or dispose came meanwhile: this one is stale.
    if (!alive || m_disposed || sent != m_answerSeq) {
        co_return;
    }
    ++m_answerSeq;
    m_job = job;
    m_feedback = feedbackFor(job);
    if (job && job->isRunning()) {
        notify();
        co_return;
    }
    // A missing job ends the polling just as an ended one does. The timer stops before the
    // notification, so listeners already read following() as false.
    stopPolling();
    notify();
}

QCoro::Task<void> ImportController::pollOnTick(QString accessToken, qint64 jobId, quint64 ticket) {
    auto alive = guard(this);
    // A failed tick changes nothing; the next one tries again.
    (void)co_await attempt(poll(accessToken, jobId));
    // Reached after a failed poll too, because attempt() catches the failure; a ticket left set
    // would make later ticks return early.
    if (alive && m_inFlightTicket == ticket) {
        m_inFlightTicket = 0;
    }
}

void ImportController::dispose() {
    // Also makes a poll on its way stale, while the flag below stops a waiting operation at its
    // next current() check.
    stopPolling();
    m_disposed = true;
}

}  // namespace corvane
