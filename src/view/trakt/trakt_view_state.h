#pragma once
// The Trakt page's logic: the profile's link state, the link by device code with its poll,
// the unlink, the watched-history import loop and the reconciliation review. The page
// keeps its state here and shows one feedback line; TraktView.qml lays out, binds and
// forwards input. Once the page is closed (dispose, or the object gone) nothing that
// finishes later changes anything or starts anything.

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/attempt.h"
#include "model/auth_session_model.h"
#include "model/trakt_import_models.h"
#include "model/trakt_reconciliation_models.h"
#include "model/trakt_status_model.h"
#include "platform/url_opener.h"
#include "service/gateway/trakt_service.h"

namespace corvane {

struct TraktTimings {
    // One second of the poll interval and of the code's lifetime.
    std::chrono::milliseconds pollUnit{1000};
    // After each processed import step that leaves the job running.
    std::chrono::milliseconds importPause{180};
    // The limit of one import processing call.
    std::chrono::milliseconds processNextLimit{TraktService::kProcessNextTimeout};
};

class TraktViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)

    // "loading", "error" or "loaded"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString statusError READ statusError NOTIFY changed)
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool hasConnection READ hasConnection NOTIFY changed)
    Q_PROPERTY(QString connectionUsername READ connectionUsername NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY sessionChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
    Q_PROPERTY(bool hasFeedback READ hasFeedback NOTIFY changed)

    Q_PROPERTY(bool hasDeviceCode READ hasDeviceCode NOTIFY changed)
    Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
    Q_PROPERTY(QString verificationUrl READ verificationUrl NOTIFY changed)
    Q_PROPERTY(bool authBusy READ authBusy NOTIFY changed)
    Q_PROPERTY(bool usernameEditable READ usernameEditable NOTIFY changed)
    Q_PROPERTY(bool traktOperationBusy READ traktOperationBusy NOTIFY changed)
    Q_PROPERTY(bool disconnectEnabled READ disconnectEnabled NOTIFY changed)

    Q_PROPERTY(bool importing READ importing NOTIFY changed)
    Q_PROPERTY(bool hasImportJob READ hasImportJob NOTIFY changed)
    Q_PROPERTY(bool importDone READ importDone NOTIFY changed)
    Q_PROPERTY(QString importStatusLine READ importStatusLine NOTIFY changed)

    Q_PROPERTY(QString exportText READ exportText NOTIFY changed)
    Q_PROPERTY(bool reconciliationOpen READ reconciliationOpen NOTIFY changed)
    Q_PROPERTY(bool reconciliationLoading READ reconciliationLoading NOTIFY changed)
    Q_PROPERTY(bool reviewButtonEnabled READ reviewButtonEnabled NOTIFY changed)
    Q_PROPERTY(bool sendingPage READ sendingPage NOTIFY changed)
    Q_PROPERTY(bool gridVisible READ gridVisible NOTIFY changed)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY changed)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
    Q_PROPERTY(bool sendPageEnabled READ sendPageEnabled NOTIFY changed)
    // One map per row: id, localTitle, localDetails, candidateTitle, candidateDetails,
    // confidenceHigh, busy, sendEnabled, ignoreEnabled.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static constexpr int kMinPollSeconds = 3;
    static constexpr int kMaxPollSeconds = 30;
    static constexpr int kMaxProcessCalls = 140;

    explicit TraktViewState(QObject* parent = nullptr);
    // Tests shorten the poll's unit, the import's pause and the processing limit.
    explicit TraktViewState(TraktTimings timings, QObject* parent = nullptr);
    ~TraktViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    void setSession(const AuthSessionModel& session);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    // Tests record what would be opened.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    QString phase() const;
    QString statusError() const { return m_statusError.value_or(QString()); }
    const std::optional<TraktStatusModel>& status() const { return m_status; }
    bool configured() const { return m_status && m_status->configured; }
    bool connected() const { return m_status && m_status->connected; }
    bool hasConnection() const { return m_status && m_status->connection.has_value(); }
    QString connectionUsername() const;
    QString profileName() const;
    QString headerTitle() const;
    QString headerText() const;
    QString feedback() const { return m_feedback.value_or(QString()); }
    bool hasFeedback() const { return m_feedback.has_value(); }

    const std::optional<TraktDeviceAuthModel>& deviceAuth() const { return m_deviceAuth; }
    bool hasDeviceCode() const { return m_deviceAuth.has_value(); }
    QString userCode() const { return m_deviceAuth ? m_deviceAuth->userCode : QString(); }
    QString verificationUrl() const {
        return m_deviceAuth ? UrlOpener::shownForm(m_deviceAuth->verificationUrl) : QString();
    }
    bool authBusy() const { return m_authBusy; }
    bool authPollInFlight() const { return m_authPollInFlight; }
    bool polling() const { return m_pollTimer.isActive(); }
    std::chrono::milliseconds pollInterval() const { return m_pollTimer.intervalAsDuration(); }
    // Poll ticks since the state was made, skipped ones included.
    int pollTicks() const { return m_pollTicks; }
    bool usernameEditable() const { return !m_deviceAuth && !m_authBusy; }
    bool traktOperationBusy() const {
        return m_importing || m_sendingPage || !m_busyItemIds.isEmpty();
    }
    bool disconnectEnabled() const { return !m_authBusy && !traktOperationBusy(); }

    bool importing() const { return m_importing; }
    const std::optional<TraktImportJobModel>& importJob() const { return m_importJob; }
    bool hasImportJob() const { return m_importJob.has_value(); }
    bool importDone() const { return m_importJob && m_importJob->done(); }
    QString importStatusLine() const;
    // Pauses the import loop has taken since the state was made.
    int importPausesTaken() const { return m_importPauses; }

    QString exportText() const;
    const std::optional<TraktReconciliationPageModel>& reconciliationPage() const {
        return m_reconciliationPage;
    }
    bool reconciliationOpen() const { return m_reconciliationOpen; }
    bool reconciliationLoading() const { return m_reconciliationLoading; }
    bool reviewButtonEnabled() const {
        return importDone() && !m_reconciliationLoading && !m_reconciliationOpen;
    }
    bool sendingPage() const { return m_sendingPage; }
    const QSet<qint64>& busyItemIds() const { return m_busyItemIds; }
    bool gridVisible() const {
        return m_reconciliationOpen && m_reconciliationPage && m_reconciliationPage->total > 0;
    }
    QString rangeText() const;
    bool previousEnabled() const;
    bool nextEnabled() const;
    bool sendPageEnabled() const;
    // The page on screen may no longer be the gateway's: the list changed after it was
    // loaded (a send, an ignore, an import) and no load since has brought it back.
    bool reconciliationStale() const { return m_pageLoadedAtChange < m_listChanges; }
    QVariantList rows() const;
    bool rowBusy(qint64 id) const { return m_reconciliationLoading || m_busyItemIds.contains(id); }
    bool closed() const { return m_disposed; }

    // Runs the three loads (once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void requestCode();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void openVerificationUrl();
    Q_INVOKABLE void disconnectProfile();
    Q_INVOKABLE void importWatched();
    Q_INVOKABLE void openReconciliation();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void sendItem(qint64 id);
    Q_INVOKABLE void ignoreItem(qint64 id);
    Q_INVOKABLE void sendPage();
    // The page closes: the poll stops and nothing that finishes later is taken.
    Q_INVOKABLE void dispose();

    // The same operations as tasks, for tests.
    QCoro::Task<void> loadStatus();
    QCoro::Task<void> startAuth();
    QCoro::Task<void> complete(bool silent = false);
    QCoro::Task<void> disconnect();
    QCoro::Task<void> runImport();
    QCoro::Task<void> loadImportStatus();
    QCoro::Task<void> loadReconciliation(qint64 page = 1);
    QCoro::Task<void> openReview();
    QCoro::Task<void> sendReconciliationItem(qint64 id);
    QCoro::Task<void> ignoreReconciliationItem(qint64 id);
    QCoro::Task<void> sendReconciliationPage();

Q_SIGNALS:
    void sessionChanged();
    void usernameChanged();
    void changed();

private:
    enum class ItemAction { Send, Ignore };

    void startAuthPolling(const TraktDeviceAuthModel& auth);
    void stopAuthPolling();
    void adoptStatus(const TraktStatusModel& status);
    void setFeedback(std::optional<QString> text);
    QCoro::Task<void> itemAction(qint64 id, ItemAction action);
    QCoro::Task<void> itemSteps(qint64 id, ItemAction action);
    QCoro::Task<void> importSteps();
    QCoro::Task<void> importPause();
    QString token() const { return m_session.accessToken; }

    TraktTimings m_timings;
    TraktService m_service;
    UrlOpener m_urlOpener;
    AuthSessionModel m_session;
    QString m_username;
    bool m_started = false;
    bool m_disposed = false;

    // The status load the body shows: the newest one only.
    quint64 m_statusGeneration = 0;
    bool m_statusPending = false;
    std::optional<TraktStatusModel> m_status;
    std::optional<QString> m_statusError;

    std::optional<TraktDeviceAuthModel> m_deviceAuth;
    QTimer m_pollTimer;
    QElapsedTimer m_clock;
    std::optional<qint64> m_authExpiresAtMs;  // on m_clock
    bool m_authBusy = false;
    bool m_authPollInFlight = false;
    int m_pollTicks = 0;

    std::optional<TraktImportJobModel> m_importJob;
    bool m_importing = false;
    int m_importPauses = 0;

    std::optional<TraktReconciliationPageModel> m_reconciliationPage;
    bool m_reconciliationOpen = false;
    bool m_reconciliationLoading = false;
    bool m_sendingPage = false;
    QSet<qint64> m_busyItemIds;
    // Changes of the gateway's list made from this page, and how many of them the page on
    // screen had seen when its load started.
    quint64 m_listChanges = 0;
    quint64 m_pageLoadedAtChange = 0;

    std::optional<QString> m_feedback;
    BusyActions<TraktViewState> m_actions{this, &TraktViewState::m_feedback,
                                          &TraktViewState::m_disposed};
};

}  // namespace corvane
