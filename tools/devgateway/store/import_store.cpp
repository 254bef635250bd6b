/*
 * Simulates importing M3U lists for the gateway's accounts and, on a second local HTTP server,
 * plays the panel that hands those lists out. attach() must run first: it opens that server and
 * seeds the starting jobs. schedule() and recoverLast() append jobs to m_jobs; a timer calls
 * step(), which moves one job on by one stage. A download ends in finishFetch(), which only marks
 * the shared Fetch as done for a later step to read. A scripted job runs apart from this, on its
 * own timer. jobJson() and manualReimportJson() turn the state into answers.
 */
#include "store/import_store.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include "server/dev_gateway.h"
#include "server/http_server.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"

namespace devgw {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kMaxListBytes = 32 * 1024 * 1024;
constexpr int kFetchTimeoutMs = 15000;

Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// Accepts the name localhost in any case, or a literal loopback address such as 127.0.0.1. Nothing
// is resolved: another host name gives a null QHostAddress and is refused, even if it would lead
// back to this machine.
bool loopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// One download, shared by m_fetches and the readyRead handler. body grows as data comes in;
// finishFetch() sets done, and an empty error then means success. The reply is deleted separately
// from this record, hence the QPointer.
struct ImportStore::Fetch {
    QPointer<QNetworkReply> reply;
    QByteArray body;
    QString error;
    bool done = false;
};

// Requests go direct instead of through a configured proxy, as the lists come from this machine.
// Redirects are not followed: a 3xx answer ends the download and finishFetch() reports it as an
// error.
ImportStore::ImportStore() {
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_stepTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &ImportStore::step);
}

ImportStore::~ImportStore() {
    for (const auto& fetch : std::as_const(m_fetches)) {
        // abort() emits finished() at once, which would run finishFetch() on an object being
        // destroyed, so the signals are cut first. A reply already deleted reads as null here.
        if (fetch->reply) {
            fetch->reply->disconnect(this);
            fetch->reply->abort();
        }
    }
}

// Local time without a zone, such as 2026-01-05 14:03:09. nextManualAllowedAt() reads this text
// back with the same pattern, so the two must change together.
QString ImportStore::timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Later calls do nothing, so the seeding happens once. m_gateway and the list port must both be
// set before seed(), which reads the catalogue and the accounts and writes the port into the job
// links.
void ImportStore::attach(DevGateway& gateway) {
    if (m_attached) {
        return;
    }
    m_attached = true;
    m_gateway = &gateway;
    m_listServer = std::make_unique<HttpServer>(
        [this](const HttpRequest& request, std::shared_ptr<HttpExchange> exchange) {
            exchange->respond(listRoute(request));
        });
    bool fixed = false;
    const quint16 wanted = qEnvironmentVariable(kListPortSetting).toUShort(&fixed);
    // An unset or non-numeric setting leaves fixed false, and a port that cannot be opened makes
    // listen() return 0. Either way, port 0 then asks the system for a free one.
    if (!fixed || m_listServer->listen(QHostAddress::LocalHost, wanted) == 0) {
        m_listServer->listen(QHostAddress::LocalHost, 0);
    }
    seed();
}

void ImportStore::setStepInterval(int ms) {
    if (ms > 0) {
        m_stepTimer.start(ms);
    } else {
        m_stepTimer.stop();
    }
}

quint16 ImportStore::listPort() const {
    return m_listServer ? m_listServer->port() : 0;
}

QString ImportStore::demoListUrl() const {
    return listUrlFor(QLatin1String(kListUser));
}

QString ImportStore::listUrlFor(const QString& user) const {
    return QStringLiteral("http://127.0.0.1:%1/get.php?username=%2&password=%3&type=m3u_plus")
        .arg(listPort())
        .arg(user, QLatin1String(kListPassword));
}

// A wrong user or password gets 401, the expired user 403, and the unstable user 500 on a first
// request. finishFetch() turns these answers into the messages of failed jobs.
HttpResponse ImportStore::listRoute(const HttpRequest& request) const {
    if (request.method == "GET" && request.path == QLatin1String("/player_api.php")) {
        return playerApi(request);
    }
    if (request.method != "GET" || request.path != QLatin1String("/get.php")) {
        return HttpResponse::text(404, "not found");
    }
    const QString user = request.query.queryItemValue(QStringLiteral("username"));
    const bool known = user == QLatin1String(kListUser) ||
                       user == QLatin1String(kExpiredListUser) ||
                       user == QLatin1String(kUnstableListUser);
    if (!known ||
        request.query.queryItemValue(QStringLiteral("password")) != QLatin1String(kListPassword)) {
        return HttpResponse::text(401, "invalid credentials");
    }
    if (user == QLatin1String(kExpiredListUser)) {
        return HttpResponse::text(403, "account expired");
    }
    // Keyed by the whole request target: the first download of a link fails and the same link
    // works from then on, so recovering the job can succeed. A link that differs in its query
    // fails once again.
    if (user == QLatin1String(kUnstableListUser) && !m_failedOnce.contains(request.rawTarget)) {
        m_failedOnce.insert(request.rawTarget);
        return HttpResponse::text(500, "list temporarily unavailable");
    }
    return HttpResponse::text(200, demoList(), "audio/x-mpegurl; charset=utf-8");
}

// As panels answer: "user_info" with texts for numbers, and "auth" 0 alone for a wrong
// user or password; each category list is an array of {category_id, category_name}.
HttpResponse ImportStore::playerApi(const HttpRequest& request) const {
    const QString user = request.query.queryItemValue(QStringLiteral("username"));
    const bool known = user == QLatin1String(kListUser) ||
                       user == QLatin1String(kExpiredListUser) ||
                       user == QLatin1String(kUnstableListUser);
    auto answer = [](const Json& body) {
        return HttpResponse::text(200, QByteArray::fromStdString(body.dump()), "application/json");
    };
    if (!known ||
        request.query.queryItemValue(QStringLiteral("password")) != QLatin1String(kListPassword)) {
        Json info = Json::object();
        info["auth"] = 0;
        Json body = Json::object();
        body["user_info"] = info;
        return answer(body);
    }
    const bool expired = user == QLatin1String(kExpiredListUser);
    const QString action = request.query.queryItemValue(QStringLiteral("action"));
    if (!action.isEmpty()) {
        const QString type =
            action == QLatin1String("get_live_categories")     ? QStringLiteral("live")
            : action == QLatin1String("get_vod_categories")    ? QStringLiteral("movie")
            : action == QLatin1String("get_series_categories") ? QStringLiteral("series")
                                                               : QString();
        if (type.isEmpty()) {
            return answer(Json::array());
        }
        // Distinct categories in the order the catalogue first shows them. The ids are just
        // positions from 1, sent as text, so they shift when that order changes, and each type
        // counts from 1 again.
        QStringList names;
        if (m_gateway) {
            for (const DemoItem& item : m_gateway->state<DemoCatalog>().items()) {
                if (item.type == type && !names.contains(item.category)) {
                    names.append(item.category);
                }
            }
        }
        Json list = Json::array();
        for (int i = 0; i < names.size(); ++i) {
            Json c = Json::object();
            c["category_id"] = std::to_string(i + 1);
            c["category_name"] = names.at(i).toStdString();
            c["parent_id"] = 0;
            list.push_back(c);
        }
        return answer(list);
    }
    const QDateTime expiry = expired ? QDateTime::currentDateTimeUtc().addDays(-12)
                                     : QDateTime::currentDateTimeUtc().addDays(180);
    Json info = Json::object();
    info["username"] = user.toStdString();
    info["message"] = "";
    info["auth"] = 1;
    info["status"] = expired ? "Expired" : "Active";
    info["exp_date"] = std::to_string(expiry.toSecsSinceEpoch());
    info["is_trial"] = "0";
    info["active_cons"] = "0";
    info["max_connections"] = "2";
    Json server = Json::object();
    server["url"] = "127.0.0.1";
    server["port"] = std::to_string(listPort());
    server["server_protocol"] = "http";
    Json body = Json::object();
    body["user_info"] = info;
    body["server_info"] = server;
    return answer(body);
}

// The demo catalogue as an M3U list: one entry per movie, per episode and per channel,
// with stream paths of the "/<kind>/<user>/<password>/<id>" form list servers use.
QByteArray ImportStore::demoList() const {
    if (!m_gateway) {
        return {};
    }
    const DemoCatalog& catalog = m_gateway->state<DemoCatalog>();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(listPort());
    const QString auth =
        QStringLiteral("%1/%2").arg(QLatin1String(kListUser), QLatin1String(kListPassword));
    QString out = QStringLiteral("#EXTM3U\n");
    auto entry = [&out](const QString& name, const QString& group, const QString& url) {
        QString safe = name;
        safe.replace(QLatin1Char('"'), QLatin1Char('\''));
        // One arg() call with the four texts fills them in a single pass; chained calls would also
        // fill markers that happen to stand in a title. In tvg-name a double quote would end the
        // attribute, so that copy of the name has single ones.
        out += QStringLiteral("#EXTINF:-1 tvg-name=\"%1\" group-title=\"%2\",%3\n%4\n")
                   .arg(safe, group, name, url);
    };
    for (const DemoItem& item : catalog.items()) {
        if (item.type == QLatin1String("movie")) {
            entry(item.title, QStringLiteral("Filmes | ") + item.category,
                  QStringLiteral("%1/movie/%2/%3.mp4").arg(base, auth).arg(item.id));
        } else if (item.type == QLatin1String("series")) {
            // An episode's link carries the source id, since the episodes of a series share one
            // item id. Season 1 episode 2 is written S01E02, and a missing number counts as 1.
            for (const DemoSource* source : catalog.episodesInOrder(item)) {
                const QString name = QStringLiteral("%1 S%2E%3")
                                         .arg(item.title)
                                         .arg(source->season.value_or(1), 2, 10, QLatin1Char('0'))
                                         .arg(source->episode.value_or(1), 2, 10, QLatin1Char('0'));
                entry(name, QStringLiteral("Series | ") + item.category,
                      QStringLiteral("%1/series/%2/%3.mp4").arg(base, auth).arg(source->id));
            }
        } else {
            entry(item.title, QStringLiteral("Canais | ") + item.category,
                  QStringLiteral("%1/live/%2/%3.ts").arg(base, auth).arg(item.id));
        }
    }
    return out.toUtf8();
}

// Appends the job and returns a reference into m_jobs. Adding another job may move the list, so
// use the reference before the next newJob() call. Jobs stand in creation order, which the
// searches from the end rely on to find the newest.
DevImportJob& ImportStore::newJob(qint64 accountId, const QString& originContext,
                                  const QString& url) {
    DevImportJob job;
    job.id = m_nextId++;
    job.accountId = accountId;
    job.originContext = originContext;
    job.sourceUrl = url;
    job.createdAt = timeText(QDateTime::currentDateTime());
    job.updatedAt = job.createdAt;
    m_jobs.append(job);
    return m_jobs.last();
}

// The demo account: a finished manual reimport two days ago, so the next one waits five
// more days. The recovery account: ready, with its first import stopped half-way.
void ImportStore::seed() {
    AuthStore& auth = m_gateway->state<AuthStore>();
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 demo = auth.demoAccountId();
    {
        DevImportJob& job = newJob(demo, QStringLiteral("manual_reimport"), demoListUrl());
        const DemoCatalog& catalog = m_gateway->state<DemoCatalog>();
        for (const DemoItem& item : catalog.items()) {
            if (item.type == QLatin1String("movie")) {
                ++job.movieCount;
            } else if (item.type == QLatin1String("series")) {
                ++job.seriesCount;
                // One entry per episode, like demoList(): a series of 10 adds 9 here and 1 below,
                // and a series without episodes adds -1 and 1, so nothing.
                job.importedCount += catalog.episodesInOrder(item).size() - 1;
            } else {
                ++job.liveCount;
            }
            ++job.importedCount;
        }
        job.status = QStringLiteral("finished");
        job.readCount = job.importedCount;
        job.estimatedItems = job.importedCount;
        job.totalLines = job.importedCount * 2 + 1;
        job.newMovieCount = 3;
        job.newSeriesCount = 12;
        job.createdAt = timeText(now.addDays(-2).addSecs(-600));
        job.startedAt = timeText(now.addDays(-2).addSecs(-590));
        job.finishedAt = timeText(now.addDays(-2));
        job.updatedAt = job.finishedAt;
        // Parsing the list this job stands for gives the keys a real import leaves behind, so
        // reimporting the same list counts nothing as new. The line count is not needed here.
        qint64 lines = 0;
        for (const M3uEntry& e : parseM3u(demoList(), &lines).value_or(QList<M3uEntry>())) {
            m_known[demo].insert(e.key);
        }
    }

    // Same password as the demo account.
    const DevAccount* demoAccount = auth.account(demo);
    DevAccount& recovery = auth.createAccount(recoveryLogin(), QString());
    recovery.salt = demoAccount->salt;
    recovery.passwordHash = demoAccount->passwordHash;
    recovery.ownerName = QStringLiteral("Conta Recuperacao");
    recovery.email = QStringLiteral("recupera@corvane.local");
    recovery.emailVerified = true;
    recovery.catalogSetupStatus = QStringLiteral("ready");
    m_recoveryAccountId = recovery.id;
    auth.addProfile(recovery.id, QStringLiteral("Rita"), QStringLiteral("/avatars/4.png"));
    {
        DevImportJob& job =
            newJob(recovery.id, QStringLiteral("onboarding_initial"), demoListUrl());
        // The job can be recovered as it stands: it is failed, has a link and comes from
        // onboarding. No keys are stored for this account, so a recovery compares the list against
        // an empty set.
        job.status = QStringLiteral("failed");
        job.readCount = 61;
        job.importedCount = 61;
        job.movieCount = 60;
        job.seriesCount = 1;
        job.newMovieCount = 60;
        job.newSeriesCount = 1;
        job.estimatedItems = 0;
        job.failureKind = QStringLiteral("network");
        job.errorMessage = QStringLiteral("A conexao com a lista caiu durante a importacao.");
        job.createdAt = timeText(now.addSecs(-3600));
        job.startedAt = timeText(now.addSecs(-3590));
        job.updatedAt = timeText(now.addSecs(-3000));
    }
}

// The newest finished manual reimport decides alone, so failed ones and recoveries do not start a
// wait. None means no wait; that is also the answer if the stored time cannot be read. With an
// interval of 7 days, a job finished on the 1st at 10:00 opens the next on the 8th at 10:00.
std::optional<QDateTime> ImportStore::nextManualAllowedAt(qint64 accountId) const {
    for (auto it = m_jobs.crbegin(); it != m_jobs.crend(); ++it) {
        if (it->accountId == accountId && it->originContext == QLatin1String("manual_reimport") &&
            it->status == QLatin1String("finished")) {
            const QDateTime finished =
                QDateTime::fromString(it->finishedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDateTime next = finished.addDays(kManualIntervalDays);
            if (finished.isValid() && next > QDateTime::currentDateTime()) {
                return next;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Returns the new job's id, or none with the refusal written to reason, which must not be null; on
// success reason is left alone. The checks go from the request to the account's state: origin,
// link, running job, then the wait, which binds only manual_reimport.
std::optional<qint64> ImportStore::schedule(qint64 accountId, const QString& originContext,
                                            const QString& url, QString* reason) {
    static const QStringList origins = {
        QStringLiteral("manual_reimport"), QStringLiteral("manual_recovery"),
        QStringLiteral("onboarding_initial"), QStringLiteral("onboarding_recovery"),
        QStringLiteral("onboarding_auto_recovery")};
    if (!origins.contains(originContext)) {
        *reason = QStringLiteral("Origem da importacao invalida.");
        return std::nullopt;
    }
    if (url.trimmed().isEmpty()) {
        *reason = QStringLiteral("Informe o link da lista M3U.");
        return std::nullopt;
    }
    const DevImportJob* last = lastJob(accountId);
    if (last && last->running()) {
        *reason = QStringLiteral("Ja existe uma importacao em andamento para esta conta.");
        return std::nullopt;
    }
    if (originContext == QLatin1String("manual_reimport") && nextManualAllowedAt(accountId)) {
        *reason = QStringLiteral("Reimportacao manual disponivel a cada %1 dias.")
                      .arg(kManualIntervalDays);
        return std::nullopt;
    }
    return newJob(accountId, originContext, url.trimmed()).id;
}

// Starts a fresh job from the link of the account's last job, and the old one stays in the list.
// That job may have finished or failed; only a running one blocks. manual_reimport is refused
// here, though schedule() knows it.
std::optional<qint64> ImportStore::recoverLast(qint64 accountId, const QString& originContext,
                                               QString* reason) {
    const DevImportJob* last = lastJob(accountId);
    if (!last || last->sourceUrl.isEmpty()) {
        *reason = QStringLiteral("Nenhuma importacao anterior para recuperar.");
        return std::nullopt;
    }
    if (last->running()) {
        *reason = QStringLiteral("Ja existe uma importacao em andamento para esta conta.");
        return std::nullopt;
    }
    if (originContext == QLatin1String("manual_reimport")) {
        *reason = QStringLiteral("Origem da importacao invalida.");
        return std::nullopt;
    }
    // A copy, because schedule() appends to m_jobs and last points into that list.
    const QString url = last->sourceUrl;
    return schedule(accountId, originContext, url, reason);
}

DevImportJob* ImportStore::job(qint64 id) {
    for (DevImportJob& job : m_jobs) {
        if (job.id == id) {
            return &job;
        }
    }
    return nullptr;
}

DevImportJob* ImportStore::lastJob(qint64 accountId) {
    for (auto it = m_jobs.rbegin(); it != m_jobs.rend(); ++it) {
        if (it->accountId == accountId) {
            return &*it;
        }
    }
    return nullptr;
}

DevImportJob* ImportStore::lastOnboardingJob(qint64 accountId) {
    for (auto it = m_jobs.rbegin(); it != m_jobs.rend(); ++it) {
        if (it->accountId == accountId && it->isOnboarding()) {
            return &*it;
        }
    }
    return nullptr;
}

// More than a lookup: the first call that finds a scripted job starts its clock and its timer, so
// progress begins when somebody asks. A real job that failed is still returned; a finished one is
// not, nor a scripted one that has ended.
DevImportJob* ImportStore::pendingOnboardingJob(qint64 accountId) {
    DevImportJob* job = lastOnboardingJob(accountId);
    if (!job || job->status == QLatin1String("finished") || (job->scripted && !job->running())) {
        return nullptr;
    }
    if (job->scripted && !m_scriptedStartedAt.isValid()) {
        // The demo's clock starts when the app first hears of the job.
        m_scriptedStartedAt = QDateTime::currentDateTime();
        job->status = QStringLiteral("importing");
        job->startedAt = timeText(m_scriptedStartedAt);
        job->updatedAt = job->startedAt;
        m_scriptedTimer.start(1000);
    }
    return job;
}

// Only prepares the job. m_scriptedStartedAt is cleared as the sign that pendingOnboardingJob()
// has yet to start it, and the scripted flag keeps step() away from it. Needs attach() first, for
// the account and the link.
void ImportStore::startScriptedRecovery(bool finishes, int durationMs) {
    AuthStore& auth = m_gateway->state<AuthStore>();
    DevImportJob& job =
        newJob(auth.demoAccountId(), QStringLiteral("onboarding_auto_recovery"), demoListUrl());
    job.scripted = true;
    job.estimatedItems = 120;
    job.progressMessage = QStringLiteral("Importando a lista de demonstracao.");
    m_scriptedJobId = job.id;
    m_scriptedFinishes = finishes;
    m_scriptedDurationMs = qMax(1000, durationMs);
    m_scriptedStartedAt = QDateTime();
    m_scriptedTimer.setTimerType(Qt::CoarseTimer);
    // A second scripted run connects again; the unique connection keeps scriptedTick() from
    // running twice per timeout.
    connect(&m_scriptedTimer, &QTimer::timeout, this, &ImportStore::scriptedTick,
            Qt::UniqueConnection);
}

void ImportStore::scriptedTick() {
    DevImportJob* job = this->job(m_scriptedJobId);
    if (!job || !job->running()) {
        m_scriptedTimer.stop();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 elapsed = m_scriptedStartedAt.msecsTo(now);
    job->updatedAt = timeText(now);
    if (elapsed < m_scriptedDurationMs) {
        // Worked out from the elapsed time, not added up, so a late tick causes no drift. With 120
        // items and 10000 ms, 2500 ms give 30 items, counted as 20 movies and 10 series.
        // Multiplying first keeps the integer division from giving 0.
        job->importedCount = job->estimatedItems * elapsed / m_scriptedDurationMs;
        job->readCount = job->importedCount;
        job->movieCount = job->importedCount * 2 / 3;
        job->seriesCount = job->importedCount - job->movieCount;
        return;
    }
    m_scriptedTimer.stop();
    job->finishedAt = job->updatedAt;
    if (m_scriptedFinishes) {
        job->status = QStringLiteral("finished");
        job->importedCount = job->estimatedItems;
        job->readCount = job->importedCount;
        job->progressMessage = QStringLiteral("Importacao concluida.");
    } else {
        job->status = QStringLiteral("failed");
        job->failureKind = QStringLiteral("network");
        job->errorMessage = QStringLiteral("A conexao com a lista caiu durante a importacao.");
    }
}

DevImportJob* ImportStore::activeJob() {
    for (DevImportJob& job : m_jobs) {
        if (!job.scripted && job.running() && job.status != QLatin1String("pending")) {
            return &job;
        }
    }
    return nullptr;
}

void ImportStore::step() {
    // One job works at a time, the oldest one that has left the queue first.
    if (DevImportJob* active = activeJob()) {
        advance(*active);
        return;
    }
    // With none at work, the first pending job in creation order starts. advance() sets it to
    // checking_link, so the next step() finds it as the active one.
    for (DevImportJob& job : m_jobs) {
        if (!job.scripted && job.status == QLatin1String("pending")) {
            advance(job);
            return;
        }
    }
}

// Moves the job on by one stage per call: pending, checking_link, downloading, importing,
// finished. Waiting for the download repeats a stage without blocking, and importing takes up to
// four calls. Branches that call fail() return at once, as fail() sets updatedAt itself.
void ImportStore::advance(DevImportJob& job) {
    const QString now = timeText(QDateTime::currentDateTime());
    if (job.status == QLatin1String("pending")) {
        job.status = QStringLiteral("checking_link");
        job.startedAt = now;
    } else if (job.status == QLatin1String("checking_link")) {
        const QUrl url(job.sourceUrl, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            fail(job, QStringLiteral("link"),
                 QStringLiteral("O link informado nao e um endereco http."));
            return;
        }
        if (!loopbackHost(url.host())) {
            fail(job, QStringLiteral("link"),
                 QStringLiteral("O servidor de desenvolvimento so busca listas em 127.0.0.1."));
            return;
        }
        job.status = QStringLiteral("downloading");
        startFetch(job);
    } else if (job.status == QLatin1String("downloading")) {
        const auto fetch = m_fetches.value(job.id);
        if (!fetch || !fetch->done) {
            return;  // still on its way: the job stays where it is
        }
        // The local shared pointer keeps the body alive until it has been parsed.
        m_fetches.remove(job.id);
        if (!fetch->error.isEmpty()) {
            fail(job, QStringLiteral("network"), fetch->error);
            return;
        }
        const auto entries = parseM3u(fetch->body, &job.totalLines);
        if (!entries || entries->isEmpty()) {
            fail(job, QStringLiteral("format"),
                 QStringLiteral("O link nao devolveu uma lista M3U com itens."));
            return;
        }
        m_entries.insert(job.id, *entries);
        job.estimatedItems = entries->size();
        job.status = QStringLiteral("importing");
    } else if (job.status == QLatin1String("importing")) {
        importChunk(job);
        // finish() has already set updatedAt to the finish time; now was read earlier and could
        // put it back.
        if (job.status == QLatin1String("finished")) {
            return;
        }
    } else {
        // An unknown stage: treat it as a stuck job.
        fail(job, QStringLiteral("internal"), QStringLiteral("Estado de importacao desconhecido."));
        return;
    }
    job.updatedAt = now;
}

void ImportStore::startFetch(DevImportJob& job) {
    auto fetch = std::make_shared<Fetch>();
    QNetworkRequest request{QUrl(job.sourceUrl)};
    // Counts time without any data, so a slow list that keeps arriving is not cut off. A timeout
    // ends in finished() like other failures.
    request.setTransferTimeout(kFetchTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    fetch->reply = m_network.get(request);
    m_fetches.insert(job.id, fetch);
    // The handler keeps the id and not the job, whose place in memory may change before the
    // download ends.
    const qint64 id = job.id;
    QNetworkReply* reply = fetch->reply;
    connect(reply, &QNetworkReply::readyRead, this, [fetch, reply] {
        fetch->body += reply->readAll();
        if (fetch->body.size() > kMaxListBytes) {
            // Set before abort(), which emits finished() at once: finishFetch() keeps an error
            // already there, so the job reports the size and not a broken connection.
            fetch->error = QStringLiteral("A lista passa do tamanho aceito.");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, id] { finishFetch(id); });
}

void ImportStore::finishFetch(qint64 jobId) {
    const auto fetch = m_fetches.value(jobId);
    if (!fetch || !fetch->reply) {
        return;
    }
    QNetworkReply* reply = fetch->reply;
    fetch->body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (fetch->error.isEmpty()) {
        // The order matters. Qt also reports an error for 4xx and 5xx answers, so the status is
        // looked at before the general case. With no HTTP answer at all the status is 0 and falls
        // through to the last branch.
        if (reply->error() == QNetworkReply::AuthenticationRequiredError || status == 401 ||
            status == 403) {
            fetch->error = QStringLiteral("O servidor da lista recusou o usuario ou a senha.");
        } else if (status >= 300) {
            fetch->error = QStringLiteral("O servidor da lista respondeu HTTP %1.").arg(status);
        } else if (reply->error() != QNetworkReply::NoError) {
            fetch->error = QStringLiteral("Nao foi possivel baixar a lista.");
        }
    }
    // advance() picks the result up at a later step. The reply is released with deleteLater()
    // because this runs inside its own signal.
    fetch->done = true;
    reply->deleteLater();
}

// The counts and the link stay, so the job shows how far it got and can be recovered. finishedAt
// is not set.
void ImportStore::fail(DevImportJob& job, const QString& kind, const QString& message) {
    job.status = QStringLiteral("failed");
    job.failureKind = kind;
    job.errorMessage = message;
    job.progressMessage.clear();
    job.updatedAt = timeText(QDateTime::currentDateTime());
    m_entries.remove(job.id);
}

// Reads about a quarter of the list per call, rounded up: 10 entries give chunks of 3, and
// readCount goes 3, 6, 9, 10. readCount is both the progress shown and the place where the next
// call goes on.
void ImportStore::importChunk(DevImportJob& job) {
    const QList<M3uEntry> entries = m_entries.value(job.id);
    const qsizetype chunk = qMax<qsizetype>(1, (entries.size() + 3) / 4);
    const qsizetype end = qMin(entries.size(), static_cast<qsizetype>(job.readCount) + chunk);
    QSet<QString>& known = m_known[job.accountId];
    QSet<QString> seenTitles[3];
    // Starts from 0 because the title sets are rebuilt on each call. The totals taken from them
    // are distinct titles, so entries of one kind that share a title count once.
    for (qsizetype i = 0; i < end; ++i) {
        const M3uEntry& e = entries.at(i);
        const int kind = e.kind == QLatin1String("movie")    ? 0
                         : e.kind == QLatin1String("series") ? 1
                                                             : 2;
        seenTitles[kind].insert(e.title);
        // Only entries of this chunk, since those before readCount were counted in an earlier
        // call. Unlike the totals, this counts entries, by key.
        if (i >= job.readCount && !known.contains(e.key)) {
            (kind == 0 ? job.newMovieCount : kind == 1 ? job.newSeriesCount : job.newLiveCount)++;
        }
    }
    job.readCount = end;
    job.importedCount = end;
    job.movieCount = seenTitles[0].size();
    job.seriesCount = seenTitles[1].size();
    job.liveCount = seenTitles[2].size();
    job.progressMessage = QStringLiteral("Importando %1 de %2 itens.").arg(end).arg(entries.size());
    if (end >= entries.size()) {
        finish(job);
    }
}

// The account's known keys grow here, once the last chunk has been compared, so the new counts are
// measured against earlier imports alone. take() also drops the parsed list from m_entries.
void ImportStore::finish(DevImportJob& job) {
    const QList<M3uEntry> entries = m_entries.take(job.id);
    QSet<QString>& known = m_known[job.accountId];
    for (const M3uEntry& e : entries) {
        known.insert(e.key);
    }
    job.status = QStringLiteral("finished");
    job.progressMessage.clear();
    job.finishedAt = timeText(QDateTime::currentDateTime());
    job.updatedAt = job.finishedAt;
    // An onboarding job that finishes makes the account ready; a failed one leaves the account's
    // status alone.
    if (job.isOnboarding() && m_gateway) {
        if (DevAccount* account = m_gateway->state<AuthStore>().account(job.accountId)) {
            account->catalogSetupStatus = QStringLiteral("ready");
        }
    }
}

// queue_position is a number only for a pending job and null otherwise. It counts the pending jobs
// created before it, for all accounts, plus one if a job is at work: with one importing and two
// pending, they get 1 and 2; with none at work, the first gets 0.
Json ImportStore::jobJson(const DevImportJob& job) const {
    qint64 queue = 0;
    bool queued = false;
    for (const DevImportJob& other : m_jobs) {
        if (other.id == job.id) {
            queued = job.status == QLatin1String("pending");
            break;
        }
        if (other.status == QLatin1String("pending")) {
            ++queue;
        }
    }
    // A pending job also waits behind the one at work.
    if (queued) {
        for (const DevImportJob& other : m_jobs) {
            if (other.running() && other.status != QLatin1String("pending")) {
                ++queue;
                break;
            }
        }
    }
    Json out = Json::object();
    out["id"] = job.id;
    out["account_id"] = job.accountId;
    out["job_type"] = "m3u_url";
    out["origin_context"] = job.originContext.toStdString();
    out["status"] = job.status.toStdString();
    out["file_path"] = nullptr;
    out["source_url"] = textOrNull(job.sourceUrl);
    out["limit_rows"] = 0;
    out["read_count"] = job.readCount;
    out["imported_count"] = job.importedCount;
    out["movie_count"] = job.movieCount;
    out["series_count"] = job.seriesCount;
    out["live_count"] = job.liveCount;
    out["new_movie_count"] = job.newMovieCount;
    out["new_series_count"] = job.newSeriesCount;
    out["new_live_count"] = job.newLiveCount;
    out["total_lines"] = job.totalLines;
    out["estimated_items"] = job.estimatedItems;
    out["queue_position"] = queued ? Json(queue) : Json(nullptr);
    out["progress_message"] = textOrNull(job.progressMessage);
    out["error_message"] = textOrNull(job.errorMessage);
    out["started_at"] = textOrNull(job.startedAt);
    out["finished_at"] = textOrNull(job.finishedAt);
    out["created_at"] = textOrNull(job.createdAt);
    out["updated_at"] = textOrNull(job.updatedAt);
    const bool failed = job.status == QLatin1String("failed");
    // Without a link there is nothing to download again, so a failed job needs one to be offered
    // for recovery.
    const bool recoverable = failed && !job.sourceUrl.isEmpty();
    out["can_retry"] = recoverable;
    out["recoverable"] = recoverable;
    out["onboarding_recoverable"] = recoverable && job.isOnboarding();
    out["failure_kind"] = textOrNull(job.failureKind);
    return out;
}

Json ImportStore::manualReimportJson(qint64 accountId) const {
    const auto next = nextManualAllowedAt(accountId);
    Json out = Json::object();
    out["allowed"] = !next.has_value();
    out["interval_days"] = kManualIntervalDays;
    out["next_allowed_at"] = next ? Json(timeText(*next).toStdString()) : Json(nullptr);
    // The clock is read again here and may have passed next meanwhile, so the value is held at 0
    // or more. With 5 full days left it is 432000.
    out["remaining_seconds"] =
        next ? std::max<qint64>(0, QDateTime::currentDateTime().secsTo(*next)) : 0;
    return out;
}

}  // namespace devgw
