#pragma once
// Queues an M3U import (a list link, or a recovery of the account's last import) and
// follows the job by polling its status until it ends. Polls never overlap: a tick does
// nothing while one is in flight, and an answer counts only when no newer answer,
// polling, operation or dispose came after it was sent. The screen listens to changed().

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/import_job_model.h"
#include "service/gateway/import_service.h"

namespace corvane {

struct ImportTimings {
    std::chrono::milliseconds pollInterval{3000};
};

class ImportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the screen that imports")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
    Q_PROPERTY(QVariant job READ jobValue NOTIFY changed)
    Q_PROPERTY(bool following READ following NOTIFY changed)

public:
    static constexpr const char* kInitialFeedback = "Informe o link da lista M3U.";

    explicit ImportController(ImportTimings timings = {}, QObject* parent = nullptr);
    ~ImportController() override;

    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    QString feedback() const { return m_feedback; }
    std::optional<ImportJobModel> job() const { return m_job; }
    QVariant jobValue() const { return m_job ? QVariant::fromValue(*m_job) : QVariant(); }
    // A job's polling runs.
    bool following() const { return m_pollTimer.isActive(); }
    bool disposed() const { return m_disposed; }

    // Sets the job without a notification (a job handed in by the screen's owner).
    void setJobSilently(const std::optional<ImportJobModel>& job) { m_job = job; }

    // These three catch their failures into error() and never fail.
    QCoro::Task<void> scheduleUrl(QString accessToken, QString originContext, QString url);
    QCoro::Task<void> recoverLast(QString accessToken, QString originContext);
    QCoro::Task<void> loadLast(QString accessToken);
    // One status of the job; stops the polling when the job has ended. A failure passes on
    // and changes nothing.
    QCoro::Task<void> poll(QString accessToken, qint64 jobId);

    // Stops the polling; afterwards nothing is notified or started.
    void dispose();

    static QString feedbackFor(const std::optional<ImportJobModel>& job);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> queue(QString accessToken, QString originContext, QString url, bool recovery);
    QCoro::Task<void> pollOnTick(QString accessToken, qint64 jobId, quint64 ticket);
    void startPolling(const QString& accessToken, qint64 jobId);
    void stopPolling();
    // Starts an operation: stops an earlier job's polling; returns the operation's number.
    quint64 beginOperation();
    bool current(quint64 operation) const { return !m_disposed && operation == m_operation; }
    void notify();

    ImportTimings m_timings;
    ImportService m_service;
    bool m_busy = false;
    std::optional<QString> m_error;
    QString m_feedback = QString::fromUtf8(kInitialFeedback);
    std::optional<ImportJobModel> m_job;
    QTimer m_pollTimer;
    QString m_pollToken;
    qint64 m_pollJobId = 0;
    // Bumped by every answer applied, polling started or stopped, operation and dispose:
    // an answer sent before the last bump is stale.
    quint64 m_answerSeq = 0;
    quint64 m_operation = 0;
    quint64 m_ticketSeq = 0;
    quint64 m_inFlightTicket = 0;  // the tick's poll on its way, 0 for none
    bool m_disposed = false;
};

}  // namespace corvane
