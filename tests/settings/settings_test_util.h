#pragma once
// What the settings tests share: a fresh account on the development gateway with its
// profiles and a stored session (a real, sealed session file), and a settings state for
// it that records every session handed to the home screen.

#include <QList>
#include <memory>

#include "../onboarding/onboarding_test_util.h"
#include "store/account_store.h"
#include "view/settings/settings_view_state.h"

namespace corvane::test {

struct SettingsCase {
    AuthSessionModel session;
    std::unique_ptr<SettingsViewState> state;
    QList<AuthSessionModel> handed;  // onSessionChanged, in order
    // The stored file at each onSessionChanged call.
    QList<std::optional<AuthSessionModel>> storedAtHandOver;
};

inline devgw::DevAccount& devAccount(FakeGateway& gateway, const AuthSessionModel& session) {
    return *gateway.gateway().state<devgw::AuthStore>().account(session.account.id);
}

// A subscriber account with the named profiles, the one at selected chosen (-1: none), an
// e-mail of its own (not verified), and the settings state for its session, not started.
inline std::unique_ptr<SettingsCase> settingsCase(OnboardingAccounts& accounts,
                                                  FakeGateway& gateway, const QStringList& names,
                                                  int selected = 0,
                                                  SettingsTimings timings = SettingsTimings{}) {
    auto c = std::make_unique<SettingsCase>();
    c->session = accounts.freshSession(names, true, selected);
    devgw::DevAccount& account = devAccount(gateway, c->session);
    account.ownerName = QStringLiteral("Titular Teste");
    account.email = account.login + QStringLiteral("@example.com");
    account.emailVerified = false;
    account.catalogSetupStatus = QStringLiteral("ready");
    // The token names the chosen profile, as a selection leaves it.
    c->session.accessToken = accounts.auth().issueAccessToken(
        account.id, selected >= 0 ? c->session.profiles.at(selected).id : 0);
    runTask(SessaoService::instance().save(c->session));
    c->state = std::make_unique<SettingsViewState>(timings);
    c->state->setSession(c->session);
    SettingsCase* raw = c.get();
    c->state->setSessionListener([raw, &accounts](const AuthSessionModel& s) {
        raw->handed.append(s);
        raw->storedAtHandOver.append(accounts.storedFile());
    });
    return c;
}

// Starts the state and waits for its first answer.
inline bool startAndLoad(SettingsViewState& state) {
    state.start();
    return waitUntil([&] { return state.phase() != QLatin1String("loading"); });
}

}  // namespace corvane::test
