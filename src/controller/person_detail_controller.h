#pragma once
// Runs the person page's load and lets it be retried. The page watches the current load
// (detailFuture): it runs, then delivers a record or fails with a message. detail keeps
// the last delivered record; a failed load leaves it as it was. Only retry() notifies.

#include <QObject>
#include <QString>
#include <exception>
#include <optional>

#include <QCoroTask>

#include "model/person_detail_model.h"
#include "service/gateway/person_service.h"

namespace corvane {

// One load as the page sees it.
struct PersonDetailFuture {
    enum class State { Running, Delivered, Failed };

    State state = State::Running;
    std::optional<PersonDetailModel> result;  // when delivered
    std::exception_ptr failure;               // when failed
    QString errorText;                        // the failure's message, for the screen

    bool running() const { return state == State::Running; }
    bool failed() const { return state == State::Failed; }
};

class PersonDetailController : public QObject {
    Q_OBJECT

public:
    explicit PersonDetailController(QObject* parent = nullptr);

    // Keeps the token and the id and starts the load. No notification: the page calls it
    // before it first shows anything.
    void loadInitial(const QString& accessToken, qint64 tmdbPersonId);
    // Starts a new load with the same token and id, then notifies once.
    void retry();

    // The running or last load; none before loadInitial.
    const std::optional<PersonDetailFuture>& detailFuture() const { return m_future; }
    const std::optional<PersonDetailModel>& detail() const { return m_detail; }
    const QString& accessToken() const { return m_accessToken; }
    qint64 tmdbPersonId() const { return m_tmdbPersonId; }

Q_SIGNALS:
    // Listeners rebuild (a retry).
    void changed();
    // The watched load ended; the page rebuilds from it.
    void detailFutureFinished();

private:
    void startLoad();
    QCoro::Task<void> loadDetail(quint64 serial);

    PersonService m_service;
    QString m_accessToken;
    qint64 m_tmdbPersonId = 0;
    std::optional<PersonDetailFuture> m_future;
    std::optional<PersonDetailModel> m_detail;
    // Only the newest load may settle detailFuture.
    quint64 m_serial = 0;
};

}  // namespace corvane
