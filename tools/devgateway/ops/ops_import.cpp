// M3U import jobs: queue a list link, recover the last import, a job's status, and the
// onboarding import that still needs recovery. The jobs live in ImportStore.
#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/import_store.h"

namespace devgw {

namespace {

// Gives clients access to ImportStore through operations that share one wrapper, which
// authenticates the caller and passes on the principal and the store. Two handlers queue a job and
// answer through the same helper; the others read job state. Work is tied to the account, and the
// profile plays no part.
const QString kImport = QStringLiteral("import_service_v1");

}  // namespace

void installImportModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    ImportStore& store = gateway.state<ImportStore>();
    // Attached before the operations below are registered, so no handler can run against a store
    // that is not attached yet.
    store.attach(gateway);

    auto op =
        [gw](
            const char* endpoint,
            std::function<HttpResponse(const OpRequest&, const Principal&, ImportStore&)> handler) {
            // gw and handler are captured by value because op and its arguments are gone once the
            // install function returns.
            gw->addOperation(kImport, QString::fromLatin1(endpoint),
                             [gw, handler](const OpRequest& request) {
                                 const auto principal = gw->authenticate(request);
                                 if (!principal) {
                                     return unauthorized();
                                 }
                                 return handler(request, *principal, gw->state<ImportStore>());
                             });
        };

    auto queued = [](ImportStore& s, qint64 id) {
        Json dados = Json::object();
        dados["job_id"] = id;
        // The job is read back after queuing, so the answer shows the status the store holds now;
        // "pending" stands in if the id finds no job.
        const DevImportJob* job = s.job(id);
        dados["status"] = job ? job->status.toStdString() : "pending";
        return success(dados);
    };

    op("player_m3u_agendar_url", [queued](const OpRequest& r, const Principal& p, ImportStore& s) {
        const QString url = demo::text(r.body, "url");
        QString origin = demo::text(r.body, "origin_context");
        if (origin.isEmpty()) {
            origin = QStringLiteral("manual_reimport");
        }
        // Passed by pointer to the store and read only when no id comes back.
        QString reason;
        const auto id = s.schedule(p.accountId, origin, url, &reason);
        return id ? queued(s, *id) : failure(reason);
    });

    op("player_m3u_recuperar_ultima_importacao",
       [queued](const OpRequest& r, const Principal& p, ImportStore& s) {
           QString origin = demo::text(r.body, "origin_context");
           if (origin.isEmpty()) {
               origin = QStringLiteral("manual_recovery");
           }
           QString reason;
           const auto id = s.recoverLast(p.accountId, origin, &reason);
           return id ? queued(s, *id) : failure(reason);
       });

    op("player_m3u_status_importacao", [](const OpRequest& r, const Principal& p, ImportStore& s) {
        const auto jobId = demo::optInt(r.body, "job_id");
        // Without job_id the account's last job is used, and having none is a normal answer with a
        // null job.
        const DevImportJob* job = jobId ? s.job(*jobId) : s.lastJob(p.accountId);
        // A job of another account gets the same failure as an unknown id, so the answer does not
        // reveal that it exists.
        if (jobId && (!job || job->accountId != p.accountId)) {
            return failure(QStringLiteral("Importacao nao encontrada."));
        }
        Json dados = Json::object();
        dados["job"] = job ? s.jobJson(*job) : Json(nullptr);
        dados["manual_reimport"] = s.manualReimportJson(p.accountId);
        return success(dados);
    });

    op("player_m3u_recuperacao_onboarding_pendente",
       [](const OpRequest&, const Principal& p, ImportStore& s) {
           // No pending job is a success with a null job, not a failure.
           const DevImportJob* job = s.pendingOnboardingJob(p.accountId);
           Json dados = Json::object();
           dados["job"] = job ? s.jobJson(*job) : Json(nullptr);
           return success(dados);
       });
}

}  // namespace devgw
