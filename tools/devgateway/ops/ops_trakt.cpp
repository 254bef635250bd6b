// Trakt operations per profile: status, the device-code link (start, complete,
// disconnect), the watched-history import step by step, and the reconciliation list with
// its sends. Also the loopback page a developer opens to authorise a shown code:
// GET /dev/trakt/authorize?code=CODE. The state lives in TraktStore.
#include <algorithm>

#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"
#include "store/trakt_store.h"

namespace devgw {

namespace {

// Takes a profile through linking, importing and sending, with the state kept in TraktStore.
// trakt_start opens a code, the browser page authorises it, and trakt_complete turns it into a
// link, which importing and sending require. One wrapper authenticates, insists on a selected
// profile and hands each handler that profile's state to change. The page works outside that
// wrapper and finds the pending entry by its code alone.
const QString kTrakt = QStringLiteral("trakt_service_v1");

HttpResponse notLinked() {
    return failure(QStringLiteral("Conecte o Trakt a este perfil primeiro."));
}

// A half-open range, first up to but not including end, with the page and size after clamping. An
// empty page has first equal to end.
struct PageRange {
    qint64 page = 1;
    qint64 pageSize = 20;
    qsizetype first = 0;
    qsizetype end = 0;
};

// Turns the client's page and size into indexes into a list of total entries. For 45 entries in
// pages of 20 there are (45 + 19) / 20 = 3 pages: page 3 runs from 40 to 45, and page 4 starts and
// ends at 45. An empty list gives 0 to 0.
PageRange rangeOf(const Json& body, qsizetype total) {
    PageRange r;
    r.page = std::max<qint64>(1, demo::optInt(body, "page").value_or(1));
    r.pageSize = std::clamp<qint64>(demo::optInt(body, "page_size").value_or(20), 1, 100);
    // Pages past the list (any page number a client sends) start at its end; written so
    // that no product of two client numbers is ever formed.
    const qint64 first = (r.page - 1) >= (qint64(total) + r.pageSize - 1) / r.pageSize
                             ? qint64(total)
                             : (r.page - 1) * r.pageSize;
    r.first = qsizetype(first);
    r.end = qsizetype(std::min<qint64>(total - first, r.pageSize) + first);
    return r;
}

// candidate is loose JSON, so a missing key or a value that is not a string counts as not high.
// The type is checked before get reads the string.
bool isHigh(const TraktReconciliationEntry& entry) {
    const auto it = entry.candidate.find("match_confidence");
    return it != entry.candidate.end() && it->is_string() && it->get<std::string>() == "high";
}

HttpResponse authorizePage(TraktStore& store, const HttpRequest& request) {
    // The route is registered for everything under /dev/trakt/, so the exact page is checked here.
    if (request.path != QLatin1String("/dev/trakt/authorize")) {
        return HttpResponse::text(404, "Pagina nao encontrada.\n");
    }
    // " ab12 " and "AB12" are treated as the same code.
    const QString code = request.query.queryItemValue(QStringLiteral("code")).trimmed().toUpper();
    // An empty code never reaches authorise. A code that cannot be authorised gets the same 404
    // text, whatever the cause. Authorising does not link the profile yet; that happens in
    // trakt_complete.
    HttpResponse response =
        !code.isEmpty() && store.authorise(code)
            ? HttpResponse::text(200,
                                 "Codigo autorizado. Volte ao Corvane: o vinculo aparece "
                                 "no proximo ciclo de verificacao ou em \"Ja autorizei\".\n")
            : HttpResponse::text(404, "Nenhum codigo pendente e valido com esse valor.\n");
    // Keeps the browser to the declared content type instead of guessing one from the body.
    response.addHeader("x-content-type-options", "nosniff");
    return response;
}

}  // namespace

void installTraktModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    (void)gateway.state<TraktStore>();

    // Every operation needs a caller with a selected profile.
    auto op = [gw](const char* endpoint,
                   std::function<HttpResponse(const OpRequest&, const Principal&, TraktStore&,
                                              TraktProfileState&)>
                       handler) {
        gw->addOperation(
            kTrakt, QString::fromLatin1(endpoint), [gw, handler](const OpRequest& request) {
                const auto principal = gw->authenticate(request);
                if (!principal) {
                    return unauthorized();
                }
                // Profile id 0 means none is selected. The check stands before store.profile, so
                // no state is looked up for it.
                if (principal->profileId == 0) {
                    return failure(QStringLiteral("Selecione um perfil."));
                }
                TraktStore& store = gw->state<TraktStore>();
                // The state goes in by reference, so what a handler changes is there for the
                // profile's next request.
                return handler(request, *principal, store,
                               store.profile(principal->accountId, principal->profileId));
            });
    };

    op("trakt_status", [](const OpRequest&, const Principal&, TraktStore& store,
                          TraktProfileState& state) { return success(store.statusJson(state)); });

    op("trakt_start",
       [](const OpRequest& r, const Principal&, TraktStore& store, TraktProfileState& state) {
           if (!store.configured) {
               return failure(QStringLiteral("Trakt nao configurado no servidor."));
           }
           // trakt_complete does not read a username from its own request; it takes the name from
           // the pending entry.
           const QString username = demo::text(r.body, "username");
           return success(store.deviceAuthJson(store.startAuth(state, username)));
       });

    op("trakt_complete",
       [](const OpRequest& r, const Principal&, TraktStore& store, TraktProfileState& state) {
           if (!store.configured) {
               return failure(QStringLiteral("Trakt nao configurado no servidor."));
           }
           const qint64 authId = demo::optInt(r.body, "auth_id").value_or(0);
           const QString userCode = demo::text(r.body, "user_code");
           // Both the id and the code must match, and only this profile's entries are searched, so
           // a code started by another profile is not found.
           const auto it = std::find_if(state.pending.begin(), state.pending.end(),
                                        [&](const TraktDeviceAuth& auth) {
                                            return auth.id == authId && auth.userCode == userCode;
                                        });
           if (it == state.pending.end()) {
               return failure(QStringLiteral("Autorizacao nao encontrada. Gere um novo codigo."));
           }
           // Expiry is tested before authorisation, so a code that was authorised but has since
           // expired is still refused. erase invalidates the iterator, which is not used again.
           if (store.expired(*it)) {
               state.pending.erase(it);
               return failure(QStringLiteral("O codigo expirou. Gere um novo codigo."));
           }
           // The entry stays pending, so the client can ask again until the code is authorised or
           // expires.
           if (!store.authorisedNow(*it)) {
               return failure(QStringLiteral("Autorizacao pendente."));
           }
           // A copy, because clearing pending below destroys the entry the iterator points to.
           const QString typed = it->username.trimmed();
           state.connected = true;
           state.username = typed.isEmpty() ? QStringLiteral("corvane_demo") : typed;
           state.connectedAt = DemoCatalog::nowText();
           // Completing one code drops the others too, so an older open code cannot be completed
           // afterwards.
           state.pending.clear();
           return success(store.statusJson(state));
       });

    op("trakt_disconnect",
       [](const OpRequest&, const Principal&, TraktStore& store, TraktProfileState& state) {
           state.connected = false;
           state.username.clear();
           // Open codes go with the link, so one of them cannot connect the profile again. The
           // import job and the reconciliation list are kept.
           state.pending.clear();
           return success(store.statusJson(state));
       });

    op("trakt_import_watched_start",
       [](const OpRequest&, const Principal& p, TraktStore& store, TraktProfileState& state) {
           if (!store.configured || !state.connected) {
               return notLinked();
           }
           // Starting twice returns the running job instead of a second one. A job in any other
           // status is replaced by a new one with its own id.
           if (!state.job || !(state.job->status == QLatin1String("pending") ||
                               state.job->status == QLatin1String("processing"))) {
               TraktImportJob job;
               job.id = store.takeJobId();
               job.startedAt = DemoCatalog::nowText();
               // Copied instead of reading the clock again, so a new job shows equal times.
               job.updatedAt = job.startedAt;
               state.job = job;
           }
           Json dados = Json::object();
           dados["job"] = store.jobJson(*state.job, p.accountId, p.profileId);
           // Starting only records the job; its steps are run through
           // trakt_import_watched_process_next.
           dados["worker_started"] = false;
           return success(dados);
       });

    op("trakt_import_watched_process_next",
       [gw](const OpRequest&, const Principal& p, TraktStore& store, TraktProfileState& state) {
           if (!store.configured || !state.connected) {
               return notLinked();
           }
           // Runs one step of the import for this profile. The job is written to the answer
           // afterwards, so the client sees its state after the step, or null if no import was
           // started.
           const bool processed =
               store.processStep(state, gw->state<DemoCatalog>(), p.accountId, p.profileId);
           Json dados = Json::object();
           dados["processed"] = processed;
           dados["job"] =
               state.job ? store.jobJson(*state.job, p.accountId, p.profileId) : Json(nullptr);
           return success(dados);
       });

    op("trakt_import_watched_status",
       [](const OpRequest&, const Principal& p, TraktStore& store, TraktProfileState& state) {
           Json dados = Json::object();
           // Needs no link, so the job can still be read after a disconnect; null means none was
           // started.
           dados["job"] =
               state.job ? store.jobJson(*state.job, p.accountId, p.profileId) : Json(nullptr);
           return success(dados);
       });

    op("trakt_reconciliation_list",
       [](const OpRequest& r, const Principal&, TraktStore& store, TraktProfileState& state) {
           const PageRange range = rangeOf(r.body, state.reconciliation.size());
           Json items = Json::array();
           for (qsizetype i = range.first; i < range.end; ++i) {
               items.push_back(store.entryJson(state.reconciliation[i]));
           }
           Json dados = Json::object();
           // The page after clamping: a request for page 0 is answered as page 1. A page past the
           // end keeps its number and comes with no items.
           dados["page"] = range.page;
           dados["page_size"] = range.pageSize;
           dados["total"] = state.reconciliation.size();
           dados["items"] = std::move(items);
           return success(dados);
       });

    op("trakt_reconciliation_send", [](const OpRequest& r, const Principal&, TraktStore& store,
                                       TraktProfileState& state) {
        if (!store.configured || !state.connected) {
            return notLinked();
        }
        const qint64 id = demo::requiredInt(r.body, "id");
        const auto it = std::find_if(state.reconciliation.begin(), state.reconciliation.end(),
                                     [&](const TraktReconciliationEntry& e) { return e.id == id; });
        if (it == state.reconciliation.end()) {
            return failure(QStringLiteral("Item nao encontrado na lista de envio."));
        }
        // The client may name any id in the list, so the confidence is tested here as well. A
        // refused entry stays in the list.
        if (!isHigh(*it)) {
            return failure(
                QStringLiteral("Somente correspondencias confiaveis podem ser enviadas."));
        }
        // A send ends with the entry leaving the list, so sending the same id again answers that
        // it was not found.
        state.reconciliation.erase(it);
        return success(Json::object());
    });

    op("trakt_reconciliation_ignore", [](const OpRequest& r, const Principal&, TraktStore&,
                                         TraktProfileState& state) {
        const qint64 id = demo::requiredInt(r.body, "id");
        const auto it = std::find_if(state.reconciliation.begin(), state.reconciliation.end(),
                                     [&](const TraktReconciliationEntry& e) { return e.id == id; });
        if (it == state.reconciliation.end()) {
            return failure(QStringLiteral("Item nao encontrado na lista de envio."));
        }
        // Unlike a send, this needs neither a link nor a high match.
        state.reconciliation.erase(it);
        return success(Json::object());
    });

    op("trakt_reconciliation_send_page", [](const OpRequest& r, const Principal&, TraktStore& store,
                                            TraktProfileState& state) {
        if (!store.configured || !state.connected) {
            return notLinked();
        }
        // Worked out once, and nothing is erased until the loop is over, so the indexes keep
        // meaning the same entries.
        const PageRange range = rangeOf(r.body, state.reconciliation.size());
        QList<qint64> sent;
        qint64 failed = 0;
        for (qsizetype i = range.first; i < range.end; ++i) {
            TraktReconciliationEntry& entry = state.reconciliation[i];
            if (!isHigh(entry)) {
                continue;
            }
            // Plays out a send that fails the first time: the entry is counted as failed, loses
            // the flag and stays in the list, so the next attempt goes through.
            if (entry.failsOnce) {
                entry.failsOnce = false;
                ++failed;
                continue;
            }
            sent.append(entry.id);
        }
        // Removes the sent entries in one pass, matched by id. If a page holds entry 1 (high), 2
        // (not high) and 3 (high, failsOnce), then 1 goes, 2 and 3 stay, and the answer is sent 1,
        // failed 1.
        state.reconciliation.erase(
            std::remove_if(state.reconciliation.begin(), state.reconciliation.end(),
                           [&](const TraktReconciliationEntry& e) { return sent.contains(e.id); }),
            state.reconciliation.end());
        Json dados = Json::object();
        // Entries without a high match count in neither number, so sent and failed may add up to
        // less than the page.
        dados["sent"] = sent.size();
        dados["failed"] = failed;
        return success(dados);
    });

    // Uses the same TraktStore as the operations, which is how a code authorised in the browser
    // becomes visible to trakt_complete.
    gateway.addGetRoute(QStringLiteral("/dev/trakt/"), [gw](const HttpRequest& request) {
        return authorizePage(gw->state<TraktStore>(), request);
    });
}

}  // namespace devgw
