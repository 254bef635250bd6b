#pragma once
// Stored sessions for the gate's tests, made from the development gateway's own accounts
// so that refresh and profile selection really succeed.

#include <QFile>
#include <QTest>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "store/auth_store.h"

namespace corvane::test {

struct StoredSession {
    QString kind;             // "" for no session at all
    bool withRefresh = true;  // a refresh token the gateway knows
    bool pendingAccount = false;
    int selectedProfile = -1;  // index in the demo profiles, -1 for none
};

inline Json sessionJson(FakeGateway& gw, const StoredSession& spec) {
    auto& store = gw.gateway().state<devgw::AuthStore>();
    qint64 accountId = store.demoAccountId();
    if (spec.pendingAccount) {
        const QString login = QStringLiteral("nova%1").arg(QDateTime::currentMSecsSinceEpoch());
        accountId = store.createAccount(login, QStringLiteral("senha123")).id;
    }
    devgw::DevAccount* account = store.account(accountId);
    const auto profiles = store.profiles(accountId);
    qint64 profileId = 0;
    Json selected = nullptr;
    if (spec.selectedProfile >= 0) {
        devgw::DevProfile* p = profiles.value(spec.selectedProfile);
        profileId = p->id;
        selected = store.profileJson(*p, gw.baseUrl());
    }
    Json list = Json::array();
    for (devgw::DevProfile* p : profiles) {
        list.push_back(store.profileJson(*p, gw.baseUrl()));
    }
    Json out = Json::object();
    out["access_token"] = store.issueAccessToken(accountId, profileId).toStdString();
    out["refresh_token"] =
        spec.withRefresh ? store.issueRefreshToken(accountId, profileId).toStdString() : "";
    out["expires_in"] = 3600;
    out["account"] = store.accountJson(*account);
    out["profiles"] = list;
    out["session_kind"] = spec.kind.toStdString();
    out["selected_profile"] = selected;
    return out;
}

inline AuthSessionModel makeSession(FakeGateway& gw, const StoredSession& spec) {
    return AuthSessionModel::fromJson(sessionJson(gw, spec));
}

// Puts the session where the app keeps it, as an earlier run would have left it.
inline void storeSession(const AuthSessionModel& session) {
    corvane::test::runTask(SessaoService::instance().save(session));
}

inline void writeSessionFile(const QByteArray& bytes) {
    QFile f(SessionStorageService::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace corvane::test

Q_DECLARE_METATYPE(corvane::test::StoredSession)
