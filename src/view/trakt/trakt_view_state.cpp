/*
 * Holds the state of the Trakt page and runs its gateway calls as coroutines: linking by device
 * code, importing watched history, and sending or ignoring reconciliation entries. The slots start
 * a coroutine and drop its task; the coroutine stores the answer in members and emits changed().
 * Busy flags and ids keep an action from running twice. After a wait, the guard and m_disposed are
 * tested before members are touched. m_listChanges links import and sending to the list: it counts
 * changes that may have made the loaded page out of date.
 */
#include "view/trakt/trakt_view_state.h"

#include <QCoroTimer>
#include <algorithm>
#include <limits>

#include "controller/attempt.h"
#include "controller/error_text.h"
#include "utils/guarded.h"
#include "view/trakt/trakt_view_texts.h"

namespace corvane {

namespace {

const QString kCodeCreated =
    QStringLiteral("Codigo gerado. Autorize no Trakt e volte para verificar.");
const QString kCodeExpired =
    QStringLiteral("O codigo expirou. Gere um novo codigo para vincular o Trakt.");
const QString kLinked = QStringLiteral("Trakt conectado com sucesso.");
const QString kUnlinked = QStringLiteral("Trakt desconectado deste perfil.");
const QString kNotLinked = QStringLiteral(
    "O Trakt ainda nao confirmou a vinculacao. Autorize no Trakt e tente novamente.");
const QString kStillLinked =
    QStringLiteral("O Trakt continua vinculado a este perfil. Tente desconectar novamente.");
const QString kImportCreated =
    QStringLiteral("Importacao criada. Processando historico do Trakt...");
const QString kImportContinues = QStringLiteral(
    "A importacao continua em andamento. Toque em importar novamente para continuar.");
const QString kItemSent = QStringLiteral("Registro enviado ao Trakt.");
const QString kItemIgnored = QStringLiteral("Item removido da lista de envio ao Trakt.");
const QString kAddressRefused = QStringLiteral(
    "O endereco do Trakt recebido do servidor nao e um endereco https seguro e nao foi aberto.");

// A span of the gateway's seconds in the poll's unit, held within what a qint64 counts.
qint64 spanMs(qint64 seconds, std::chrono::milliseconds unit) {
    // Zero and negative spans become 0; 5 seconds with a unit of 1000 ms give 5000.
    qint64 out = 0;
    if (seconds <= 0) {
        return 0;
    }
    if (__builtin_mul_overflow(seconds, static_cast<qint64>(unit.count()), &out)) {
        // Half of the maximum, not the maximum itself: startAuthPolling adds the clock's reading
        // to this value, and that sum must not overflow.
        return std::numeric_limits<qint64>::max() / 2;
    }
    return out;
}

}  // namespace

TraktViewState::TraktViewState(QObject* parent) : TraktViewState(TraktTimings{}, parent) {}

TraktViewState::TraktViewState(TraktTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings), m_service(timings.processNextLimit) {
    // Expiry times are stored as readings of this clock, so it has to run before the first code
    // arrives.
    m_clock.start();
    // The timer repeats until it is stopped. A tick checks the code silently, so a failed check
    // leaves the feedback alone and the next tick tries again.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        ++m_pollTicks;
        (void)complete(true);
    });
}

TraktViewState::~TraktViewState() {
    m_disposed = true;
    m_pollTimer.stop();
}

void TraktViewState::setSession(const QVariant& session) {
    // A value of another type is ignored, and the session set before stays.
    if (session.canConvert<AuthSessionModel>()) {
        setSession(session.value<AuthSessionModel>());
    }
}

// Stores and announces the session but loads nothing. changed() goes out as well, because the
// profile name and the header text are derived from the session.
void TraktViewState::setSession(const AuthSessionModel& session) {
    m_session = session;
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void TraktViewState::setUsername(const QString& username) {
    // An equal name sends no signal, so a text field bound in both directions cannot set off an
    // endless round of updates.
    if (username == m_username) {
        return;
    }
    m_username = username;
    Q_EMIT usernameChanged();
}

// A reload that still has an earlier status stays "loaded", so the page does not flicker. After a
// failed load there is no status, so a retry shows "loading" instead of the old error.
QString TraktViewState::phase() const {
    if (m_statusPending && !m_status) {
        return QStringLiteral("loading");
    }
    if (m_statusError) {
        return QStringLiteral("error");
    }
    return m_status ? QStringLiteral("loaded") : QStringLiteral("loading");
}

QString TraktViewState::connectionUsername() const {
    return hasConnection() ? m_status->connection->username : QString();
}

QString TraktViewState::profileName() const {
    return m_session.selectedProfile ? m_session.selectedProfile->name
                                     : QStringLiteral("perfil atual");
}

QString TraktViewState::headerTitle() const {
    return trakt_texts::headerTitle(connected());
}

QString TraktViewState::headerText() const {
    // Stays empty without a connection, which lets the text builder tell "no connection" from a
    // connection whose username is an empty string.
    std::optional<QString> username;
    if (hasConnection()) {
        username = m_status->connection->username;
    }
    return trakt_texts::headerText(connected(), profileName(), username);
}

QString TraktViewState::importStatusLine() const {
    return trakt_texts::importStatusLine(m_importJob);
}

QString TraktViewState::exportText() const {
    return trakt_texts::exportText(m_importJob, m_reconciliationPage);
}

QString TraktViewState::rangeText() const {
    return m_reconciliationPage ? trakt_texts::rangeText(*m_reconciliationPage) : QString();
}

// False on page 1, before a page was loaded and during a load. previousPage relies on this test
// before it reads m_reconciliationPage.
bool TraktViewState::previousEnabled() const {
    return !m_reconciliationLoading && m_reconciliationPage && m_reconciliationPage->page > 1;
}

bool TraktViewState::nextEnabled() const {
    return !m_reconciliationLoading && m_reconciliationPage && m_reconciliationPage->hasNext();
}

bool TraktViewState::sendPageEnabled() const {
    // Only the page on screen is sent: not while anything may change the list, nor once it
    // may have changed since the page was loaded.
    return !m_reconciliationLoading && !traktOperationBusy() && !reconciliationStale() &&
           m_reconciliationPage && m_reconciliationPage->hasHighConfidence();
}

QVariantList TraktViewState::rows() const {
    QVariantList out;
    if (!m_reconciliationPage) {
        return out;
    }
    for (const TraktReconciliationItemModel& item : m_reconciliationPage->items) {
        const bool busy = rowBusy(item.id);
        // A match of lower confidence can be ignored but not sent: such a row, when idle, has
        // sendEnabled false and ignoreEnabled true.
        const bool high = item.candidate.highConfidence();
        out.append(QVariantMap{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("localTitle"), item.local.title},
            {QStringLiteral("localDetails"), trakt_texts::localDetails(item.local)},
            {QStringLiteral("candidateTitle"), item.candidate.title},
            {QStringLiteral("candidateDetails"), trakt_texts::candidateDetails(item.candidate)},
            {QStringLiteral("confidenceHigh"), high},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("sendEnabled"), high && !busy},
            {QStringLiteral("ignoreEnabled"), !busy},
        });
    }
    return out;
}

// Sends no signal itself, so a caller can change more state first and announce it all with one
// changed().
void TraktViewState::setFeedback(std::optional<QString> text) {
    m_feedback = std::move(text);
}

// Takes over a status that came as the answer to complete or disconnect. A load begun as
// generation 4 then finds 5 when it returns and drops its answer, so it cannot overwrite this
// newer status.
void TraktViewState::adoptStatus(const TraktStatusModel& status) {
    // An already finished load: any status call still running is no longer the one shown.
    ++m_statusGeneration;
    m_statusPending = false;
    m_status = status;
    m_statusError.reset();
}

// ---- loads ----

void TraktViewState::start() {
    if (m_started || m_disposed) {
        return;
    }
    // Set before the loads, because they run at once up to their first wait and emit changed() on
    // the way; a handler calling start() again must find it set. The three loads then run side by
    // side.
    m_started = true;
    (void)loadStatus();
    (void)loadImportStatus();
    (void)loadReconciliation(1);
}

void TraktViewState::reload() {
    // A running operation owns the feedback and the lists it will refresh, so a reload during it
    // does nothing.
    if (m_disposed || traktOperationBusy()) {
        return;
    }
    setFeedback(std::nullopt);
    (void)loadStatus();
    (void)loadImportStatus();
    (void)loadReconciliation(1);
}

QCoro::Task<void> TraktViewState::loadStatus() {
    auto alive = guard(this);
    // The latest load wins: if a second one starts while the first waits, the first sees another
    // number on return and leaves all state, including m_statusPending, to the second.
    const quint64 generation = ++m_statusGeneration;
    m_statusPending = true;
    Q_EMIT changed();
    const TraktService& service = m_service;
    const QString accessToken = token();
    const Outcome<TraktStatusModel> status = co_await attempt(service.status(accessToken));
    if (!alive || m_disposed || generation != m_statusGeneration) {
        co_return;
    }
    m_statusPending = false;
    if (!status) {
        // The old status goes too, so the page does not keep showing a link that could not be
        // confirmed.
        m_status.reset();
        m_statusError = status.errorText();
    } else {
        m_status = *status;
        m_statusError.reset();
    }
    Q_EMIT changed();
}

// ---- link ----

void TraktViewState::requestCode() {
    (void)startAuth();
}

void TraktViewState::confirm() {
    (void)complete(false);
}

QCoro::Task<void> TraktViewState::startAuth() {
    if (m_authBusy || m_disposed) {
        co_return;
    }
    // No tick may check the old code while a new one is being requested. The old code itself stays
    // in m_deviceAuth until the answer replaces it.
    stopAuthPolling();
    auto action = m_actions.run(
        &TraktViewState::m_authBusy,
        // Sent as typed: the gateway decides what an untrimmed or empty name means.
        [this] { return m_service.start(token(), m_username); },
        [this](const TraktDeviceAuthModel& auth) {
            m_deviceAuth = auth;
            setFeedback(kCodeCreated);
            startAuthPolling(auth);
        });
    co_await std::move(action);
}

void TraktViewState::startAuthPolling(const TraktDeviceAuthModel& auth) {
    stopAuthPolling();
    // The gateway's interval is held within fixed bounds: an interval of 0 would otherwise make
    // the timer fire without pause, and a huge one would hardly check at all.
    const qint64 seconds =
        std::clamp<qint64>(auth.intervalSeconds, kMinPollSeconds, kMaxPollSeconds);
    // At a clock reading of 12000 with a unit of 1000 ms, a code valid for 600 seconds expires at
    // 612000. A validity of zero or less expires as soon as the clock moves on.
    m_authExpiresAtMs = m_clock.elapsed() + spanMs(auth.expiresInSeconds, m_timings.pollUnit);
    m_pollTimer.start(std::chrono::milliseconds(spanMs(seconds, m_timings.pollUnit)));
}

// Clears the expiry and the in-flight mark along with the timer, so the next code starts from a
// fresh state. The code in m_deviceAuth is left for the caller to drop or keep.
void TraktViewState::stopAuthPolling() {
    m_pollTimer.stop();
    m_authExpiresAtMs.reset();
    m_authPollInFlight = false;
}

// Checks the code with the gateway, either for a timer tick (silent) or for the user. The user's
// check holds m_authBusy, so ticks during it return at once; a tick under way does not block the
// user's check.
QCoro::Task<void> TraktViewState::complete(bool silent) {
    if (m_authBusy || !m_deviceAuth || m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    if (silent) {
        // A slow answer can outlast the interval; later ticks are skipped until it arrives, so
        // silent checks do not pile up.
        if (m_authPollInFlight) {
            co_return;
        }
        // Expiry is noticed at a tick, not at the exact moment, so the code can stay on screen up
        // to about one interval longer.
        if (m_authExpiresAtMs && m_clock.elapsed() > *m_authExpiresAtMs) {
            stopAuthPolling();
            m_deviceAuth.reset();
            setFeedback(kCodeExpired);
            Q_EMIT changed();
            co_return;
        }
        m_authPollInFlight = true;
    } else {
        // The expiry is not looked at: the gateway's answer decides.
        m_authBusy = true;
        setFeedback(std::nullopt);
        Q_EMIT changed();
    }
    const TraktService& service = m_service;
    const QString accessToken = token();
    // A copy, because m_deviceAuth can be reset or replaced while the call waits.
    const TraktDeviceAuthModel auth = *m_deviceAuth;
    const Outcome<TraktStatusModel> status =
        co_await attempt(service.complete(accessToken, auth.authId, auth.userCode));
    if (!alive || m_disposed) {
        co_return;
    }
    if (status && status->connected) {
        // Polling stops and the code is dropped before the status is adopted, so the single
        // changed() below shows the link without a leftover code.
        stopAuthPolling();
        m_deviceAuth.reset();
        adoptStatus(*status);
        setFeedback(kLinked);
        Q_EMIT changed();
    } else if (!silent) {
        // An answer that does not say linked is no link: the code stays and is polled.
        setFeedback(status ? kNotLinked : status.errorText());
        Q_EMIT changed();
    }
    if (silent) {
        m_authPollInFlight = false;
    } else {
        m_authBusy = false;
        Q_EMIT changed();
    }
}

void TraktViewState::openVerificationUrl() {
    if (!m_deviceAuth || m_disposed) {
        return;
    }
    // Only a refused address is reported here; other outcomes leave the feedback as it was.
    if (m_urlOpener.open(m_deviceAuth->verificationUrl) == UrlOpener::Outcome::Refused) {
        setFeedback(kAddressRefused);
        Q_EMIT changed();
    }
}

void TraktViewState::disconnectProfile() {
    if (!disconnectEnabled()) {
        return;
    }
    (void)disconnect();
}

QCoro::Task<void> TraktViewState::disconnect() {
    if (m_authBusy || m_disposed) {
        co_return;
    }
    auto action = m_actions.run(
        &TraktViewState::m_authBusy, [this] { return m_service.disconnect(token()); },
        [this](const TraktStatusModel& status) {
            // The answer is adopted whichever way it went, since it is the gateway's current view.
            // Polling stops only when the link is really gone.
            adoptStatus(status);
            if (status.connected) {
                // The gateway still has the link: the page shows it, and says so.
                setFeedback(kStillLinked);
            } else {
                setFeedback(kUnlinked);
                stopAuthPolling();
            }
        });
    co_await std::move(action);
}

void TraktViewState::dispose() {
    stopAuthPolling();
    // Nothing here sets this back. Coroutines still waiting return without changing state or
    // emitting, so busy flags can stay set after it.
    m_disposed = true;
}

// ---- import ----

void TraktViewState::importWatched() {
    (void)runImport();
}

QCoro::Task<void> TraktViewState::importPause() {
    // Counted before the wait, so the number includes a pause still under way.
    ++m_importPauses;
    co_await QCoro::sleepFor(m_timings.importPause);
}

QCoro::Task<void> TraktViewState::runImport() {
    if (m_importing || m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    auto open = [&] { return bool(alive) && !m_disposed; };
    // Stays set through all steps, including the final list load and, after a failure, the reading
    // of the job's state. A second tap during that time is dropped.
    m_importing = true;
    setFeedback(std::nullopt);
    Q_EMIT changed();
    const Outcome<void> imported = co_await attempt(importSteps());
    if (!open()) {
        co_return;
    }
    if (!imported) {
        setFeedback(imported.errorText());
        Q_EMIT changed();
        // The steps may have failed halfway, so the job is read again to show how far the gateway
        // got.
        co_await loadImportStatus();
        if (!open()) {
            co_return;
        }
    }
    m_importing = false;
    Q_EMIT changed();
}

// Started, then processed one call at a time while it runs, and the list loaded again.
QCoro::Task<void> TraktViewState::importSteps() {
    auto alive = guard(this);
    auto open = [&] { return bool(alive) && !m_disposed; };
    const TraktService& service = m_service;
    const QString accessToken = token();
    // Awaited without attempt: a failure here or in the loop leaves this coroutine as an
    // exception, and runImport turns it into feedback.
    const TraktImportStartModel started = co_await service.importWatchedStart(accessToken);
    if (!open()) {
        co_return;
    }
    m_importJob = started.job;
    // The list is worked out from the imported history.
    ++m_listChanges;
    setFeedback(kImportCreated);
    Q_EMIT changed();
    TraktImportJobModel current = started.job;
    int calls = 0;
    // The limit on calls keeps one tap from running without end when the job never leaves the
    // running state.
    while (open() && current.running() && calls < kMaxProcessCalls) {
        ++calls;
        const TraktImportProcessModel step = co_await service.importWatchedProcessNext(accessToken);
        if (!open()) {
            co_return;
        }
        // A step without a job keeps the last known one, so the progress line does not go blank.
        if (step.job) {
            current = *step.job;
        }
        m_importJob = current;
        setFeedback(trakt_texts::importProgressFeedback(current));
        Q_EMIT changed();
        // An answer that processed nothing also ends the loop, even if the job still counts as
        // running; calling again at once would gain nothing.
        if (!step.processed || current.done() || current.failed()) {
            break;
        }
        co_await importPause();
    }
    if (!open()) {
        co_return;
    }
    // Reached with a running job after the call limit or after a step that processed nothing. The
    // user is told to tap import again to go on.
    if (current.running()) {
        setFeedback(kImportContinues);
        Q_EMIT changed();
    }
    // Comes after the last step so that the list reflects what was imported, and starts at page 1
    // because the old paging may no longer fit.
    co_await loadReconciliation(1);
}

QCoro::Task<void> TraktViewState::loadImportStatus() {
    if (m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    const TraktService& service = m_service;
    const QString accessToken = token();
    const Outcome<std::optional<TraktImportJobModel>> job =
        co_await attempt(service.importWatchedStatus(accessToken));
    // Touches no member, so it can come before the test that the object still exists.
    if (!job) {
        co_return;  // the panel keeps what it showed
    }
    if (!alive || m_disposed) {
        co_return;
    }
    m_importJob = *job;
    Q_EMIT changed();
}

// ---- reconciliation ----

void TraktViewState::openReconciliation() {
    (void)openReview();
}

void TraktViewState::previousPage() {
    if (previousEnabled()) {
        (void)loadReconciliation(m_reconciliationPage->page - 1);
    }
}

void TraktViewState::nextPage() {
    if (nextEnabled()) {
        (void)loadReconciliation(m_reconciliationPage->page + 1);
    }
}

void TraktViewState::sendItem(qint64 id) {
    (void)sendReconciliationItem(id);
}

void TraktViewState::ignoreItem(qint64 id) {
    (void)ignoreReconciliationItem(id);
}

void TraktViewState::sendPage() {
    (void)sendReconciliationPage();
}

QCoro::Task<void> TraktViewState::loadReconciliation(qint64 page) {
    // A load asked for while another runs is dropped, not queued.
    if (m_reconciliationLoading || m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    m_reconciliationLoading = true;
    Q_EMIT changed();
    // Read before the call, not after it. If the count is 3 now and an entry is sent while the
    // list is on its way, the count becomes 4 but the page is marked 3, which shows that it may
    // predate the change.
    const quint64 changesSeen = m_listChanges;
    const TraktService& service = m_service;
    const QString accessToken = token();
    // On a failure the page loaded before stays.
    const Outcome<TraktReconciliationPageModel> loaded =
        co_await attempt(service.reconciliationList(accessToken, page));
    if (!alive || m_disposed) {
        co_return;
    }
    if (loaded) {
        m_reconciliationPage = *loaded;
        m_pageLoadedAtChange = changesSeen;
    }
    m_reconciliationLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> TraktViewState::openReview() {
    if (m_disposed) {
        co_return;
    }
    // Opened before the load, so the panel appears at once and can show that it is loading.
    m_reconciliationOpen = true;
    Q_EMIT changed();
    co_await loadReconciliation(1);
}

QCoro::Task<void> TraktViewState::sendReconciliationItem(qint64 id) {
    return itemAction(id, ItemAction::Send);
}

QCoro::Task<void> TraktViewState::ignoreReconciliationItem(qint64 id) {
    return itemAction(id, ItemAction::Ignore);
}

QCoro::Task<void> TraktViewState::itemAction(qint64 id, ItemAction action) {
    // The lock is per entry: different rows can run at the same time, but a second tap on the same
    // row is dropped.
    if (m_busyItemIds.contains(id) || m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    auto open = [&] { return bool(alive) && !m_disposed; };
    setFeedback(std::nullopt);
    m_busyItemIds.insert(id);
    Q_EMIT changed();
    // The id stays busy until the steps, including the reload of the page, are over; it is
    // released after a failure too, so the row can be tried again.
    const Outcome<void> done = co_await attempt(itemSteps(id, action));
    if (!open()) {
        co_return;
    }
    if (!done) {
        setFeedback(done.errorText());
    }
    m_busyItemIds.remove(id);
    Q_EMIT changed();
}

// The entry sent or ignored, and the page shown loaded again.
QCoro::Task<void> TraktViewState::itemSteps(qint64 id, ItemAction action) {
    auto alive = guard(this);
    const TraktService& service = m_service;
    const QString accessToken = token();
    if (action == ItemAction::Send) {
        co_await service.reconciliationSend(accessToken, id);
    } else {
        co_await service.reconciliationIgnore(accessToken, id);
    }
    if (!alive || m_disposed) {
        co_return;
    }
    // Counted only after the gateway accepted the call, and before the reload, so that the
    // reloaded page counts as current. A failed call throws past this line.
    ++m_listChanges;
    setFeedback(action == ItemAction::Send ? kItemSent : kItemIgnored);
    Q_EMIT changed();
    // Read after the call, because the user may have turned the page meanwhile; the page now on
    // screen is the one to refresh.
    const qint64 shown = m_reconciliationPage ? m_reconciliationPage->page : 1;
    co_await loadReconciliation(shown);
}

QCoro::Task<void> TraktViewState::sendReconciliationPage() {
    // This test also makes sure that a page is loaded, which the loop below reads without
    // checking.
    if (!sendPageEnabled() || m_disposed) {
        co_return;
    }
    auto alive = guard(this);
    auto open = [&] { return bool(alive) && !m_disposed; };
    // The reliable entries shown, each sent by its id: the gateway's page of that number
    // may hold other entries by now.
    QList<qint64> ids;
    // Collected before the first wait, as the page can be replaced during the sending. An id
    // listed twice is sent once.
    for (const TraktReconciliationItemModel& item : m_reconciliationPage->items) {
        if (item.candidate.highConfidence() && !ids.contains(item.id)) {
            ids.append(item.id);
        }
    }
    const qint64 number = m_reconciliationPage->page;
    setFeedback(std::nullopt);
    // Set before the first call and held to the end, so the sending counts as one operation across
    // all its entries.
    m_sendingPage = true;
    Q_EMIT changed();
    const TraktService& service = m_service;
    const QString accessToken = token();
    int sent = 0;
    int failed = 0;
    std::exception_ptr firstFailure;
    for (const qint64 id : ids) {
        // An entry that its own row sends or ignores meanwhile is left to that row.
        if (m_busyItemIds.contains(id)) {
            continue;
        }
        m_busyItemIds.insert(id);
        Q_EMIT changed();
        // Sent one after another, each in its own attempt, so one failure does not stop the rest.
        const Outcome<void> sentOne = co_await attempt(service.reconciliationSend(accessToken, id));
        if (!open()) {
            co_return;
        }
        m_busyItemIds.remove(id);
        if (!sentOne) {
            ++failed;
            if (!firstFailure) {
                // Only the first failure is kept; it becomes the message if no entry at all was
                // sent.
                firstFailure = sentOne.failure();
            }
        } else {
            ++sent;
            ++m_listChanges;
        }
        Q_EMIT changed();
    }
    if (sent == 0 && firstFailure) {
        // Nothing went: the page is as it was, and the failure says why.
        setFeedback(errorText(firstFailure));
    } else {
        // With three entries of which one fails, this reads 2 sent and 1 failed. Skipped entries
        // appear in neither number, so if all were skipped it reads 0 and 0.
        setFeedback(
            QStringLiteral("Pagina processada: %1 enviado(s), %2 falha(s).").arg(sent).arg(failed));
        Q_EMIT changed();
        // Loads the page number noted at the start. m_sendingPage is still set here, so the next
        // page cannot be sent before the fresh list is in.
        co_await loadReconciliation(number);
        if (!open()) {
            co_return;
        }
    }
    m_sendingPage = false;
    Q_EMIT changed();
}

}  // namespace corvane
