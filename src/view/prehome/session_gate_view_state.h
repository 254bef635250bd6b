#pragma once
// What the app shows between the update check and the home screen: restores the stored
// session, validates a full one against the gateway (token refresh, then the saved
// profile again) and routes by the result. Each route has a key; a new key means a fresh
// screen.

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

#include "controller/auth_controller.h"
#include "model/auth_session_model.h"

namespace corvane {

class SessionGateViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool restored READ restored NOTIFY changed)
    Q_PROPERTY(bool validated READ validated NOTIFY changed)
    Q_PROPERTY(int generation READ generation NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(QString stepName READ stepName NOTIFY changed)
    // What the status card says for the current step and error.
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QVariant session READ sessionVariant NOTIFY changed)
    Q_PROPERTY(Route route READ route NOTIFY routeChanged)
    Q_PROPERTY(QString routeKey READ routeKey NOTIFY routeChanged)
    // The route the gate will show once the pause in progress ends (Validation when not
    // known yet): the screen may build it ahead, unseen, while the pause runs.
    Q_PROPERTY(Route upcomingRoute READ upcomingRoute NOTIFY upcomingRouteChanged)
    // A message for the login form after a stored session was refused (unknown kind).
    Q_PROPERTY(QString loginNotice READ loginNotice NOTIFY changed)

public:
    enum class Step { RestoringLocal, Idle, RefreshingToken, SelectingProfile, Error };
    Q_ENUM(Step)
    enum class Mode { Login, Register };
    Q_ENUM(Mode)
    enum class Route {
        Validation,
        LoginForm,
        RegisterForm,
        Onboarding,
        OnboardingList,
        Profiles,
        Home
    };
    Q_ENUM(Route)

    struct Timing {
        // Stands for the end of the frame being drawn.
        std::chrono::milliseconds frame{16};
        std::chrono::milliseconds settle{200};
        AuthController::Timing auth{};
    };

    explicit SessionGateViewState(QObject* parent = nullptr);
    explicit SessionGateViewState(Timing timing, QObject* parent = nullptr);

    bool restored() const { return m_restored; }
    bool validated() const { return m_validated; }
    int generation() const { return m_generation; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    Step step() const { return m_step; }
    QString stepName() const;
    QString statusTitle() const;
    QString statusMessage() const;
    QString statusTone() const;  // "loading" or "error"
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const std::optional<AuthSessionModel>& session() const { return m_controller->session(); }
    QVariant sessionVariant() const;
    Route route() const;
    QString routeKey() const;
    QString loginNotice() const { return m_loginNotice; }
    Route upcomingRoute() const { return m_upcoming; }
    AuthController* controller() const { return m_controller; }

    // Starts restoring (once); the screen calls it when it is built.
    Q_INVOKABLE void start();
    QCoro::Task<void> restore();
    QCoro::Task<void> validateRestoredSubscriberSession();
    // The status card's "Tentar novamente": a new run; an older one's late end is ignored.
    Q_INVOKABLE void retry();
    // The forms and screens hand a session just obtained from the gateway back here.
    Q_INVOKABLE void acceptSession(const QVariant& session);
    void acceptSession(const AuthSessionModel& session);
    // Logs out (the stored session is deleted), then shows the given form.
    Q_INVOKABLE void clearSession(corvane::SessionGateViewState::Mode mode = Mode::Login);
    QCoro::Task<void> clearSessionAsync(Mode mode = Mode::Login);

    static QString friendlyValidationError(const QString& failure);

Q_SIGNALS:
    void changed();
    // The route or its key changed: the screen builds a fresh child.
    void routeChanged();
    void upcomingRouteChanged();

private:
    QCoro::Task<void> settleBootFrame();
    void throwIfValidationFailed() const;
    void setUpcomingRoute(Route route);
    // Applies one state change and tells listeners once.
    template <typename F>
    void update(F&& change);

    Timing m_timing;
    AuthController* m_controller;
    bool m_started = false;
    bool m_restored = false;
    bool m_validated = false;
    int m_generation = 0;
    std::optional<QString> m_error;
    Step m_step = Step::RestoringLocal;
    Mode m_mode = Mode::Login;
    QString m_loginNotice;
    Route m_lastRoute = Route::Validation;
    Route m_upcoming = Route::Validation;
    QString m_lastKey;
};

}  // namespace corvane
