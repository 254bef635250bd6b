/*
 * Drives the first-run flow for its QML screen. The screen sets the inputs and calls start(),
 * which copies the given session into m_session; the steps read that copy, and successful profile
 * operations replace it. Invokable methods that reach the gateway start a coroutine and drop its
 * task, so failures are shown through m_profileError or m_listError rather than thrown to the
 * caller. The profiles step leads to the list step, and finishOnboarding or logout then hands over
 * to the owner's callback or the navigator.
 */
#include "onboarding/onboarding_flow_view_state.h"

#include "controller/attempt.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/auth_service.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/prehome/pre_home_routes.h"
#include "view/prehome/pre_home_session.h"

namespace corvane {

namespace {

OnboardingFlowViewState::Timings& defaultTimings() {
    static OnboardingFlowViewState::Timings timings;
    return timings;
}

const QString kNotNow = QStringLiteral("Nao foi possivel concluir agora. Tente novamente.");

}  // namespace

void OnboardingFlowViewState::setDefaultTimings(Timings timings) {
    defaultTimings() = timings;
}

// The timings are read once, here: a later setDefaultTimings reaches only flows built after it.
// The controller gets this object as its parent.
OnboardingFlowViewState::OnboardingFlowViewState(QObject* parent)
    : QObject(parent),
      m_importController(new ImportController(defaultTimings().import, this)),
      m_probeService(&OnboardingM3uProbeService::instance()) {
    // Properties such as running, canImport and importLines are computed from the controller's
    // state, so its signal has to be passed on or the screen would keep old values.
    connect(m_importController, &ImportController::changed, this,
            &OnboardingFlowViewState::changed);
}

OnboardingFlowViewState::~OnboardingFlowViewState() {
    // The job's polling stops with the screen.
    m_importController->dispose();
}

// Runs the change at once and then signals once, however many fields it touched, so a slot sees
// the whole change. Nothing keeps the lambda, which is why callers may capture locals by
// reference.
template <typename F>
void OnboardingFlowViewState::update(F&& change) {
    change();
    Q_EMIT changed();
}

QVariant OnboardingFlowViewState::sessionVariant() const {
    return prehome::toVariant(m_session ? m_session : m_input);
}

void OnboardingFlowViewState::setSession(const QVariant& session) {
    // Taken once: a later session does not replace the flow's own.
    if (m_started) {
        return;
    }
    m_input = prehome::fromVariant(session);
    Q_EMIT changed();
}

void OnboardingFlowViewState::setStartAtList(bool value) {
    if (m_started || value == m_startAtList) {
        return;
    }
    update([&] { m_startAtList = value; });
}

void OnboardingFlowViewState::setNavigator(Navigator* navigator) {
    if (navigator == m_navigator) {
        return;
    }
    update([&] { m_navigator = navigator; });
}

void OnboardingFlowViewState::setSessionAcceptedCallback(const QJSValue& callback) {
    m_sessionAccepted = callback;
    Q_EMIT changed();
}

void OnboardingFlowViewState::setSessionClearedCallback(const QJSValue& callback) {
    m_sessionCleared = callback;
    Q_EMIT changed();
}

QString OnboardingFlowViewState::stepKey() const {
    return m_step == Step::List ? QStringLiteral("list") : QStringLiteral("profiles");
}

QVariantList OnboardingFlowViewState::profilesVariant() const {
    return m_session ? m_session->profilesVariant() : QVariantList();
}

int OnboardingFlowViewState::profileCount() const {
    return m_session ? static_cast<int>(m_session->profiles.size()) : 0;
}

qreal OnboardingFlowViewState::quotaProgress() const {
    // quotaLimit() is at least 1, so a limit of 0 cannot divide by zero. With 3 profiles of 5 this
    // gives 0.6; 6 of 5 would give 1.2 and is held at 1.0.
    return std::clamp(static_cast<qreal>(profileCount()) / quotaLimit(), 0.0, 1.0);
}

void OnboardingFlowViewState::setProfileName(const QString& name) {
    if (name == m_profileName) {
        return;
    }
    update([&] { m_profileName = name; });
}

bool OnboardingFlowViewState::canSaveProfile() const {
    // A full quota blocks only a new profile: at 5 of 5 a rename can still be saved. The name's
    // length is left to saveProfileAsync.
    return !m_busy && !(!m_editingProfile && profileCount() >= m_maxProfiles);
}

QString OnboardingFlowViewState::deleteQuestion() const {
    return m_pendingDelete ? QStringLiteral("Deseja excluir o perfil ") + m_pendingDelete->name +
                                 QLatin1Char('?')
                           : QString();
}

void OnboardingFlowViewState::setLink(const QString& link) {
    if (link == m_link) {
        return;
    }
    // A verified link that changes has to be verified again.
    update([&] {
        m_link = link;
        m_probeResult.reset();
    });
}

// A queued job whose first status has not come yet is followed all the same: it runs.
bool OnboardingFlowViewState::running() const {
    const auto job = m_importController->job();
    return m_importController->busy() || m_importController->following() ||
           (job && job->isRunning());
}

bool OnboardingFlowViewState::importShown() const {
    return m_importController->busy() || m_importController->job().has_value();
}

bool OnboardingFlowViewState::jobFailed() const {
    const auto job = m_importController->job();
    return job && job->isFailed();
}

bool OnboardingFlowViewState::jobFinished() const {
    const auto job = m_importController->job();
    return job && job->isFinished();
}

QVariantList OnboardingFlowViewState::importLines() const {
    const auto job = m_importController->job();
    return job ? importLinesFor(*job) : QVariantList();
}

// Returns a copy, so the caller's profile stays valid when an operation later replaces m_session.
// An unknown id, or no session, gives nothing.
std::optional<ProfileModel> OnboardingFlowViewState::profileById(qint64 id) const {
    if (m_session) {
        for (const ProfileModel& p : m_session->profiles) {
            if (p.id == id) {
                return p;
            }
        }
    }
    return std::nullopt;
}

void OnboardingFlowViewState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    update([&] {
        m_session = m_input;
        m_step = m_startAtList ? Step::List : Step::Profiles;
        if (m_session && !m_session->profiles.isEmpty()) {
            m_selectedProfile = m_session->profiles.constFirst();
        }
    });
    // Runs after the update because it needs m_session. continueToListAsync reaches the list step
    // without coming here, so that way loads no earlier import.
    if (m_startAtList) {
        (void)loadInitialImportStatus();
    }
}

// ---- Profiles step ----

void OnboardingFlowViewState::saveProfile() {
    (void)saveProfileAsync();
}

QCoro::Task<void> OnboardingFlowViewState::saveProfileAsync() {
    if (m_busy || !m_session) {
        co_return;
    }
    // Both are copied before the request: the user may type on or pick another profile to edit
    // while it runs, and the answer must still match what was asked.
    const QString name = m_profileName.trimmed();
    const std::optional<ProfileModel> editing = m_editingProfile;
    // Only a creation is held to the limit. With a limit of 5, the fifth profile still passes (4
    // >= 5 is false) and the sixth is refused.
    if (!editing && profileCount() >= m_maxProfiles) {
        update([&] {
            m_profileError = QStringLiteral(
                                 "Voce ja tem %1 perfis. Exclua um perfil para adicionar "
                                 "outro.")
                                 .arg(m_maxProfiles);
        });
        co_return;
    }
    // Measured after trimming, so " A " counts as one character and is refused, while "Al" passes.
    if (name.size() < 2) {
        update([&] { m_profileError = QStringLiteral("Informe um nome de perfil."); });
        co_return;
    }
    auto action = m_profileActions.run(
        &OnboardingFlowViewState::m_busy,
        [this, editing, name] {
            const OnboardingProfileService& service = m_profileService;
            return editing ? service.updateProfile(*editing, name) : service.createProfile(name);
        },
        [this, name](const OnboardingProfileMutationResult& result) {
            m_session = result.session;
            m_maxProfiles = result.maxProfiles;
            // The old selection is a copy from the replaced session, so it is looked up anew: the
            // first profile with exactly the saved name, else the first of the list. An empty list
            // leaves nothing selected.
            m_selectedProfile.reset();
            for (const ProfileModel& p : m_session->profiles) {
                if (p.name == name) {
                    m_selectedProfile = p;
                    break;
                }
            }
            if (!m_selectedProfile && !m_session->profiles.isEmpty()) {
                m_selectedProfile = m_session->profiles.constFirst();
            }
            // Leaves rename mode, so that the next save creates a profile instead of renaming this
            // one again.
            m_editingProfile.reset();
            m_profileName.clear();
        },
        [this](const std::exception_ptr&) {
            // A limit of the wrong type fails after the new session was stored: the flow
            // shows what is stored, so that adding again does not add the same profile twice.
            const auto& stored = SessaoService::instance().session();
            // Adopted only for the same account, and only if the stored profiles differ from the
            // flow's. A failure that stored nothing leaves the typed name and the rename in place
            // for another try.
            if (stored && m_session && stored->account.id == m_session->account.id &&
                stored->profiles != m_session->profiles) {
                m_session = *stored;
                m_editingProfile.reset();
                m_profileName.clear();
            }
        });
    co_await std::move(action);
}

void OnboardingFlowViewState::selectProfile(qint64 profileId) {
    if (auto p = profileById(profileId)) {
        update([&] { m_selectedProfile = p; });
    }
}

void OnboardingFlowViewState::editProfile(qint64 profileId) {
    if (auto p = profileById(profileId)) {
        update([&] {
            m_editingProfile = p;
            m_profileName = p->name;
        });
    }
}

void OnboardingFlowViewState::confirmDeleteProfile(qint64 profileId) {
    if (m_busy) {
        return;  // one profile operation at a time
    }
    if (auto p = profileById(profileId)) {
        update([&] { m_pendingDelete = p; });
    }
}

void OnboardingFlowViewState::answerDelete(bool confirmed) {
    if (!m_pendingDelete) {
        return;
    }
    // Copied before the question is cleared, since the reset destroys the stored profile. Clearing
    // it first closes the question on either answer and makes a second answer do nothing.
    const ProfileModel profile = *m_pendingDelete;
    update([&] { m_pendingDelete.reset(); });
    if (confirmed) {
        (void)deleteProfile(profile);
    }
}

// The profile is taken by value: a reference to the caller's local would dangle once the coroutine
// suspends. Busy is tested again because another operation may have started between the question
// and the answer.
QCoro::Task<void> OnboardingFlowViewState::deleteProfile(ProfileModel profile) {
    if (m_busy || !m_session) {
        co_return;
    }
    if (profileCount() <= 1) {
        update([&] {
            m_profileError = QStringLiteral("A conta precisa manter pelo menos um perfil.");
        });
        co_return;
    }
    auto action = m_profileActions.run(
        &OnboardingFlowViewState::m_busy,
        [this, profile] {
            const OnboardingProfileService& service = m_profileService;
            return service.deleteProfile(profile);
        },
        [this, id = profile.id](const OnboardingProfileMutationResult& result) {
            m_session = result.session;
            m_maxProfiles = result.maxProfiles;
            m_selectedProfile.reset();
            if (!m_session->profiles.isEmpty()) {
                m_selectedProfile = m_session->profiles.constFirst();
            }
            // The profile being renamed is gone: so is its rename.
            if (m_editingProfile && m_editingProfile->id == id) {
                m_editingProfile.reset();
                m_profileName.clear();
            }
        });
    co_await std::move(action);
}

void OnboardingFlowViewState::continueToList() {
    (void)continueToListAsync();
}

QCoro::Task<void> OnboardingFlowViewState::continueToListAsync() {
    if (m_busy) {
        co_return;
    }
    if (!m_selectedProfile) {
        update([&] {
            m_profileError = QStringLiteral("Crie ou selecione um perfil para continuar.");
        });
        co_return;
    }
    const ProfileModel profile = *m_selectedProfile;
    auto action = m_profileActions.run(
        &OnboardingFlowViewState::m_busy,
        [profile, auth = AuthService()] { return auth.selectProfile(profile); },
        [this](const AuthSessionModel& session) {
            // The new session takes the old one's place before the step changes, because the list
            // step imports with its access token. Only this success handler changes the step, so a
            // failed selection stays on the profiles step.
            m_session = session;
            m_step = Step::List;
        });
    co_await std::move(action);
}

// ---- List step ----

void OnboardingFlowViewState::probeList() {
    (void)probeListAsync();
}

QCoro::Task<void> OnboardingFlowViewState::probeListAsync() {
    if (!canVerify()) {
        co_return;
    }
    // The probe may outlast the screen. After the co_await no member may be touched until the
    // guard has been tested, or a deleted flow would be used.
    auto alive = guard(this);
    const QString link = m_link;
    update([&] {
        m_probing = true;
        m_probeResult.reset();
        m_listError.reset();
    });
    const OnboardingM3uProbeService* probe = m_probeService;
    OnboardingM3uProbeResult result = co_await probe->probe(link);
    if (!alive) {
        co_return;
    }
    update([&] {
        // Cleared for any answer, or canVerify() would stay false. If link A was asked about and
        // the field now holds B, A's verdict is dropped and B waits for its own check.
        m_probing = false;
        // The verdict is for the link it was asked about; one edited meanwhile is not
        // verified.
        if (m_link == link) {
            m_probeResult = result;
        }
    });
}

void OnboardingFlowViewState::importList() {
    (void)importListAsync();
}

QCoro::Task<void> OnboardingFlowViewState::importListAsync() {
    // A missing verification gets a message; a running import or a missing session just ends the
    // call, so a second import is not started beside the first.
    if (!probeOk()) {
        update([&] { m_listError = QStringLiteral("Verifique a lista antes de importar."); });
        co_return;
    }
    if (running() || !m_session) {
        co_return;
    }
    auto alive = guard(this);
    const QString token = m_session->accessToken;
    const QString link = m_link.trimmed();
    const std::optional<ImportJobModel> job = m_importController->job();
    // A failed job is recovered only for its own link; another verified link is a new import.
    // The task is made apart from the co_await: GCC 12 mishandles a conditional inside one.
    const bool recover = job && job->isFailed() && job->sourceUrlText().trimmed() == link;
    QCoro::Task<void> start =
        recover ? m_importController->recoverLast(
                      token, QString::fromLatin1(ImportJobModel::kOnboardingRecovery))
                : m_importController->scheduleUrl(
                      token, QString::fromLatin1(ImportJobModel::kOnboardingInitial), link);
    // attempt() hands a failure back as a value, so the guard can be tested before m_listError is
    // written: the flow may be gone by then.
    const Outcome<void> started = co_await attempt(std::move(start));
    if (!started && alive) {
        update([&] { m_listError = friendly(started.failure()); });
    }
}

void OnboardingFlowViewState::retryImport() {
    if (!m_session || m_importController->busy() || !jobFailed()) {
        return;
    }
    (void)m_importController->recoverLast(m_session->accessToken,
                                          QString::fromLatin1(ImportJobModel::kOnboardingRecovery));
}

QCoro::Task<void> OnboardingFlowViewState::loadInitialImportStatus() {
    if (!m_session) {
        co_return;
    }
    auto alive = guard(this);
    co_await m_importController->loadLast(m_session->accessToken);
    if (!alive) {
        co_return;
    }
    const auto job = m_importController->job();
    if (job && !job->sourceUrlText().isEmpty()) {
        // Going through setLink also clears any verdict, so the restored link has to be verified
        // before importList() accepts it. retryImport() needs only a failed job.
        setLink(job->sourceUrlText());
    }
}

void OnboardingFlowViewState::finishOnboarding() {
    if (!m_session || !jobFinished()) {
        return;
    }
    // In memory only: the stored session keeps what the gateway last said.
    const AuthSessionModel ready = m_session->copyWith(
        {.account = m_session->account.copyWith(
             {.catalogSetupStatus = QString::fromLatin1(AccountModel::kReady)})});
    // The value and the navigator are held in locals because the callback may delete this object;
    // no member may be touched after callOwner. The QPointer turns null if the navigator itself is
    // deleted.
    const QVariant value = QVariant::fromValue(ready);
    const QPointer<Navigator> navigator = m_navigator;
    qCDebug(lcSession) << "[ONBOARDING] finished for account" << ready.account.id;
    if (prehome::callOwner(m_sessionAccepted, value, this, navigator)) {
        return;  // the owner may have closed this screen already
    }
    if (navigator) {
        const Navigator::Route route = prehome::homeRoute(value);
        navigator->replaceAll(route.component, route.properties);
    }
}

void OnboardingFlowViewState::logout() {
    (void)logoutAsync();
}

QCoro::Task<void> OnboardingFlowViewState::logoutAsync() {
    if (m_leaving) {
        co_return;
    }
    // Never set back, so neither a second click nor a failed logout starts another one.
    m_leaving = true;
    auto alive = guard(this);
    // Stops the polling before the session is ended. The destructor calls dispose() again, so it
    // has to bear a second call.
    m_importController->dispose();
    try {
        co_await AuthService().logout();
    } catch (const std::exception& e) {
        // A failed logout is only logged; the user is still taken to the sign-in form below.
        qCWarning(lcSession).noquote() << "[ONBOARDING] logout failed:" << e.what();
    }
    if (!alive) {
        co_return;  // no longer shown
    }
    const QJSValue cleared = m_sessionCleared;
    const QPointer<Navigator> navigator = m_navigator;
    if (prehome::callOwner(cleared, QVariant(QStringLiteral("login")), this, navigator)) {
        co_return;
    }
    if (navigator) {
        navigator->replaceAll(QStringLiteral("LoginView"));
    }
}

// ---- Texts ----

QString OnboardingFlowViewState::friendly(const std::exception_ptr& error) {
    // Rethrowing is how the type inside an exception_ptr is found out. An ApiException gives its
    // own message; anything else, a null pointer included, ends at the general text.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiException& e) {
        return e.message().trimmed();
    } catch (...) {
    }
    return kNotNow;
}

QString OnboardingFlowViewState::friendlyStatus(const QString& status) {
    // Letter case is ignored, so "PENDING" reads like "pending"; a status not listed, an empty one
    // too, shows as "Processando".
    const QString s = status.toLower();
    if (s == QLatin1String("pending")) {
        return QStringLiteral("Na fila");
    }
    if (s == QLatin1String("downloading")) {
        return QStringLiteral("Baixando lista");
    }
    if (s == QLatin1String("checking") || s == QLatin1String("checking_link")) {
        return QStringLiteral("Verificando lista");
    }
    if (s == QLatin1String("importing")) {
        return QStringLiteral("Importando catalogo");
    }
    if (s == QLatin1String("finished")) {
        return QStringLiteral("Concluida");
    }
    if (s == QLatin1String("failed")) {
        return QStringLiteral("Falhou");
    }
    return QStringLiteral("Processando");
}

QString OnboardingFlowViewState::probeCardText(const OnboardingM3uProbeResult& r) {
    // The probe's message comes first, and a later line appears only when its value is there. A
    // result with just a limit of 2 connections gives the message and "Telas: 2".
    QStringList lines{r.message};
    if (r.host) {
        lines.append(QStringLiteral("Servidor: ") + *r.host);
    }
    if (r.username) {
        lines.append(QStringLiteral("Usuario: ") + *r.username);
    }
    if (r.status) {
        lines.append(QStringLiteral("Status: ") + *r.status);
    }
    if (r.expiresAt) {
        lines.append(QStringLiteral("Vencimento: ") +
                     r.expiresAt->toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    }
    if (r.maxConnections) {
        lines.append(QStringLiteral("Telas: ") + QString::number(*r.maxConnections));
    }
    QStringList categories;
    if (r.vodCategoryCount) {
        categories.append(QStringLiteral("filmes"));
    }
    if (r.seriesCategoryCount) {
        categories.append(QStringLiteral("series"));
    }
    if (r.liveCategoryCount) {
        categories.append(QStringLiteral("TV"));
    }
    if (!categories.isEmpty()) {
        lines.append(QStringLiteral("Categorias: ") + categories.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

QVariantList OnboardingFlowViewState::importLinesFor(const ImportJobModel& job) {
    QVariantList out;
    auto line = [&out](const QString& label, const QString& value) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    line(QStringLiteral("Status"), friendlyStatus(job.status));
    // A queue position is shown whenever there is one; the two counts below are left out at zero,
    // so a fresh job lists no empty totals.
    if (job.queuePosition) {
        line(QStringLiteral("Posicao na fila"), QString::number(*job.queuePosition));
    }
    if (job.estimatedItems > 0) {
        line(QStringLiteral("Itens estimados"), QString::number(job.estimatedItems));
    }
    if (job.importedCount > 0) {
        // arg() fills the lowest-numbered place first, so the order of the calls matters: 120, 80,
        // 30 and 10 give "120 (80 filmes, 30 series, 10 TV)".
        line(QStringLiteral("Importados"), QStringLiteral("%1 (%2 filmes, %3 series, %4 TV)")
                                               .arg(job.importedCount)
                                               .arg(job.movieCount)
                                               .arg(job.seriesCount)
                                               .arg(job.liveCount));
    }
    return out;
}

}  // namespace corvane
