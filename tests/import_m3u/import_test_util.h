#pragma once
// What the import tests share: fresh accounts on the development gateway (so each case
// starts with no import) and a hand on its import queue.

#include <QString>

#include "fake_gateway.h"
#include "store/auth_store.h"
#include "store/import_store.h"
#include "test_env.h"

namespace corvane::test {

class ImportGatewayHand {
public:
    explicit ImportGatewayHand(FakeGateway& gateway) : m_gateway(gateway) {}

    devgw::ImportStore& store() { return m_gateway.gateway().state<devgw::ImportStore>(); }
    devgw::AuthStore& auth() { return m_gateway.gateway().state<devgw::AuthStore>(); }

    // A signed-in token of a new account with no import.
    QString freshAccount(qint64* accountId = nullptr) {
        devgw::DevAccount& account =
            auth().createAccount(QStringLiteral("conta%1").arg(++m_accounts), "senha123");
        if (accountId) {
            *accountId = account.id;
        }
        return auth().issueAccessToken(account.id, 0);
    }

    // Moves the queue on by one stage; a download first waits for its fetch to land.
    bool step(qint64 jobId) {
        Q_UNUSED(jobId);
        const devgw::DevImportJob* active = store().activeJob();
        if (active && active->status == QLatin1String("downloading")) {
            const qint64 id = active->id;
            return waitUntil([&] {
                store().step();
                return store().job(id)->status != QLatin1String("downloading");
            });
        }
        store().step();
        return true;
    }

    // Steps until the job has ended.
    bool runToEnd(qint64 jobId) {
        for (int i = 0; i < 40 && store().job(jobId)->running(); ++i) {
            if (!step(jobId)) {
                return false;
            }
        }
        if (store().job(jobId)->running()) {
            for (qint64 id = 1; store().job(id); ++id) {
                qWarning("job %lld at %s", static_cast<long long>(id),
                         qPrintable(store().job(id)->status));
            }
            return false;
        }
        return true;
    }

    QString status(qint64 jobId) { return store().job(jobId)->status; }

private:
    FakeGateway& m_gateway;
    int m_accounts = 0;
};

}  // namespace corvane::test
