#pragma once
// What the Trakt page's tests share: a session of the demo account's first profile, the
// fast timings, a clean Trakt state on the gateway for each case, and the loopback page
// that authorises a code.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>
#include <memory>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "store/auth_store.h"
#include "store/trakt_store.h"
#include "test_env.h"
#include "view/trakt/trakt_view_state.h"

namespace corvane::test {

inline AuthSessionModel traktSession(FakeGateway& gateway, bool withProfile = true) {
    AuthSessionModel session;
    session.accessToken = gateway.demoToken();
    session.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
    session.account.login = QStringLiteral("demo");
    if (withProfile) {
        ProfileModel profile;
        profile.id = gateway.demoProfileId(0);
        profile.name = QStringLiteral("Ana");
        session.selectedProfile = profile;
    }
    return session;
}

inline devgw::TraktProfileState& traktProfile(FakeGateway& gateway) {
    auto& auth = gateway.gateway().state<devgw::AuthStore>();
    return gateway.gateway().state<devgw::TraktStore>().profile(auth.demoAccountId(),
                                                                gateway.demoProfileId(0));
}

// Forgets every link, code, job and list of the demo profile.
inline void resetTrakt(FakeGateway& gateway) {
    auto& store = gateway.gateway().state<devgw::TraktStore>();
    store.configured = true;
    store.autoAuthoriseMs = 0;
    traktProfile(gateway) = devgw::TraktProfileState{};
}

inline void linkTrakt(FakeGateway& gateway, const QString& username = QStringLiteral("ana")) {
    devgw::TraktProfileState& state = traktProfile(gateway);
    state.connected = true;
    state.username = username;
    state.connectedAt = QStringLiteral("2026-12-01 10:00:00");
}

// Opens the loopback page for a code; gives its HTTP status.
inline int openAuthorizePage(FakeGateway& gateway, const QString& code) {
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    QUrl url(gateway.baseUrl() + QStringLiteral("/dev/trakt/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    url.setQuery(query);
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(url)));
    if (!waitUntil([&] { return reply->isFinished(); })) {
        return -1;
    }
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

inline TraktTimings fastTraktTimings(
    std::chrono::milliseconds unit = std::chrono::milliseconds(20)) {
    TraktTimings t;
    t.pollUnit = unit;
    t.importPause = std::chrono::milliseconds(5);
    t.processNextLimit = std::chrono::milliseconds(5000);
    return t;
}

}  // namespace corvane::test
