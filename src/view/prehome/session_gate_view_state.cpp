/*
 * Decides which pre-home screen is due and brings a stored session up to date before letting it
 * through. The route is not stored as a decision but computed from m_restored, m_validated, m_mode
 * and the controller's session, so state changes go through update, which announces a new route
 * when the result differs. start runs restore once; a guest or a missing session is routed from
 * there, while a subscriber first passes validateRestoredSubscriberSession. Sessions from the
 * forms enter through acceptSession and leave through clearSession. m_generation lets newer events
 * outdate a validation that is still suspended.
 */
#include "view/prehome/session_gate_view_state.h"

#include <QCoroTimer>
#include <algorithm>

#include "service/desktop/poster_timing.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/auth_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "utils/start_timing.h"
#include "view/prehome/pre_home_session.h"

namespace corvane {

namespace {

// Used wherever a failure brings no text of its own, and as the notice after a stored session is
// dropped.
const QString kNoValidation = QStringLiteral("Nao foi possivel validar sua sessao agora.");

// The in-memory session is gone already: a logout the gateway refuses is only logged, and
// the user still reaches the form.
QCoro::Task<void> logoutLogged() {
    AuthService service;
    try {
        co_await service.logout();
    } catch (const std::exception& e) {
        qCWarning(lcSession).noquote() << "[SESSION] logout failed:" << e.what();
    }
}

// Compares ids only, so a profile renamed since it was stored still counts as listed.
bool listsProfile(const AuthSessionModel& session, qint64 profileId) {
    return std::any_of(session.profiles.cbegin(), session.profiles.cend(),
                       [profileId](const ProfileModel& p) { return p.id == profileId; });
}

}  // namespace

SessionGateViewState::SessionGateViewState(QObject* parent)
    : SessionGateViewState(Timing{}, parent) {}

SessionGateViewState::SessionGateViewState(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing), m_controller(new AuthController(timing.auth, this)) {
    // Seeded from the starting state, so that the first update compares against the route in force
    // rather than against empty values.
    m_lastRoute = route();
    m_lastKey = routeKey();
}

// Applies a group of changes as one step: listeners hear of it only after the whole group is in
// place, so no half-changed state is routed. The key is compared as well as the route, because
// another profile of the same account keeps Route::Home but needs a new home screen. A mere step
// change during validation alters neither and emits only changed.
template <typename F>
void SessionGateViewState::update(F&& change) {
    change();
    Q_EMIT changed();
    const Route r = route();
    const QString key = routeKey();
    if (r != m_lastRoute || key != m_lastKey) {
        // Stored before the signal, so a listener that causes another update compares with the new
        // route and does not announce this one again.
        m_lastRoute = r;
        m_lastKey = key;
        qCDebug(lcSession).noquote() << "[SESSION] gate route" << (key.isEmpty() ? "status" : key);
        Q_EMIT routeChanged();
    }
    // The hint about the next form ends with any update, since the real route has just been
    // computed. Validation serves as the value for no form ahead.
    setUpcomingRoute(Route::Validation);
}

void SessionGateViewState::setUpcomingRoute(Route route) {
    if (route == m_upcoming) {
        return;
    }
    m_upcoming = route;
    Q_EMIT upcomingRouteChanged();
}

QString SessionGateViewState::stepName() const {
    // There is no default, so a compiler can warn when a new step lacks a name. The return at the
    // end is reached only by a value outside the enum.
    switch (m_step) {
        case Step::RestoringLocal:
            return QStringLiteral("restoringLocal");
        case Step::Idle:
            return QStringLiteral("idle");
        case Step::RefreshingToken:
            return QStringLiteral("refreshingToken");
        case Step::SelectingProfile:
            return QStringLiteral("selectingProfile");
        case Step::Error:
            return QStringLiteral("error");
    }
    return {};
}

QString SessionGateViewState::statusTitle() const {
    switch (m_step) {
        case Step::RestoringLocal:
            return QStringLiteral("Restaurando sessao");
        case Step::SelectingProfile:
            return QStringLiteral("Validando perfil");
        case Step::Error:
            return QStringLiteral("Sessao nao validada");
        // Idle reads like a token refresh: a restored subscriber is briefly Idle and not yet
        // validated, before its validation sets the step.
        case Step::Idle:
        case Step::RefreshingToken:
            return QStringLiteral("Validando sessao");
    }
    return {};
}

QString SessionGateViewState::statusMessage() const {
    switch (m_step) {
        case Step::RestoringLocal:
            return QStringLiteral("Preparando sua entrada antes de continuar.");
        case Step::SelectingProfile:
            return QStringLiteral("Confirmando o perfil salvo antes de abrir seu catalogo.");
        case Step::Error:
            // An absent or empty error still yields a readable message.
            return m_error && !m_error->isEmpty() ? *m_error : kNoValidation;
        case Step::Idle:
        case Step::RefreshingToken:
            return QStringLiteral("Confirmando sua sessao com o servidor antes de continuar.");
    }
    return {};
}

QString SessionGateViewState::statusTone() const {
    return m_step == Step::Error ? QStringLiteral("error") : QStringLiteral("loading");
}

void SessionGateViewState::setMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    // The mode decides the route only once restoring is done and there is no session; otherwise
    // this emits changed without routeChanged.
    update([&] { m_mode = mode; });
}

QVariant SessionGateViewState::sessionVariant() const {
    return prehome::toVariant(m_controller->session());
}

// The order of the tests matters. Without a session the mode alone picks the form, whatever
// m_validated says. Guests come before the validation test because they are never validated
// against the server. A pending catalog comes before the profile, so a validated subscriber with
// both a pending catalog and a chosen profile gets OnboardingList, not Home.
SessionGateViewState::Route SessionGateViewState::route() const {
    if (!m_restored) {
        return Route::Validation;
    }
    const auto& s = m_controller->session();
    if (!s) {
        return m_mode == Mode::Login ? Route::LoginForm : Route::RegisterForm;
    }
    if (s->isGuest()) {
        return Route::Onboarding;
    }
    if (!m_validated) {
        return Route::Validation;
    }
    if (s->account.isCatalogPendingM3u()) {
        return Route::OnboardingList;
    }
    if (!s->selectedProfile) {
        return Route::Profiles;
    }
    return Route::Home;
}

// Names the screen together with whose it is, so the same screen for another account or profile
// gets another key: account 7 with profile 3 gives home-7-3, and with profile 4 home-7-4.
// Validation has an empty key. The Home case can read selectedProfile unchecked, because route()
// returns Home only when a session with a profile exists.
QString SessionGateViewState::routeKey() const {
    const auto& s = m_controller->session();
    const QString account = s ? QString::number(s->account.id) : QString();
    switch (route()) {
        case Route::Validation:
            return {};
        case Route::LoginForm:
            return QStringLiteral("prehome-login");
        case Route::RegisterForm:
            return QStringLiteral("prehome-register");
        case Route::Onboarding:
            return QStringLiteral("onboarding-") + account;
        case Route::OnboardingList:
            return QStringLiteral("onboarding-list-") + account;
        case Route::Profiles:
            return QStringLiteral("profiles-") + account;
        case Route::Home:
            return QStringLiteral("home-") + account + QLatin1Char('-') +
                   QString::number(s->selectedProfile->id);
    }
    return {};
}

void SessionGateViewState::start() {
    if (m_started) {
        return;
    }
    // Set before restore is called, so a second start can never run a second restore beside the
    // first.
    m_started = true;
    timing::mark("session-gate-started");
    // Runs on by itself; every step reports through the state.
    (void)restore();
}

QCoro::Task<void> SessionGateViewState::settleBootFrame() {
    co_await QCoro::sleepFor(m_timing.frame);
    co_await QCoro::sleepFor(m_timing.settle);
}

QCoro::Task<void> SessionGateViewState::restore() {
    // Checked after each wait, because the gate may be destroyed during any of them.
    auto alive = guard(this);
    // The first frame, with the restoring card, is drawn before any work.
    co_await QCoro::sleepFor(m_timing.frame);
    if (!alive) {
        co_return;
    }
    co_await m_controller->restoreLocalSession();
    if (!alive) {
        co_return;
    }
    timing::mark("session-restored");
    if (!m_controller->session()) {
        // Nothing stored: the form follows the pause whatever happens meanwhile.
        setUpcomingRoute(m_mode == Mode::Login ? Route::LoginForm : Route::RegisterForm);
    }
    co_await settleBootFrame();
    if (!alive) {
        co_return;
    }
    timing::mark("session-settled");
    const std::optional<AuthSessionModel> s = m_controller->session();
    if (s && !s->isGuest() && !s->isSubscriber()) {
        // A kind this app does not know is neither validated nor routed: it is dropped
        // like a session that failed validation, and the user signs in again.
        qCWarning(lcSession).noquote()
            << "[SESSION] stored session of unknown kind dropped:" << s->sessionKind.left(40);
        // m_restored is still false during this wait, so the route stays at Validation until the
        // session is removed.
        co_await logoutLogged();
        if (!alive) {
            co_return;
        }
        // Restoring ends and the session goes in the same update. Set one by one, these members
        // would let the route be computed from a mix of old and new.
        update([&] {
            m_controller->setSession(std::nullopt);
            m_restored = true;
            m_validated = true;
            m_error = kNoValidation;
            m_loginNotice = kNoValidation;
            m_step = Step::Idle;
            m_mode = Mode::Login;
        });
        co_return;
    }
    update([&] {
        m_restored = true;
        // No session and a guest session have nothing to validate and are routed at once. A
        // subscriber stays at Validation until the run started below finishes.
        m_validated = !s || s->isGuest();
        m_error.reset();
        m_step = Step::Idle;
    });
    if (s && s->isSubscriber()) {
        co_await validateRestoredSubscriberSession();
    }
}

// Turns the outcome that the controller left in its state into an exception, so every step of the
// validation fails through the same catch. A missing session is a failure even when no error was
// set.
void SessionGateViewState::throwIfValidationFailed() const {
    const auto& error = m_controller->error();
    if (error && !error->isEmpty()) {
        throw ApiException(*error);
    }
    if (!m_controller->session()) {
        throw ApiException(QString::fromLatin1(ApiException::kSessionMissing));
    }
}

QCoro::Task<void> SessionGateViewState::validateRestoredSubscriberSession() {
    auto alive = guard(this);
    // Each run takes its own number. If a run holding 1 is suspended when retry starts another,
    // the counter becomes 2, and the first run finds itself stale at its next check and leaves the
    // state alone.
    const int g = ++m_generation;
    // alive is tested first, because m_generation belongs to this object and cannot be read once
    // it is gone.
    const auto stale = [&] { return !alive || m_generation != g; };
    update([&] {
        m_validated = false;
        m_error.reset();
        m_step = Step::RefreshingToken;
    });
    try {
        co_await settleBootFrame();
        if (stale()) {
            co_return;
        }
        co_await m_controller->refreshSessionToken();
        if (stale()) {
            co_return;
        }
        throwIfValidationFailed();
        co_await settleBootFrame();
        if (stale()) {
            co_return;
        }
        if (const std::optional<AuthSessionModel> s = m_controller->session();
            s && s->selectedProfile && !listsProfile(*s, s->selectedProfile->id)) {
            // The refreshed list no longer holds the stored profile: it was deleted since
            // (elsewhere, or by a run that ended before it could store the deletion), so the
            // user picks one again rather than meet a selection that must fail.
            qCInfo(lcSession) << "[SESSION] the stored profile is gone; the profile choice follows";
            AuthSessionModel::Changes changes;
            changes.clearSelectedProfile = true;
            const AuthSessionModel next = s->copyWith(changes);
            // Saved before the controller receives it: if saving throws, the controller keeps the
            // previous session and the catch below reports the failure.
            co_await SessaoService::instance().save(next);
            if (stale()) {
                co_return;
            }
            m_controller->setSession(next);
        }
        // Read again, since the step above may just have removed the profile. Without one there is
        // nothing more to confirm, and the validated session leads to the profile choice, or to
        // the list step if its catalog is pending.
        if (m_controller->session() && m_controller->session()->selectedProfile) {
            update([&] { m_step = Step::SelectingProfile; });
            co_await settleBootFrame();
            if (stale()) {
                co_return;
            }
            co_await m_controller->validateSelectedProfile();
            if (stale()) {
                co_return;
            }
            throwIfValidationFailed();
            co_await settleBootFrame();
        }
        // Covers the pause that ends the block above, before the result is written.
        if (stale()) {
            co_return;
        }
        update([&] {
            m_validated = true;
            m_error.reset();
            m_step = Step::Idle;
        });
    } catch (const std::exception& failure) {
        // A failure of an outdated run is dropped as well, so it cannot put an error over a
        // session accepted in the meantime.
        if (stale()) {
            co_return;
        }
        const QString text = friendlyValidationError(QString::fromUtf8(failure.what()));
        // The session is not removed here. While it is held, the route stays at Validation, where
        // the Error step supplies title and text, and retry can start again from it. If the
        // session itself was lost, route() moves to a form instead.
        update([&] {
            m_validated = false;
            m_error = text;
            m_step = Step::Error;
        });
    }
}

// Does not wait for a running validation: the new run raises the generation and so outdates the
// old one.
void SessionGateViewState::retry() {
    (void)validateRestoredSubscriberSession();
}

// Blank text becomes the general message, and anything containing timeout in any letter case
// becomes the one about a slow server, so "Request Timeout" is replaced. Other text is shown
// trimmed but otherwise as it came.
QString SessionGateViewState::friendlyValidationError(const QString& failure) {
    const QString text = failure.trimmed();
    if (text.isEmpty()) {
        return kNoValidation;
    }
    if (text.toLower().contains(QLatin1String("timeout"))) {
        return QStringLiteral("O servidor demorou a validar sua sessao. Tente novamente.");
    }
    return text;
}

// The entry for QML. A value of another type leaves the current session, route and generation as
// they are.
void SessionGateViewState::acceptSession(const QVariant& session) {
    const auto s = prehome::fromVariant(session);
    if (!s) {
        qCWarning(lcSession) << "[SESSION] gate was handed something that is not a session";
        return;
    }
    acceptSession(*s);
}

void SessionGateViewState::acceptSession(const AuthSessionModel& session) {
    posterTiming::mark("session accepted");
    // A validation still running must not overwrite what the user just obtained.
    ++m_generation;
    update([&] {
        m_controller->setSession(session);
        // A session just obtained needs no second check with the server, so a subscriber goes
        // straight on to the list, profile or home route.
        m_validated = true;
        m_error.reset();
        m_loginNotice.clear();
        m_step = Step::Idle;
        // Back to the default form, so a session lost later leads to sign-in even if this one came
        // from registration.
        m_mode = Mode::Login;
    });
}

void SessionGateViewState::clearSession(Mode mode) {
    (void)clearSessionAsync(mode);
}

QCoro::Task<void> SessionGateViewState::clearSessionAsync(Mode mode) {
    auto alive = guard(this);
    co_await logoutLogged();
    if (!alive) {
        co_return;
    }
    // From here a validation still suspended is stale, so its updates cannot write over the
    // cleared state.
    ++m_generation;
    update([&] {
        m_controller->setSession(std::nullopt);
        // With no session there is nothing to validate, and the given mode alone selects the form
        // that follows.
        m_validated = true;
        m_error.reset();
        m_loginNotice.clear();
        m_step = Step::Idle;
        m_mode = mode;
    });
}

}  // namespace corvane
