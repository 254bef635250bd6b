// The Trakt page's link by device code, through TraktViewState against the development
// gateway: the status body states, the code request with its poll (interval clamped,
// first tick one interval in, one silent call at most, expiry), "Ja autorizei", the
// link by the poll alone, the unlink, the page closing mid-call, and the opener that
// takes only plain https addresses.
#include <QTest>

#include "fake_gateway.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "test_env.h"
#include "trakt_test_util.h"
#include "view/trakt/trakt_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Used both to override an endpoint and to count its requests. kStatus is the link status here,
// not the import status of the sibling test.
const QString kStart = QStringLiteral("trakt_start");
const QString kComplete = QStringLiteral("trakt_complete");
const QString kStatus = QStringLiteral("trakt_status");

// Builds the answer to a code request. An empty optional leaves its key out instead of sending
// null, so the cases can see what the page does without an interval or a lifetime. The interval is
// a double so that fractions such as 7.9 can be sent.
devgw::Json deviceAnswer(std::optional<double> interval, std::optional<qint64> lifetime,
                         std::optional<QString> url = std::nullopt) {
    devgw::Json dados = devgw::Json::object();
    dados["auth_id"] = 99;
    dados["user_code"] = "TESTCODE";
    if (url) {
        // toStdString() gives UTF-8, so the non-ASCII hosts of the opener rows reach the page
        // unchanged.
        dados["verification_url"] = url->toStdString();
    }
    if (lifetime) {
        dados["expires_in"] = *lifetime;
    }
    if (interval) {
        dados["interval_seconds"] = *interval;
    }
    return dados;
}

}  // namespace

// A case prepares the gateway's state and overrides, opens a page, usually shows a code, and then
// either lets the poll work or calls confirm() itself. Time is scaled: one second of the protocol
// lasts one pollUnit, so intervals and lifetimes shrink together and keep their ratio.
class TestTraktLink : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<TraktViewState> m_state;
    // Addresses the page asked to open. They are recorded here in place of starting a browser.
    QList<QUrl> m_opened;

    // A started page; waits for its status.
    TraktViewState* openPage(TraktTimings timings = fastTraktTimings(), bool withProfile = true) {
        m_state = std::make_unique<TraktViewState>(timings);
        m_state->setUrlOpener(UrlOpener([this](const QUrl& url) { m_opened.append(url); }));
        m_state->setSession(traktSession(*m_gateway, withProfile));
        m_state->start();
        // An "error" phase ends the wait too, which statusFailureAndRetry relies on. Only the link
        // status is awaited, so the import status and list loads may still be running on return.
        if (!waitUntil([&] { return m_state->phase() != QLatin1String("loading"); })) {
            return nullptr;
        }
        return m_state.get();
    }

    // Answers released before this reach their callers first: one more call, written
    // after them, has come back.
    void settle() {
        const QString token = m_gateway->demoToken();
        (void)runTask(TraktService().status(token));
        QCoreApplication::processEvents();
    }

    // Asks for a code and waits until it is shown.
    bool showCode(TraktViewState& state) {
        // Waiting for authBusy() to fall as well means that the request is over, and a following
        // confirm() starts from an idle page. Gives false if no code appears in time.
        state.requestCode();
        return waitUntil([&] { return state.hasDeviceCode() && !state.authBusy(); });
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bodyStates_data();
    void bodyStates();
    void statusFailureAndRetry();
    void headerCard_data();
    void headerCard();
    void codeRequestSendsTheNameAsTyped();
    void codeRequestFailure();
    void pollInterval_data();
    void pollInterval();
    void oneSilentCallAtMost();
    void expiryAfterTheLifetime();
    void expiryAtTheFirstTickWithoutLifetime();
    void linkedByThePollAlone();
    void failedConfirmationKeepsTheCodeAndThePoll();
    void confirmationIsNotHeldBackBySilentCall();
    void closeMidConfirmationChangesNothing();
    void lateCodeAfterCloseStartsNoPoll();
    void disconnect();
    void answersThatDoNotSayLinked_data();
    void answersThatDoNotSayLinked();
    void opener_data();
    void opener();
};

void TestTraktLink::initTestCase() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

// Leaves the profile unlinked, with the gateway configured. A case that wants a link calls
// linkTrakt() before openPage(), so that the first status load already reports it.
void TestTraktLink::init() {
    m_gateway->clearOverrides();
    m_gateway->clearLog();
    resetTrakt(*m_gateway);
    m_opened.clear();
}

// Destroys the page before releasing what is still held, as some cases end with a call on hold and
// its answer must not wake a page that is finished.
void TestTraktLink::cleanup() {
    m_state.reset();
    m_gateway->releaseHeld();
}

void TestTraktLink::bodyStates_data() {
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("connected");
    // The profile is linked on the gateway here and still shows as not connected: an unconfigured
    // gateway outweighs the stored link.
    QTest::newRow("not configured") << false << true << "loaded" << false;
    QTest::newRow("not linked") << true << false << "loaded" << false;
    QTest::newRow("linked") << true << true << "loaded" << true;
}

void TestTraktLink::bodyStates() {
    QFETCH(bool, configured);
    QFETCH(bool, linked);
    // Has to come after init(), which sets the flag to true, and before openPage(), which loads
    // the status.
    m_gateway->gateway().state<devgw::TraktStore>().configured = configured;
    if (linked) {
        linkTrakt(*m_gateway);
    }
    TraktViewState* state = openPage();
    QVERIFY(state);
    // QTEST compares with the data column of that name, so these columns need no QFETCH.
    QTEST(state->phase(), "phase");
    QCOMPARE(state->configured(), configured);
    QTEST(state->connected(), "connected");
    // The three loads of the start, whatever the link state.
    QTRY_COMPARE(m_gateway->count(QStringLiteral("trakt_import_watched_status")), 1);
    QTRY_COMPARE(m_gateway->count(QStringLiteral("trakt_reconciliation_list")), 1);
    // A plain comparison is enough, since openPage() has already waited for this answer; the other
    // two loads need QTRY.
    QCOMPARE(m_gateway->count(kStatus), 1);
}

void TestTraktLink::statusFailureAndRetry() {
    // Applies to one request only, so the reload further down gets a different answer.
    m_gateway->setOverrideOnce(kStatus, Override::error(QStringLiteral("Servico do Trakt fora.")));
    TraktViewState* state = openPage();
    QVERIFY(state);
    QCOMPARE(state->phase(), QStringLiteral("error"));
    QCOMPARE(state->statusError(), QStringLiteral("Servico do Trakt fora."));
    // The retry loads again; while it runs with no status held, the body is loading.
    m_gateway->setOverrideOnce(kStatus, Override::heldBack());
    state->reload();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QCOMPARE(state->phase(), QStringLiteral("loading"));
    // The held request is now answered from the gateway's own state, which brings the page to
    // "loaded".
    m_gateway->releaseHeld();
    QTRY_COMPARE(state->phase(), QStringLiteral("loaded"));
    // A later load keeps the last status on screen until its answer.
    m_gateway->setOverrideOnce(kStatus, Override::heldBack());
    state->reload();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QCOMPARE(state->phase(), QStringLiteral("loaded"));
    // The case ends with this load still on hold; cleanup() releases it once the page is gone.
    QVERIFY(state->status().has_value());
}

void TestTraktLink::headerCard_data() {
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // With no profile selected, the text uses "perfil atual" where the name would stand.
    QTest::newRow("no profile") << false << false << ""
                                << "Vincular perfil"
                                << "A conexao sera aplicada somente ao perfil perfil atual.";
    QTest::newRow("profile") << true << false << ""
                             << "Vincular perfil"
                             << "A conexao sera aplicada somente ao perfil Ana.";
    QTest::newRow("linked") << true << true << ""
                            << "Perfil conectado"
                            << "Ana esta vinculado a @ana";
    // Says connected but brings no "connection" object, so there is no account name and the text
    // ends before "a @...".
    QTest::newRow("linked without connection")
        << true << false << R"({"configured":true,"connected":true})"
        << "Perfil conectado"
        << "Ana esta vinculado";
}

void TestTraktLink::headerCard() {
    QFETCH(bool, withProfile);
    QFETCH(bool, linked);
    QFETCH(QString, override);
    if (linked) {
        linkTrakt(*m_gateway);
    }
    if (!override.isEmpty()) {
        // Set before openPage(), because the header is built from the first status load. Rows with
        // an empty override use the gateway's own answer.
        m_gateway->setOverride(kStatus,
                               Override::success(devgw::Json::parse(override.toStdString())));
    }
    TraktViewState* state = openPage(fastTraktTimings(), withProfile);
    QVERIFY(state);
    QTEST(state->headerTitle(), "title");
    QTEST(state->headerText(), "text");
    if (!override.isEmpty()) {
        // The linked panel shows without the account's name.
        QVERIFY(state->connected());
        QVERIFY(!state->hasConnection());
        QCOMPARE(state->connectionUsername(), QString());
    }
}

void TestTraktLink::codeRequestSendsTheNameAsTyped() {
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->setUsername(QStringLiteral("  ana "));
    QVERIFY(state->usernameEditable());
    QVERIFY(showCode(*state));
    // The surrounding spaces are sent as typed; the page does not trim them.
    QCOMPARE(m_gateway->requests(kStart).at(0).json["username"], devgw::Json("  ana "));
    QCOMPARE(state->feedback(),
             QStringLiteral("Codigo gerado. Autorize no Trakt e volte para verificar."));
    QCOMPARE(state->userCode().size(), qsizetype(8));
    QVERIFY(state->verificationUrl().startsWith(QLatin1String("https://")));
    QVERIFY(state->polling());
    // While a code is shown the field is off.
    QVERIFY(!state->usernameEditable());
}

void TestTraktLink::codeRequestFailure() {
    m_gateway->gateway().state<devgw::TraktStore>().configured = true;
    m_gateway->setOverride(kStart, Override::error(QStringLiteral("Limite de codigos atingido.")));
    TraktViewState* state = openPage();
    QVERIFY(state);
    state->requestCode();
    // Checked before any event has run: the page is busy, and the name field off, from the moment
    // of the call.
    QVERIFY(state->authBusy());
    QVERIFY(!state->usernameEditable());
    QTRY_VERIFY(!state->authBusy());
    QCOMPARE(state->feedback(), QStringLiteral("Limite de codigos atingido."));
    QVERIFY(!state->hasDeviceCode());
    QVERIFY(!state->polling());
    // With no code shown after the failure, the name can be edited again for another try.
    QVERIFY(state->usernameEditable());
}

// The interval is cut to whole seconds and kept within 3 to 30, and 5 stands in for an absent one.
// So 7.9 gives 7, 90 gives 30, and both 1 and -4 give 3. An invalid QVariant marks the absent
// interval.
void TestTraktLink::pollInterval_data() {
    QTest::addColumn<QVariant>("interval");
    QTest::addColumn<int>("units");
    QTest::newRow("1 s") << QVariant(1.0) << 3;
    QTest::newRow("90 s") << QVariant(90.0) << 30;
    QTest::newRow("absent") << QVariant() << 5;
    QTest::newRow("7.9 s") << QVariant(7.9) << 7;
    QTest::newRow("negative") << QVariant(-4.0) << 3;
}

void TestTraktLink::pollInterval() {
    QFETCH(QVariant, interval);
    QFETCH(int, units);
    const auto unit = 10ms;
    std::optional<double> seconds;
    if (interval.isValid()) {
        seconds = interval.toDouble();
    }
    // The lifetime of 600 units is 6 s here, far beyond the longest interval of 30 units, or 300
    // ms, so the code cannot expire before its first tick.
    m_gateway->setOverride(kStart, Override::success(deviceAnswer(seconds, 600)));
    TraktViewState* state = openPage(fastTraktTimings(unit));
    QVERIFY(state);
    // Started before the request: the code is shown later than this, never earlier.
    QElapsedTimer shown;
    shown.start();
    QVERIFY(showCode(*state));
    QCOMPARE(state->pollInterval(), units * unit);
    // The first tick comes one interval after the start, and it confirms silently.
    QTRY_VERIFY(state->pollTicks() >= 1);
    // A first tick sent at once would fail this check. The 2 ms are slack for timers that count in
    // whole milliseconds.
    QVERIFY(shown.elapsed() >= (units * unit).count() - 2);
    QTRY_VERIFY(m_gateway->count(kComplete) >= 1);
    // The silent call has no authorised code to confirm, and the line from the code request must
    // still stand.
    QVERIFY(state->feedback().startsWith(QLatin1String("Codigo gerado")));
}

// At 5 ms a unit and an interval of 5, ticks come every 25 ms.
void TestTraktLink::oneSilentCallAtMost() {
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    m_gateway->setOverride(kComplete, Override::heldBack());
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    // Read after the hold took effect instead of assumed to be 1, because earlier ticks may
    // already have been sent and answered.
    const int sent = m_gateway->count(kComplete);
    const int ticks = state->pollTicks();
    QVERIFY(state->authPollInFlight());
    // Ticks go on while the call is out; none sends a second one.
    QTRY_VERIFY(state->pollTicks() >= ticks + 4);
    QCOMPARE(m_gateway->count(kComplete), sent);
    QCOMPARE(m_gateway->heldCount(), 1);
    // Cleared before the release so that the next silent call is answered and not held as well.
    m_gateway->clearOverride(kComplete);
    m_gateway->releaseHeld();
    // Its failure ("pending") is dropped; the poll goes on with the next call.
    QTRY_VERIFY(m_gateway->count(kComplete) > sent);
    QVERIFY(state->polling());
    QVERIFY(state->hasDeviceCode());
    QCOMPARE(state->feedback(),
             QStringLiteral("Codigo gerado. Autorize no Trakt e volte para verificar."));
}

void TestTraktLink::expiryAfterTheLifetime() {
    // 600 s in units of 2 ms: the code lives 1.2 s and is polled every 10 ms.
    const auto unit = 2ms;
    TraktViewState* state = openPage(fastTraktTimings(unit));
    QVERIFY(state);
    // Started before the request: the code is shown later than this, never earlier.
    QElapsedTimer shown;
    shown.start();
    QVERIFY(showCode(*state));
    QVERIFY(waitUntil([&] { return !state->hasDeviceCode(); }));
    // Only the lower bound is checked: 600 units of 2 ms are 1200 ms, and a slow machine may take
    // longer.
    QVERIFY(shown.elapsed() >= 600 * unit.count());
    QCOMPARE(state->feedback(),
             QStringLiteral("O codigo expirou. Gere um novo codigo para vincular o Trakt."));
    QVERIFY(!state->polling());
    QVERIFY(state->usernameEditable());
    // A new code is shown and polled with its own interval and lifetime.
    m_gateway->setOverride(kStart, Override::success(deviceAnswer(7, 600)));
    QVERIFY(showCode(*state));
    QVERIFY(state->polling());
    QCOMPARE(state->pollInterval(), 7 * unit);
    QCOMPARE(state->userCode(), QStringLiteral("TESTCODE"));
}

// Without a lifetime the code is taken as expired at the first tick. The expiry check comes before
// the call, so the tick is counted but no confirmation is sent.
void TestTraktLink::expiryAtTheFirstTickWithoutLifetime() {
    m_gateway->setOverride(kStart, Override::success(deviceAnswer(std::nullopt, std::nullopt)));
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    QTRY_VERIFY(!state->hasDeviceCode());
    QCOMPARE(state->pollTicks(), 1);
    QCOMPARE(m_gateway->count(kComplete), 0);
    QVERIFY(state->feedback().startsWith(QLatin1String("O codigo expirou")));
}

void TestTraktLink::linkedByThePollAlone() {
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    state->setUsername(QStringLiteral("ana_trakt"));
    QVERIFY(showCode(*state));
    // Lets at least one silent call go out before the authorisation, to show that a pending answer
    // does not link the page.
    QTRY_VERIFY(m_gateway->count(kComplete) >= 1);
    QVERIFY(!state->connected());
    // An unknown code is refused by the loopback page.
    QCOMPARE(openAuthorizePage(*m_gateway, QStringLiteral("ZZZZZZZZ")), 404);
    QCOMPARE(openAuthorizePage(*m_gateway, state->userCode()), 200);
    QTRY_VERIFY(state->connected());
    QCOMPARE(state->phase(), QStringLiteral("loaded"));
    QCOMPARE(state->feedback(), QStringLiteral("Trakt conectado com sucesso."));
    // The name typed before the code request comes back as the linked account.
    QCOMPARE(state->connectionUsername(), QStringLiteral("ana_trakt"));
    QVERIFY(!state->hasDeviceCode());
    QVERIFY(!state->polling());
    // No status reload was needed for it.
    QCOMPARE(m_gateway->count(kStatus), 1);
}

void TestTraktLink::failedConfirmationKeepsTheCodeAndThePoll() {
    // With 50 ms a unit the first tick is 250 ms away, which leaves the one-time hold below to
    // confirm() and not to a silent call.
    TraktViewState* state = openPage(fastTraktTimings(50ms));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    const QString code = state->userCode();
    m_gateway->setOverrideOnce(kComplete, Override::heldBack());
    state->confirm();
    QVERIFY(state->authBusy());
    // confirm() clears the old line at once, so a later message belongs to this attempt.
    QVERIFY(!state->hasFeedback());
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    // The code is not authorised yet, so the gateway answers the released call with a failure.
    // Unlike a failed silent call, this one shows its text.
    m_gateway->releaseHeld();
    QTRY_VERIFY(!state->authBusy());
    QCOMPARE(state->feedback(), QStringLiteral("Autorizacao pendente."));
    QCOMPARE(state->userCode(), code);
    QVERIFY(state->polling());
    // "Ja autorizei" after the authorisation links at once.
    QCOMPARE(openAuthorizePage(*m_gateway, code), 200);
    state->confirm();
    QTRY_VERIFY(state->connected());
    QCOMPARE(state->feedback(), QStringLiteral("Trakt conectado com sucesso."));
}

// The limit of one call at a time applies to the poll alone: confirm() sends its own even while a
// silent call is out.
void TestTraktLink::confirmationIsNotHeldBackBySilentCall() {
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    m_gateway->setOverride(kComplete, Override::heldBack());
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    QVERIFY(state->authPollInFlight());
    const int sent = m_gateway->count(kComplete);
    state->confirm();
    // Two calls are now held, the silent one and the one from confirm().
    QTRY_COMPARE(m_gateway->heldCount(), 2);
    QCOMPARE(m_gateway->count(kComplete), sent + 1);
    // While "Ja autorizei" runs, ticks send nothing.
    const int ticks = state->pollTicks();
    QTRY_VERIFY(state->pollTicks() >= ticks + 3);
    QCOMPARE(m_gateway->count(kComplete), sent + 1);
    // Authorised while both calls are held, so that they find the code accepted when they are
    // released.
    QCOMPARE(openAuthorizePage(*m_gateway, state->userCode()), 200);
    m_gateway->clearOverride(kComplete);
    m_gateway->releaseHeld();
    QTRY_VERIFY(state->connected());
    // Either answer may link the page, so connected() can turn true while confirm() is still
    // waiting for its own.
    QTRY_VERIFY(!state->authBusy());
}

void TestTraktLink::closeMidConfirmationChangesNothing() {
    TraktViewState* state = openPage(fastTraktTimings(50ms));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    // Authorised beforehand so that the held confirmation will succeed. A failing one would leave
    // the page unlinked anyway and prove nothing.
    QCOMPARE(openAuthorizePage(*m_gateway, state->userCode()), 200);
    m_gateway->setOverride(kComplete, Override::heldBack());
    state->confirm();
    // At least one, since a tick may have got a silent call held before this one.
    QTRY_VERIFY(m_gateway->heldCount() >= 1);
    state->dispose();
    const int sent = m_gateway->count(kComplete);
    QVERIFY(!state->polling());
    // Created after dispose(), so a signal sent by the closing itself is not counted.
    QSignalSpy changes(state, &TraktViewState::changed);
    m_gateway->clearOverride(kComplete);
    m_gateway->releaseHeld();
    // The gateway linked the profile; the closed page shows none of it.
    settle();
    // Shows that the gateway really made the link, so the unchanged page below is due to its being
    // closed.
    QVERIFY(traktProfile(*m_gateway).connected);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!state->connected());
    // dispose() stops the poll but leaves the shown state as it was, code included.
    QVERIFY(state->hasDeviceCode());
    QVERIFY(!state->polling());
    QCOMPARE(m_gateway->count(kComplete), sent);
}

void TestTraktLink::lateCodeAfterCloseStartsNoPoll() {
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    m_gateway->setOverride(kStart, Override::heldBack());
    state->requestCode();
    QTRY_COMPARE(m_gateway->heldCount(), 1);
    state->dispose();
    // The answer with the code arrives after the close; neither the code nor a poll may come of
    // it.
    m_gateway->releaseHeld();
    settle();
    const int before = m_gateway->count(kComplete);
    // A second round trip gives a wrongly started poll time to show up in the log.
    settle();
    QVERIFY(!state->hasDeviceCode());
    QVERIFY(!state->polling());
    QCOMPARE(state->pollTicks(), 0);
    QCOMPARE(m_gateway->count(kComplete), before);
}

void TestTraktLink::disconnect() {
    linkTrakt(*m_gateway);
    TraktViewState* state = openPage();
    QVERIFY(state);
    QVERIFY(state->connected());
    QVERIFY(state->disconnectEnabled());
    state->disconnectProfile();
    QVERIFY(state->authBusy());
    // Off while the unlink call is out, which keeps a second one from being started.
    QVERIFY(!state->disconnectEnabled());
    QTRY_VERIFY(!state->authBusy());
    QVERIFY(!state->connected());
    QCOMPARE(state->feedback(), QStringLiteral("Trakt desconectado deste perfil."));
    QCOMPARE(state->headerTitle(), QStringLiteral("Vincular perfil"));
    // A failure leaves its text and the state as it was.
    linkTrakt(*m_gateway);
    state->reload();
    QTRY_VERIFY(state->connected());
    m_gateway->setOverride(QStringLiteral("trakt_disconnect"),
                           Override::error(QStringLiteral("Nao deu.")));
    state->disconnectProfile();
    QTRY_VERIFY(!state->authBusy());
    QCOMPARE(state->feedback(), QStringLiteral("Nao deu."));
    // A failed unlink does not change the link shown.
    QVERIFY(state->connected());
}

// Here the calls succeed, but their answers deny what was asked: a confirmation that says not
// linked, an unlink that says still linked. The page must believe the answer and not the success
// of the call. A poll in that position keeps the waiting text.
void TestTraktLink::answersThatDoNotSayLinked_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("answerConnected");
    QTest::addColumn<QString>("feedback");
    const QString waiting =
        QStringLiteral("Codigo gerado. Autorize no Trakt e volte para verificar.");
    QTest::newRow("confirmation not linked")
        << "confirm" << false
        << "O Trakt ainda nao confirmou a vinculacao. Autorize no Trakt e tente novamente.";
    QTest::newRow("poll not linked") << "poll" << false << waiting;
    QTest::newRow("unlink still linked")
        << "disconnect" << true
        << "O Trakt continua vinculado a este perfil. Tente desconectar novamente.";
}

void TestTraktLink::answersThatDoNotSayLinked() {
    QFETCH(QString, action);
    QFETCH(bool, answerConnected);
    QFETCH(QString, feedback);
    devgw::Json answer = devgw::Json::object();
    answer["configured"] = true;
    answer["connected"] = answerConnected;
    if (answerConnected) {
        answer["connection"] = devgw::Json::object();
        answer["connection"]["username"] = "ana";
    }
    const QString endpoint =
        action == QLatin1String("disconnect") ? QStringLiteral("trakt_disconnect") : kComplete;
    m_gateway->setOverride(endpoint, Override::success(answer));
    // The two linking actions start from an unlinked profile with a code on screen; the unlink
    // starts from a linked one.
    const bool linking = action != QLatin1String("disconnect");
    if (!linking) {
        linkTrakt(*m_gateway);
    }
    TraktViewState* state = openPage(fastTraktTimings(5ms));
    QVERIFY(state);
    if (linking) {
        QVERIFY(showCode(*state));
    }
    const QString code = state->userCode();
    if (action == QLatin1String("confirm")) {
        state->confirm();
        QTRY_VERIFY(!state->authBusy());
    } else if (action == QLatin1String("poll")) {
        // Ticks answered "not linked" go on polling.
        QTRY_VERIFY(m_gateway->count(kComplete) >= 3);
        // With no silent call out, the answers so far have been handled and the feedback can be
        // judged.
        QTRY_VERIFY(!state->authPollInFlight());
    } else {
        state->disconnectProfile();
        QTRY_VERIFY(!state->authBusy());
    }
    QCOMPARE(state->feedback(), feedback);
    // No action changes the link: the linking ones stay unlinked and the unlink stays linked.
    QCOMPARE(state->connected(), !linking);
    if (linking) {
        QCOMPARE(state->userCode(), code);
        QVERIFY(state->hasDeviceCode());
        QVERIFY(state->polling());
        QCOMPARE(state->headerTitle(), QStringLiteral("Vincular perfil"));
    } else {
        QCOMPARE(state->headerTitle(), QStringLiteral("Perfil conectado"));
        QCOMPARE(state->connectionUsername(), QStringLiteral("ana"));
    }
}

// An address is opened, refused with a message, or, when empty, ignored without one, so "opened"
// and "refused" can both be false. "shown" is the encoded form on the panel, which can differ from
// the text received.
void TestTraktLink::opener_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");  // what the panel shows: the address opened
    QTest::newRow("empty") << "" << false << false << "";
    // The query keeps its encoding: "%20" is neither decoded nor encoded a second time.
    QTest::newRow("https with query") << "https://x.test/activate?code=A&b=1%202" << true << false
                                      << "https://x.test/activate?code=A&b=1%202";
    QTest::newRow("http") << "http://x.test/activate" << false << true << "http://x.test/activate";
    QTest::newRow("file") << "file:///etc/passwd" << false << true << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)" << false << true << "javascript:alert(1)";
    // A user name alone is enough for refusal, even without a password.
    QTest::newRow("user") << "https://ana@x.test/activate" << false << true
                          << "https://ana@x.test/activate";
    QTest::newRow("user and password")
        << "https://ana:pw@x.test/activate" << false << true << "https://ana:pw@x.test/activate";
    QTest::newRow("no host") << "https:///activate" << false << true << "https:///activate";
    // The panel shows the encoded form, yet the address is refused: the raw text is what gets
    // judged, and it holds a space.
    QTest::newRow("space") << "https://x.test/a b" << false << true << "https://x.test/a%20b";
    QTest::newRow("command") << "https://x.test/&calc.exe" << true << false
                             << "https://x.test/&calc.exe";
    // The host is judged by its ASCII form: a look-alike letter is refused, and the panel
    // shows the punycode the browser would have been given, not the look-alike.
    QTest::newRow("Cyrillic a in the host") << QString::fromUtf8("https://tr\u0430kt.tv/activate")
                                            << false << true << "https://xn--trkt-63d.tv/activate";
    QTest::newRow("punycode host") << "https://xn--trkt-63d.tv/activate" << false << true
                                   << "https://xn--trkt-63d.tv/activate";
    // One punycode label is enough, in any letter case and even under an otherwise accepted
    // domain.
    QTest::newRow("punycode label, capitals") << "https://XN--trkt-63d.trakt.tv/activate" << false
                                              << true << "https://xn--trkt-63d.trakt.tv/activate";
    QTest::newRow("accented subdomain")
        << QString::fromUtf8("https://ativa\u00e7\u00e3o.trakt.tv/activate") << false << true
        << "https://xn--ativao-7ta5a.trakt.tv/activate";
    // Capitals alone are no ground for refusal; the host is lowered and then shown and opened in
    // that form.
    QTest::newRow("capitals in the host: shown as opened")
        << "https://Trakt.TV/activate" << true << false << "https://trakt.tv/activate";
    QTest::newRow("plain trakt") << "https://trakt.tv/activate" << true << false
                                 << "https://trakt.tv/activate";
}

void TestTraktLink::opener() {
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    m_gateway->setOverride(kStart, Override::success(deviceAnswer(30, 600, url)));
    // An interval of 30 at 1 s a unit puts the first tick 30 s away, so no poll can change the
    // feedback compared below.
    TraktViewState* state = openPage(fastTraktTimings(1s));
    QVERIFY(state);
    QVERIFY(showCode(*state));
    QCOMPARE(state->verificationUrl(), shown);
    const QString before = state->feedback();
    state->openVerificationUrl();
    // The opener is called inside openVerificationUrl(), so no wait is needed.
    QCOMPARE(m_opened.size(), opened ? qsizetype(1) : qsizetype(0));
    if (opened) {
        // One argument, exactly the address on screen.
        QCOMPARE(m_opened[0].toString(QUrl::FullyEncoded), state->verificationUrl());
        QCOMPARE(state->feedback(), before);
    }
    if (refused) {
        // A refusal tells the user that the address was not opened and calls no opener.
        QVERIFY(state->feedback().contains(QLatin1String("nao foi aberto")));
    } else {
        QCOMPARE(state->feedback(), before);
    }
    // The check on the raw address must agree with what the page did with it, row by row.
    QCOMPARE(UrlOpener::checkedHttps(url).has_value(), opened);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTraktLink)
#include "tst_trakt_link.moc"
