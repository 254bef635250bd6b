#pragma once
// The settings screen's client of the account operations on the auth service: the account
// with its profiles and limit, the identity, the e-mail validation code, the password, and
// the profile changes. It keeps nothing but its gateway client and never touches the
// stored session; values go to the gateway exactly as given (no trimming, no checks).
// Gateway failures pass on as the ApiException family; an answer of the wrong shape fails
// with JsonTypeError.

#include <QList>
#include <QString>
#include <optional>

#include <QCoroTask>

#include "model/account_model.h"
#include "model/profile_model.h"
#include "utils/json_read.h"

namespace corvane {

class ApiService;

struct AccountSettingsModel {
    AccountModel account;
    QList<ProfileModel> profiles;
    int maxProfiles = 5;
    std::optional<qint64> selectedProfileId;

    // "account" must be an object; "profiles" null or absent is empty; "max_profiles" null
    // or absent is 5; reals are truncated.
    static AccountSettingsModel fromJson(const Json& dados);

    bool operator==(const AccountSettingsModel&) const = default;
};

struct ProfileMutationResult {
    QList<ProfileModel> profiles;
    int maxProfiles = 5;

    static ProfileMutationResult fromJson(const Json& dados);

    bool operator==(const ProfileMutationResult&) const = default;
};

class AccountSettingsService {
public:
    AccountSettingsService();

    QCoro::Task<AccountSettingsModel> load(QString accessToken) const;
    QCoro::Task<AccountModel> updateIdentity(QString accessToken, QString login, QString ownerName,
                                             QString email) const;
    QCoro::Task<void> sendEmailValidationCode(QString accessToken) const;
    QCoro::Task<AccountModel> confirmEmailValidationCode(QString accessToken, QString code) const;
    QCoro::Task<void> changePassword(QString accessToken, QString currentPassword,
                                     QString newPassword, QString confirmPassword) const;
    QCoro::Task<ProfileMutationResult> createProfile(QString accessToken, QString name,
                                                     std::optional<QString> avatarUrl) const;
    QCoro::Task<ProfileMutationResult> updateProfile(QString accessToken, qint64 profileId,
                                                     QString name,
                                                     std::optional<QString> avatarUrl) const;
    QCoro::Task<ProfileMutationResult> deleteProfile(QString accessToken, qint64 profileId) const;

    // Request bodies, in the gateway's key order.
    static Json identityPayload(const QString& login, const QString& ownerName,
                                const QString& email);
    static Json codePayload(const QString& code);
    static Json passwordPayload(const QString& currentPassword, const QString& newPassword,
                                const QString& confirmPassword);

    // The data's "account": missing, null or not an object fails.
    static AccountModel readAccount(const Json& dados);

private:
    const ApiService& m_api;
};

}  // namespace corvane
