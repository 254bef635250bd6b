#pragma once
// What the onboarding tests share: a fresh account on the development gateway with a
// stored session of its own (written to a real, encrypted session file), and answers for
// the profile operations.

#include <QString>
#include <memory>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "store/auth_store.h"
#include "test_env.h"
#include "test_protection.h"

namespace corvane::test {

class OnboardingAccounts {
public:
    explicit OnboardingAccounts(FakeGateway& gateway) : m_gateway(gateway) {}

    devgw::AuthStore& auth() { return m_gateway.gateway().state<devgw::AuthStore>(); }

    // A new account with the given profile names and a session for it, stored and current;
    // guest sessions carry no refresh token, like a registration's.
    AuthSessionModel freshSession(const QStringList& profileNames, bool subscriber = false,
                                  int selectedIndex = -1) {
        devgw::DevAccount& account =
            auth().createAccount(QStringLiteral("novo%1").arg(++m_accounts), "senha123");
        AuthSessionModel session;
        session.accessToken = auth().issueAccessToken(account.id, 0);
        session.refreshToken = subscriber ? auth().issueRefreshToken(account.id, 0) : QString();
        session.expiresIn = devgw::AuthStore::kTokenLifetimeSeconds;
        session.account.id = account.id;
        session.account.login = account.login;
        session.sessionKind = QString::fromLatin1(subscriber ? AuthSessionModel::kSubscriber
                                                             : AuthSessionModel::kGuest);
        for (const QString& name : profileNames) {
            const devgw::DevProfile& p = auth().addProfile(account.id, name, QString());
            ProfileModel model;
            model.id = p.id;
            model.accountId = account.id;
            model.name = name;
            session.profiles.append(model);
        }
        if (selectedIndex >= 0) {
            session.selectedProfile = session.profiles.at(selectedIndex);
        }
        runTask(SessaoService::instance().save(session));
        return session;
    }

    // The session in the file, as the next start would read it.
    std::optional<AuthSessionModel> storedFile() {
        return runTask(SessaoService::instance().storage().read());
    }

private:
    FakeGateway& m_gateway;
    int m_accounts = 0;
};

// A real session file under the case's own folders, sealed with a key held in memory.
inline void useSessionFile(std::unique_ptr<TempUserDirs>& dirs) {
    // The old folders go first: their end restores the environment they found.
    dirs.reset();
    dirs = std::make_unique<TempUserDirs>();
    SessionStorageService::resetMemoryFallback();
    SessaoService::instance().useStorage(SessionStorageService(std::make_shared<TestProtection>()));
}

}  // namespace corvane::test
