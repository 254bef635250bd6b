#include "view/settings/settings_view_state.h"

#include <algorithm>

#include "controller/attempt.h"
#include "service/desktop/sessao_service.h"
#include "service/gateway/auth_service.h"
#include "utils/app_settings.h"
#include "utils/guarded.h"
#include "utils/log.h"
#include "view/home/account_profile_menu_state.h"
#include "view/prehome/pre_home_routes.h"
#include "view/settings/avatar_options.h"

namespace corvane {

namespace {

const QString kIdentitySaved = QStringLiteral("Dados da conta atualizados.");
const QString kCodeSent = QStringLiteral("Enviamos um codigo de validacao para seu email.");
const QString kEmailValidated = QStringLiteral("Email validado com sucesso.");
const QString kPasswordChanged = QStringLiteral("Senha alterada com sucesso.");
const QString kProfileCreated = QStringLiteral("Perfil criado com sucesso.");
const QString kProfileUpdated = QStringLiteral("Perfil atualizado com sucesso.");
const QString kProfileDeleted = QStringLiteral("Perfil excluido com sucesso.");
const QString kProfileNameMissing = QStringLiteral("Informe um nome de perfil.");

QString limitText(int maxProfiles) {
    return QStringLiteral("Limite de %1 perfis atingido para esta conta.").arg(maxProfiles);
}

std::optional<qint64> idFrom(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// An account change that ends after its page has closed goes into the stored session, when
// it still is this account's: the page's own copy may be older than a profile switch made
// meanwhile. Nothing is stored after a logout.
QCoro::Task<void> storeIntoCurrentSession(AccountModel account, quint64 logouts) {
    const std::optional<AuthSessionModel>& stored = SessaoService::instance().session();
    if (logouts != AuthService::logoutCount() || !stored || stored->account.id != account.id) {
        qCDebug(lcUiState) << "[Settings] account change after close: dropped";
        co_return;
    }
    const AuthSessionModel next = stored->copyWith({.account = account});
    try {
        co_await SessaoService::instance().save(next);
        qCDebug(lcUiState) << "[Settings] account change after close: stored";
    } catch (const std::exception&) {
        qCDebug(lcUiState) << "[Settings] account change after close: not written";
    }
}

}  // namespace

SettingsViewState::SettingsViewState(QObject* parent)
    : SettingsViewState(SettingsTimings{}, parent) {}

SettingsViewState::SettingsViewState(SettingsTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings) {
    m_emailCodeTimer.setParent(this);
    m_emailCodeTimer.setInterval(m_timings.codeTick);
    connect(&m_emailCodeTimer, &QTimer::timeout, this, &SettingsViewState::onEmailCodeTick);
}

SettingsViewState::~SettingsViewState() {
    m_disposed = true;
    m_emailCodeTimer.stop();
}

// ---- inputs ----

void SettingsViewState::setTimings(SettingsTimings timings) {
    m_timings = timings;
    m_emailCodeTimer.setInterval(m_timings.codeTick);
}

void SettingsViewState::setSession(const QVariant& session) {
    if (session.metaType() == QMetaType::fromType<AuthSessionModel>()) {
        setSession(session.value<AuthSessionModel>());
    }
}

void SettingsViewState::setSession(const AuthSessionModel& session) {
    // The page works on its own copy from then on; the opener's value is not read again.
    if (m_sessionTaken) {
        return;
    }
    m_sessionTaken = true;
    m_session = session;
    Q_EMIT sessionChanged();
    Q_EMIT avatarOptionsChanged();
}

void SettingsViewState::setSessionCallback(const QJSValue& callback) {
    m_sessionCallback = callback;
    Q_EMIT sessionCallbackChanged();
}

void SettingsViewState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator) {
        return;
    }
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void SettingsViewState::setTab(int tab) {
    if (tab < IdentityTab || tab > PasswordTab || tab == m_tab) {
        return;
    }
    m_tab = tab;
    Q_EMIT changed();
}

bool SettingsViewState::setField(QString& field, const QString& text) {
    if (field == text) {
        return false;
    }
    field = text;
    Q_EMIT fieldsChanged();
    return true;
}

void SettingsViewState::setOwnerName(const QString& text) {
    setField(m_ownerName, text);
}
void SettingsViewState::setLogin(const QString& text) {
    setField(m_login, text);
}
void SettingsViewState::setEmail(const QString& text) {
    setField(m_email, text);
}
void SettingsViewState::setCurrentPassword(const QString& text) {
    setField(m_currentPassword, text);
}
void SettingsViewState::setNewPassword(const QString& text) {
    setField(m_newPassword, text);
}
void SettingsViewState::setConfirmPassword(const QString& text) {
    setField(m_confirmPassword, text);
}
void SettingsViewState::setProfileName(const QString& text) {
    // The avatar options follow the typed name.
    if (setField(m_profileName, text)) {
        Q_EMIT avatarOptionsChanged();
    }
}

void SettingsViewState::setEmailCode(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < kCodeDigits) {
            digits.append(c);
        }
    }
    if (digits == m_emailCode) {
        // The field may hold what was refused: tell it again.
        Q_EMIT fieldsChanged();
        return;
    }
    m_emailCode = digits;
    Q_EMIT fieldsChanged();
}

// ---- what the page shows ----

QString SettingsViewState::phase() const {
    if (m_loadError && !m_loadPending) {
        return QStringLiteral("error");
    }
    if (m_result) {
        return QStringLiteral("loaded");
    }
    return QStringLiteral("loading");
}

QString SettingsViewState::versionText() {
    return QStringLiteral("Corvane - versao ") + QString::fromLatin1(AppSettings::kAppVersion);
}

QString SettingsViewState::emailCodeCountdownText() const {
    if (emailCodeExpired()) {
        return QStringLiteral("Codigo expirado");
    }
    const int minutes = m_emailCodeSecondsLeft / 60;
    const int seconds = m_emailCodeSecondsLeft % 60;
    return QStringLiteral("Expira em %1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

double SettingsViewState::emailCodeProgress() const {
    return std::clamp(static_cast<double>(m_emailCodeSecondsLeft) / kCodeSeconds, 0.0, 1.0);
}

QVariantList SettingsViewState::profiles() const {
    QVariantList out;
    if (!m_result) {
        return out;
    }
    for (const ProfileModel& profile : m_result->profiles) {
        out.append(QVariantMap{
            {QStringLiteral("id"), profile.id},
            {QStringLiteral("name"), profile.name},
            {QStringLiteral("avatarUrl"), AccountProfileMenuState::avatarSource(profile.avatarUrl)},
            {QStringLiteral("current"), m_result->selectedProfileId == profile.id},
        });
    }
    return out;
}

QString SettingsViewState::profileCountText() const {
    if (!m_result) {
        return {};
    }
    return QStringLiteral("%1/%2 perfis criados")
        .arg(m_result->profiles.size())
        .arg(m_result->maxProfiles);
}

bool SettingsViewState::profileLimitReached() const {
    return m_result && m_result->profiles.size() >= m_result->maxProfiles;
}

bool SettingsViewState::addProfileEnabled() const {
    return m_result && !profileLimitReached() && profileActionsEnabled();
}

QStringList SettingsViewState::avatarOptions() const {
    const std::optional<qint64> editingId =
        m_editingProfile ? std::optional<qint64>(m_editingProfile->id) : std::nullopt;
    return avatar_options::options(
        AppSettings::avatarBaseUrl(),
        avatar_options::seed(m_session.account.login, m_profileName, editingId, m_avatarShuffle));
}

QString SettingsViewState::firstAvatarOption() const {
    return avatarOptions().constFirst();
}

void SettingsViewState::setFeedback(std::optional<QString> text) {
    m_feedback = std::move(text);
}

// ---- loading ----

void SettingsViewState::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    (void)load();
}

void SettingsViewState::reload() {
    if (m_disposed) {
        return;
    }
    setFeedback(std::nullopt);
    (void)load();
}

QCoro::Task<void> SettingsViewState::load() {
    auto alive = guard(this);
    const quint64 generation = ++m_loadGeneration;
    m_loadPending = true;
    Q_EMIT changed();
    const AccountSettingsService service = m_service;
    const QString token = m_session.accessToken;
    const Outcome<AccountSettingsModel> model = co_await attempt(service.load(token));
    if (!alive || m_disposed) {
        co_return;
    }
    if (model) {
        // Every answer writes the identity fields over what was typed.
        m_ownerName = model->account.ownerNameText();
        m_login = model->account.login;
        m_email = model->account.emailText();
        m_maxProfiles = model->maxProfiles;
        Q_EMIT fieldsChanged();
    }
    if (generation != m_loadGeneration) {
        Q_EMIT changed();
        co_return;  // a newer load or a saved change is what the page shows
    }
    m_loadPending = false;
    if (model) {
        m_result = *model;
        m_loadError.reset();
    } else {
        m_result.reset();
        m_loadError = model.errorText();
        qCDebug(lcUiState) << "[Settings] load failed";
    }
    Q_EMIT changed();
    Q_EMIT avatarOptionsChanged();
}

// ---- identity and e-mail ----

void SettingsViewState::applyAccount(const AuthSessionModel& session) {
    AccountSettingsModel model;
    model.account = session.account;
    model.profiles = session.profiles;
    model.maxProfiles = m_maxProfiles;
    if (session.selectedProfile) {
        model.selectedProfileId = session.selectedProfile->id;
    }
    // A load still on its way no longer decides what the body shows.
    ++m_loadGeneration;
    m_loadPending = false;
    m_loadError.reset();
    m_result = model;
    resetEmailCode();
}

void SettingsViewState::resetEmailCode() {
    m_emailCodeSent = false;
    m_emailCodeSecondsLeft = 0;
    m_emailCodeTimer.stop();
    m_emailCode.clear();
    Q_EMIT fieldsChanged();
    Q_EMIT countdownChanged();
}

// The account the gateway answered, stored as part of the page's session; after a logout
// it is not stored at all.
QCoro::Task<void> SettingsViewState::storeAccount(AccountModel account, quint64 logouts) {
    if (logouts != AuthService::logoutCount()) {
        throw StaleSessionError();
    }
    m_session = m_session.copyWith({.account = account});
    const AuthSessionModel next = m_session;
    co_await SessaoService::instance().save(next);
}

// An identity or e-mail change answers with the account. It is stored even when the page
// has gone meanwhile (it is the account's all the same); the page shows it only while open.
QCoro::Task<void> SettingsViewState::storeAccountChange(QCoro::Task<AccountModel> change,
                                                        quint64 logouts) {
    auto alive = guard(this);
    const AccountModel account = co_await std::move(change);
    if (!alive || m_disposed) {
        co_await storeIntoCurrentSession(account, logouts);
        co_return;
    }
    co_await storeAccount(account, logouts);
}

void SettingsViewState::saveIdentity() {
    (void)saveIdentityAsync();
}

QCoro::Task<void> SettingsViewState::saveIdentityAsync() {
    if (m_savingIdentity || m_disposed) {
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_savingIdentity,
        [this, service = m_service] {
            const quint64 logouts = AuthService::logoutCount();
            return storeAccountChange(
                service.updateIdentity(m_session.accessToken, m_login, m_ownerName, m_email),
                logouts);
        },
        [this] {
            applyAccount(m_session);
            return kIdentitySaved;
        });
    co_await std::move(action);
}

void SettingsViewState::sendEmailValidationCode() {
    (void)sendEmailValidationCodeAsync();
}

QCoro::Task<void> SettingsViewState::sendEmailValidationCodeAsync() {
    if (m_sendingEmailCode || m_disposed) {
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_sendingEmailCode,
        [this, service = m_service] {
            return service.sendEmailValidationCode(m_session.accessToken);
        },
        [this] {
            // The typed code stays: the user may already be typing the new one.
            m_emailCodeSent = true;
            m_emailCodeSecondsLeft = kCodeSeconds;
            setFeedback(kCodeSent);
            startEmailCodeCountdown();
            Q_EMIT countdownChanged();
        },
        {}, BusyEnds::BeforeFeedback);
    co_await std::move(action);
}

void SettingsViewState::startEmailCodeCountdown() {
    // start() restarts the one timer: a second send never runs a second countdown.
    m_emailCodeTimer.start();
}

void SettingsViewState::onEmailCodeTick() {
    if (m_disposed) {
        m_emailCodeTimer.stop();
        return;
    }
    if (m_emailCodeSecondsLeft > 1) {
        --m_emailCodeSecondsLeft;
    } else {
        m_emailCodeTimer.stop();
        m_emailCodeSecondsLeft = 0;
    }
    Q_EMIT countdownChanged();
}

void SettingsViewState::confirmEmailValidationCode() {
    (void)confirmEmailValidationCodeAsync();
}

QCoro::Task<void> SettingsViewState::confirmEmailValidationCodeAsync() {
    if (m_confirmingEmailCode || m_disposed) {
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_confirmingEmailCode,
        [this, service = m_service] {
            const quint64 logouts = AuthService::logoutCount();
            return storeAccountChange(
                service.confirmEmailValidationCode(m_session.accessToken, m_emailCode), logouts);
        },
        [this] {
            applyAccount(m_session);
            return kEmailValidated;
        });
    co_await std::move(action);
}

// ---- password ----

void SettingsViewState::changePassword() {
    (void)changePasswordAsync();
}

QCoro::Task<void> SettingsViewState::changePasswordAsync() {
    if (m_changingPassword || m_disposed) {
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_changingPassword,
        [this, service = m_service] {
            return service.changePassword(m_session.accessToken, m_currentPassword, m_newPassword,
                                          m_confirmPassword);
        },
        [this] {
            m_currentPassword.clear();
            m_newPassword.clear();
            m_confirmPassword.clear();
            Q_EMIT fieldsChanged();
            return kPasswordChanged;
        },
        {}, BusyEnds::BeforeFeedback);
    co_await std::move(action);
}

// ---- profiles: the editor ----

std::optional<ProfileModel> SettingsViewState::listedProfile(const QVariant& profileId) const {
    const std::optional<qint64> id = idFrom(profileId);
    if (!id || !m_result) {
        return std::nullopt;
    }
    return profileById(m_result->profiles, id);
}

std::optional<ProfileModel> SettingsViewState::profileById(const QList<ProfileModel>& profiles,
                                                           std::optional<qint64> id) {
    if (!id) {
        return std::nullopt;
    }
    for (const ProfileModel& profile : profiles) {
        if (profile.id == *id) {
            return profile;
        }
    }
    return std::nullopt;
}

void SettingsViewState::startCreateProfile() {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    // The session's own count decides: the listed profiles may be fewer.
    if (m_session.profiles.size() < m_maxProfiles) {
        m_editingProfile.reset();
        m_profileEditorOpen = true;
        m_profileName.clear();
        ++m_avatarShuffle;
        m_selectedAvatarUrl = firstAvatarOption();
        setFeedback(std::nullopt);
        Q_EMIT fieldsChanged();
    } else {
        setFeedback(limitText(m_maxProfiles));
    }
    Q_EMIT changed();
    Q_EMIT avatarOptionsChanged();
}

void SettingsViewState::startEditProfile(const QVariant& profileId) {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    const std::optional<ProfileModel> profile = listedProfile(profileId);
    if (!profile) {
        return;
    }
    m_editingProfile = profile;
    m_profileEditorOpen = true;
    m_profileName = profile->name;
    if (profile->avatarUrl && !profile->avatarUrl->isEmpty()) {
        m_selectedAvatarUrl = avatar_options::asPng(*profile->avatarUrl);
    } else {
        m_selectedAvatarUrl = firstAvatarOption();
    }
    setFeedback(std::nullopt);
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
    Q_EMIT avatarOptionsChanged();
}

void SettingsViewState::cancelProfileEdit() {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    m_editingProfile.reset();
    m_profileEditorOpen = false;
    m_profileName.clear();
    m_selectedAvatarUrl.reset();
    setFeedback(std::nullopt);
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
    Q_EMIT avatarOptionsChanged();
}

void SettingsViewState::shuffleProfileAvatars() {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    ++m_avatarShuffle;
    m_selectedAvatarUrl = firstAvatarOption();
    Q_EMIT changed();
    Q_EMIT avatarOptionsChanged();
}

void SettingsViewState::selectProfileAvatar(const QString& url) {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    m_selectedAvatarUrl = url;
    Q_EMIT changed();
}

// ---- profiles: saving, deleting, switching ----

void SettingsViewState::notifySessionChanged() {
    const AuthSessionModel session = m_session;
    if (m_sessionListener) {
        m_sessionListener(session);
    }
    prehome::callOwner(m_sessionCallback, QVariant::fromValue(session), this, m_navigator);
}

QCoro::Task<void> SettingsViewState::applyProfileMutation(ProfileMutationResult answer,
                                                          QString successText) {
    auto alive = guard(this);
    const std::optional<qint64> selectedId =
        m_session.selectedProfile ? std::optional<qint64>(m_session.selectedProfile->id)
                                  : std::nullopt;
    const std::optional<ProfileModel> listed = profileById(answer.profiles, selectedId);
    m_maxProfiles = answer.maxProfiles;
    AuthSessionModel::Changes changes;
    changes.profiles = answer.profiles;
    if (selectedId) {
        if (listed) {
            changes.selectedProfile = *listed;
        } else {
            changes.clearSelectedProfile = true;
        }
    }
    m_session = m_session.copyWith(changes);
    const AuthSessionModel next = m_session;
    co_await SessaoService::instance().save(next);
    if (!alive || m_disposed) {
        co_return;
    }
    notifySessionChanged();
    if (!alive || m_disposed) {
        co_return;  // the callback may have closed the page
    }
    AccountSettingsModel model;
    model.account = m_session.account;
    model.profiles = answer.profiles;
    model.maxProfiles = answer.maxProfiles;
    if (listed) {
        model.selectedProfileId = listed->id;
    }
    ++m_loadGeneration;
    m_loadPending = false;
    m_loadError.reset();
    m_result = model;
    m_editingProfile.reset();
    m_profileEditorOpen = false;
    m_profileName.clear();
    m_selectedAvatarUrl.reset();
    setFeedback(successText);
    Q_EMIT fieldsChanged();
    Q_EMIT avatarOptionsChanged();
}

// A profile change the gateway answered goes into the session and the page, unless a
// logout came meanwhile.
QCoro::Task<void> SettingsViewState::storeProfileChange(QCoro::Task<ProfileMutationResult> change,
                                                        QString successText, quint64 logouts) {
    auto alive = guard(this);
    const ProfileMutationResult answer = co_await std::move(change);
    if (!alive || m_disposed) {
        co_return;
    }
    if (logouts != AuthService::logoutCount()) {
        throw StaleSessionError();
    }
    co_await applyProfileMutation(answer, successText);
}

void SettingsViewState::saveProfile() {
    (void)saveProfileAsync();
}

QCoro::Task<void> SettingsViewState::saveProfileAsync() {
    if (m_disposed || !profileActionsEnabled()) {
        co_return;
    }
    const QString name = m_profileName.trimmed();
    if (name.size() < 2) {
        setFeedback(kProfileNameMissing);
        Q_EMIT changed();
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_savingProfile,
        [this, name, service = m_service] {
            const QString token = m_session.accessToken;
            const std::optional<ProfileModel> editing = m_editingProfile;
            const std::optional<QString> avatar = m_selectedAvatarUrl;
            const quint64 logouts = AuthService::logoutCount();
            if (editing) {
                return storeProfileChange(service.updateProfile(token, editing->id, name, avatar),
                                          kProfileUpdated, logouts);
            }
            return storeProfileChange(service.createProfile(token, name, avatar), kProfileCreated,
                                      logouts);
        },
        [] {});
    co_await std::move(action);
}

void SettingsViewState::confirmDeleteProfile(const QVariant& profileId) {
    if (m_disposed || !profileActionsEnabled()) {
        return;
    }
    const std::optional<ProfileModel> profile = listedProfile(profileId);
    if (!profile) {
        return;
    }
    Q_EMIT deleteConfirmationRequested(
        profile->id, QStringLiteral("Deseja excluir o perfil ") + profile->name + QLatin1Char('?'));
}

void SettingsViewState::deleteProfile(const QVariant& profileId) {
    if (const std::optional<ProfileModel> profile = listedProfile(profileId)) {
        (void)deleteProfileAsync(*profile);
    }
}

QCoro::Task<void> SettingsViewState::deleteProfileAsync(ProfileModel profile) {
    if (m_disposed || !profileActionsEnabled()) {
        co_return;
    }
    auto action = m_actions.run(
        &SettingsViewState::m_savingProfile,
        [this, id = profile.id, service = m_service] {
            const quint64 logouts = AuthService::logoutCount();
            return storeProfileChange(service.deleteProfile(m_session.accessToken, id),
                                      kProfileDeleted, logouts);
        },
        [] {});
    co_await std::move(action);
}

void SettingsViewState::selectProfile(const QVariant& profileId) {
    if (const std::optional<ProfileModel> profile = listedProfile(profileId)) {
        (void)selectProfileAsync(*profile);
    }
}

QCoro::Task<void> SettingsViewState::selectProfileAsync(ProfileModel profile) {
    // One switch at a time: two stored sessions would leave the home screen on one profile
    // and the player's saves on another.
    if (m_disposed || !profileActionsEnabled()) {
        co_return;
    }
    if (m_result && m_result->selectedProfileId == profile.id) {
        co_return;  // the current profile's card
    }
    auto alive = guard(this);
    m_selectingProfile = true;
    setFeedback(std::nullopt);
    Q_EMIT changed();
    // An answer that comes after the page closed is not stored.
    const AuthService::StillWanted wanted = [alive] {
        return static_cast<bool>(alive) && !alive.get()->closed();
    };
    const AuthService auth;
    ++m_selectionsRunning;
    const Outcome<AuthSessionModel> chosen = co_await attempt(auth.selectProfile(profile, wanted));
    if (!alive) {
        co_return;
    }
    --m_selectionsRunning;
    if (m_disposed) {
        co_return;
    }
    m_selectingProfile = false;
    if (!chosen) {
        setFeedback(chosen.errorText());
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    const QPointer<Navigator> navigator = m_navigator;
    if (navigator) {
        // Every route goes, this page and the old home screen included: the page's route
        // ends with nothing.
        const Navigator::Route route = prehome::homeRoute(QVariant::fromValue(*chosen));
        navigator->replaceAll(route.component, route.properties);
    }
}

void SettingsViewState::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_emailCodeTimer.stop();
    Q_EMIT changed();
}

}  // namespace corvane
