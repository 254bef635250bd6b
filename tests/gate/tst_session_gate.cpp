// The session gate: restore, validation and routing over stored sessions, against the
// development gateway.
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "fake_gateway.h"
#include "gate_fixture.h"
#include "log_capture.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "service/gateway/api_service.h"
#include "test_env.h"
#include "view/prehome/session_gate_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using Gate = SessionGateViewState;

namespace {

// Runs the gate's state object without a screen and checks its route key, step and texts, together
// with the requests the gateway counted and the session left in the store. A case stores a session
// and sets the gateway's overrides first, then starts a gate and waits until it has settled. The
// timings used here cut the pauses to milliseconds and end a stuck request after 1.5 seconds. The
// gateway and the session service outlive a case, so init empties both; accounts and profiles
// added to the gateway's store are not reset there.
Gate::Timing fastTiming() {
    Gate::Timing t;
    t.frame = 1ms;
    t.settle = 5ms;
    t.auth.refreshLimit = 1500ms;
    t.auth.restoreLimit = 1500ms;
    return t;
}

// Settled: routed somewhere, or on the error card.
bool settled(const Gate& gate) {
    // A gate that has not started has an empty key and the step RestoringLocal, so it does not
    // count as settled. After retry() the step has already left Error, so a new wait is not met by
    // the old failure.
    return gate.restored() && (!gate.routeKey().isEmpty() || gate.step() == Gate::Step::Error);
}

}  // namespace

class TestSessionGate : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    // Made anew in init and dropped in cleanup, so a session file written by one case is not found
    // by the next.
    std::unique_ptr<TempUserDirs> m_dirs;

    // Reads the id from the gateway's store, so it needs m_gw: with demo account 7, "profiles-"
    // becomes "profiles-7".
    QString demoKey(const QString& prefix) {
        return prefix + QString::number(m_gw->gateway().state<devgw::AuthStore>().demoAccountId());
    }

private Q_SLOTS:
    // The bus address is set first, before any session is saved or restored, so the storage meets
    // the missing bus from its first use on.
    void initTestCase() {
        // No Secret Service here: sessions stay in memory, as on such a desktop.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-gate-test-bus");
        m_gw = std::make_unique<FakeGateway>();
        m_gw->useAsGateway();
    }

    void init() {
        // The new directories come before the calls below, so that clearing the session works on
        // this case's files.
        m_dirs = std::make_unique<TempUserDirs>();
        // Sessions held in memory are not tied to the directories and would otherwise reach the
        // next case.
        SessionStorageService::resetMemoryFallback();
        runTask(SessaoService::instance().clear());
        m_gw->clearOverrides();
        // The cases compare absolute request counts, so the log has to start empty.
        m_gw->clearLog();
    }

    void cleanup() { m_dirs.reset(); }

    // The gate is built but not started, so these are its initial values and no wait is needed.
    void startsOnTheRestoringCard() {
        Gate gate(fastTiming());
        QVERIFY(!gate.restored());
        QCOMPARE(gate.route(), Gate::Route::Validation);
        QCOMPARE(gate.routeKey(), QString());
        QCOMPARE(gate.step(), Gate::Step::RestoringLocal);
        QCOMPARE(gate.statusTitle(), QStringLiteral("Restaurando sessao"));
        QCOMPARE(gate.statusMessage(),
                 QStringLiteral("Preparando sua entrada antes de continuar."));
        QCOMPARE(gate.statusTone(), QStringLiteral("loading"));
    }

    // The last two columns count the requests for a token refresh and for a profile selection. A
    // subscriber costs one refresh, and one selection more only when a profile was stored; a guest
    // or a missing session costs neither.
    void routesStoredSessions_data() {
        QTest::addColumn<StoredSession>("stored");
        QTest::addColumn<QString>("keyPrefix");  // completed with the account (and profile)
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("selections");

        // An empty kind means that nothing is stored, and the expected key then gets no account
        // id.
        QTest::newRow("none") << StoredSession{} << "prehome-login" << 0 << 0;
        QTest::newRow("convidado")
            << StoredSession{.kind = "convidado", .withRefresh = false} << "onboarding-" << 0 << 0;
        QTest::newRow("assinante, pending_m3u")
            << StoredSession{.kind = "assinante", .pendingAccount = true} << "onboarding-list-" << 1
            << 0;
        QTest::newRow("assinante without profile")
            << StoredSession{.kind = "assinante"} << "profiles-" << 1 << 0;
        QTest::newRow("assinante complete")
            << StoredSession{.kind = "assinante", .selectedProfile = 1} << "home-" << 1 << 1;
        // This kind takes the same road as assinante: one refresh, one selection, then home.
        QTest::newRow("authenticated complete")
            << StoredSession{.kind = "authenticated", .selectedProfile = 0} << "home-" << 1 << 1;
    }

    void routesStoredSessions() {
        QFETCH(StoredSession, stored);
        QFETCH(QString, keyPrefix);
        QFETCH(int, refreshes);
        QFETCH(int, selections);

        std::optional<AuthSessionModel> session;
        if (!stored.kind.isEmpty()) {
            session = makeSession(*m_gw, stored);
            storeSession(*session);
        }
        Gate gate(fastTiming());
        // Connected before start(), since a change of route during the run would otherwise be
        // missed.
        QSignalSpy routes(&gate, &Gate::routeChanged);
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));

        // Builds the full key from the stored session: with account 7 and profile 9, "home-"
        // becomes "home-7-9" and "profiles-" becomes "profiles-7".
        QString expected = keyPrefix;
        if (session) {
            expected += QString::number(session->account.id);
            if (keyPrefix == QLatin1String("home-")) {
                // Only the home rows store a selected profile, so it is read for them alone.
                expected += QLatin1Char('-') + QString::number(session->selectedProfile->id);
            }
        }
        QCOMPARE(gate.routeKey(), expected);
        QVERIFY(!gate.hasError());
        QCOMPARE(m_gw->count(QStringLiteral("player_auth_refresh")), refreshes);
        QCOMPARE(m_gw->count(QStringLiteral("player_perfil_selecionar")), selections);
        if (stored.kind == QLatin1String("convidado")) {
            // Stronger than the two zero counts above: a guest start sends no request of any kind.
            QVERIFY(m_gw->requests().isEmpty());
        }
        // One change of route when the screen settles (none before it).
        QCOMPARE(routes.count(), 1);
        // The rows that refresh have a stored session, so reading its token is valid here. The new
        // token must differ from the stored one and be the same in the gate and in the service.
        if (refreshes > 0) {
            // The refreshed session is what the gate routes and what is stored.
            QVERIFY(gate.session()->accessToken != session->accessToken);
            QCOMPARE(SessaoService::instance().session()->accessToken, gate.session()->accessToken);
        }
    }

    // A run that ended before it could store the deletion of the profile in use leaves a
    // session naming a profile the gateway no longer has: the next start offers the choice,
    // and stores it so that the start after it does too.
    void aDeletedProfileLeadsToTheProfileChoice() {
        auto& store = m_gw->gateway().state<devgw::AuthStore>();
        const qint64 accountId = store.demoAccountId();
        // Added to the shared demo account and removed again below, so the later cases find its
        // usual profiles.
        const qint64 guestId = store.addProfile(accountId, QStringLiteral("Visita"), QString()).id;
        // The new profile is expected last in the list: with four profiles after the addition, the
        // index is 3. The check that follows confirms that it was picked.
        const AuthSessionModel stored = makeSession(
            *m_gw,
            {.kind = "assinante", .selectedProfile = int(store.profiles(accountId).size()) - 1});
        QCOMPARE(stored.selectedProfile->id, guestId);
        storeSession(stored);
        // Removed only after the session was made and stored, so the session still names it.
        store.removeProfile(guestId);

        Gate gate(fastTiming());
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QVERIFY2(!gate.hasError(), qPrintable(gate.statusMessage()));
        QCOMPARE(gate.routeKey(), demoKey(QStringLiteral("profiles-")));
        // The refreshed profile list already lacks the stored choice, and the gate does not ask
        // the gateway to select it.
        QCOMPARE(m_gw->count(QStringLiteral("player_perfil_selecionar")), 0);
        QVERIFY(!gate.session()->selectedProfile);
        QCOMPARE(gate.session()->profiles.size(), stored.profiles.size() - 1);
        QCOMPARE(SessaoService::instance().session(), gate.session());
        // Restores from storage as the next start would. The equal refresh token shows that the
        // refreshed session was stored, not the one saved at the beginning.
        const std::optional<AuthSessionModel> nextStart =
            runTask(SessaoService::instance().restore());
        QVERIFY(nextStart && !nextStart->selectedProfile);
        QCOMPARE(nextStart->refreshToken, gate.session()->refreshToken);
    }

    void refusedStoredSessions_data() {
        QTest::addColumn<QByteArray>("fileBytes");  // written as the file; empty: a session kind
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("notice");
        // A readable session of an unknown kind gives the form a notice, while a file that cannot
        // be read as a session leads to the form without one.
        QTest::newRow("unknown kind") << QByteArray() << "visitante"
                                      << "Nao foi possivel validar sua sessao agora.";
        // The first file is JSON cut off in the middle of a value; the next is valid JSON but an
        // array, not an object.
        QTest::newRow("damaged file") << QByteArray("{\"access_token\": tru") << ""
                                      << "";
        QTest::newRow("not a session") << QByteArray("[1, 2]") << ""
                                       << "";
    }

    void refusedStoredSessions() {
        QFETCH(QByteArray, fileBytes);
        QFETCH(QString, kind);
        QFETCH(QString, notice);
        if (fileBytes.isEmpty()) {
            // makeSession works on the gateway's store directly, not over HTTP, so the request log
            // stays empty until the gate itself asks for something.
            storeSession(makeSession(*m_gw, {.kind = kind, .selectedProfile = 0}));
        } else {
            writeSessionFile(fileBytes);
        }
        Gate gate(fastTiming());
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QCOMPARE(gate.routeKey(), QStringLiteral("prehome-login"));
        QCOMPARE(gate.loginNotice(), notice);
        QVERIFY(!gate.session());
        // Nothing was validated, and nothing is left to come back at the next start.
        QVERIFY(m_gw->requests().isEmpty());
        QVERIFY(!SessaoService::instance().session());
        // In the file rows the bytes were on disk before the start, so the gate's refusal has to
        // have removed them.
        QVERIFY(!QFile::exists(SessionStorageService::filePath()));
        QVERIFY(!runTask(SessaoService::instance().restore()));
    }

    void failedValidationShowsTheErrorCard_data() {
        QTest::addColumn<QString>("failure");  // "401", "hang", "drop"
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << "401"
                             << "Sessao expirada.";
        QTest::newRow("time-out") << "hang"
                                  << "O servidor demorou a validar sua sessao. Tente novamente.";
        QTest::newRow("no connection") << "drop"
                                       << "Sem conexao com o servidor.";
    }

    // Three ways for the refresh to fail: a refusal, no answer and a lost connection. They differ
    // in the message alone and end in the same state.
    void failedValidationShowsTheErrorCard() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const AuthSessionModel stored =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        storeSession(stored);
        if (failure == QLatin1String("401")) {
            m_gw->setOverride(QStringLiteral("player_auth_refresh"),
                              Override::json(401, Json{{"status", "error"}, {"mensagem", "x"}}));
        } else if (failure == QLatin1String("hang")) {
            m_gw->setOverride(QStringLiteral("player_auth_refresh"), Override::hanging());
        } else {
            m_gw->setOverride(QStringLiteral("player_auth_refresh"), Override::dropped());
        }
        Gate::Timing timing = fastTiming();
        // The hanging row ends only by this limit, so it is cut from 1500 ms to 300 ms to keep the
        // case short.
        timing.auth.refreshLimit = 300ms;
        Gate gate(timing);
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QCOMPARE(gate.step(), Gate::Step::Error);
        // The error is a state of the status card, not a route of its own: the route stays
        // Validation and the key stays empty, which is why settled() also looks at the step.
        QCOMPARE(gate.route(), Gate::Route::Validation);
        QCOMPARE(gate.routeKey(), QString());
        QCOMPARE(gate.statusTitle(), QStringLiteral("Sessao nao validada"));
        QCOMPARE(gate.statusMessage(), message);
        QCOMPARE(gate.statusTone(), QStringLiteral("error"));
        // The selection follows a successful refresh, so none may have been sent.
        QCOMPARE(m_gw->count(QStringLiteral("player_perfil_selecionar")), 0);
        // A failed validation keeps the session, in memory and stored.
        QCOMPARE(SessaoService::instance().session(), std::optional(stored));
        QCOMPARE(gate.session(), std::optional(stored));

        // "Sair": the stored session goes and the login form follows.
        runTask(gate.clearSessionAsync());
        // The task has finished by now, so the key is checked without a wait.
        QCOMPARE(gate.routeKey(), QStringLiteral("prehome-login"));
        QVERIFY(!gate.hasError());
        QVERIFY(!SessaoService::instance().session());
        // The check above covers the copy in memory; this one shows that the storage has nothing
        // to restore either.
        QVERIFY(!runTask(SessaoService::instance().restore()));
    }

    void retryAfterAFailureRoutesOn() {
        const AuthSessionModel stored =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 2});
        storeSession(stored);
        // Fails one selection only: the refresh before it succeeds, and the retry's selection gets
        // the gateway's real answer.
        m_gw->setOverrideOnce(QStringLiteral("player_perfil_selecionar"),
                              Override::error(QStringLiteral("Perfil indisponivel.")));
        Gate gate(fastTiming());
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QCOMPARE(gate.step(), Gate::Step::Error);
        QCOMPARE(gate.statusMessage(), QStringLiteral("Perfil indisponivel."));

        QSignalSpy changes(&gate, &Gate::changed);
        gate.retry();
        // retry() leaves the error state before it returns, so the step is already the new run's
        // here, with no wait in between.
        QCOMPARE(gate.step(), Gate::Step::RefreshingToken);
        QVERIFY(!gate.hasError());
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QCOMPARE(
            gate.routeKey(),
            QStringLiteral("home-%1-%2").arg(stored.account.id).arg(stored.selectedProfile->id));
        // start() made the first run and retry() the second; the number tells a newer run from an
        // older one.
        QCOMPARE(gate.generation(), 2);
        QVERIFY(changes.count() > 0);
    }

    void staleRunChangesNothing() {
        const AuthSessionModel stored =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        storeSession(stored);
        Override late = Override::error(QStringLiteral("Falha antiga."));
        // The answer is kept back until releaseHeld(), so the first run stays open while a second
        // one overtakes it.
        late.held = true;
        m_gw->setOverrideOnce(QStringLiteral("player_auth_refresh"), late);
        LogCapture log;

        Gate gate(fastTiming());
        gate.start();
        // The first request must have reached the gateway before the second run begins, otherwise
        // the newer run could take the one-time override.
        QVERIFY(waitUntil([&] { return m_gw->count(QStringLiteral("player_auth_refresh")) == 1; }));
        QCOMPARE(gate.step(), Gate::Step::RefreshingToken);

        // A newer run while the first is still waiting for the gateway.
        auto newer = gate.validateRestoredSubscriberSession();
        runTask(std::move(newer));
        const QString homeKey =
            QStringLiteral("home-%1-%2").arg(stored.account.id).arg(stored.selectedProfile->id);
        QCOMPARE(gate.routeKey(), homeKey);
        // Two runs have begun, and the route belongs to the second.
        QCOMPARE(gate.generation(), 2);

        // The first run's late failure arrives and is ignored.
        QSignalSpy changes(&gate, &Gate::changed);
        // Both spies are created after the newer run has finished, so whatever they count could
        // only come from the late answer.
        QSignalSpy routes(&gate, &Gate::routeChanged);
        QCOMPARE(m_gw->releaseHeld(), 1);
        // The client has read the failure once it logs the gateway's message.
        QVERIFY(waitUntil([&] { return log.joined().contains(QStringLiteral("Falha antiga.")); }));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(routes.count(), 0);
        QCOMPARE(gate.routeKey(), homeKey);
        // The late failure must not undo the newer run's result either: still validated, no error,
        // step Idle.
        QVERIFY(gate.validated());
        QVERIFY(!gate.hasError());
        QCOMPARE(gate.step(), Gate::Step::Idle);
    }

    // The route that follows the restore pause is announced while the pause runs (so the
    // screen can build it unseen), only when nothing can change it, and withdrawn once taken.
    void upcomingRouteDuringThePause_data() {
        QTest::addColumn<StoredSession>("stored");
        QTest::addColumn<bool>("announced");
        // Only the missing session is announced. A subscriber's route depends on what the gateway
        // answers, and a guest's is not announced either.
        QTest::newRow("none") << StoredSession{} << true;
        QTest::newRow("assinante")
            << StoredSession{.kind = "assinante", .selectedProfile = 0} << false;
        QTest::newRow("convidado")
            << StoredSession{.kind = "convidado", .withRefresh = false} << false;
    }

    void upcomingRouteDuringThePause() {
        QFETCH(StoredSession, stored);
        QFETCH(bool, announced);
        if (!stored.kind.isEmpty()) {
            storeSession(makeSession(*m_gw, stored));
        }
        Gate gate(fastTiming());
        struct Seen {
            Gate::Route upcoming;
            Gate::Route route;
            bool restored;
        };
        QList<Seen> seen;
        connect(&gate, &Gate::upcomingRouteChanged, this, [&] {
            // The three values are taken inside the signal, because after the wait only the final
            // state could be read.
            seen.append({gate.upcomingRoute(), gate.route(), gate.restored()});
        });
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        // Validation also stands for no upcoming route, so this is the value after a withdrawal
        // and the value of a gate that announced nothing.
        QCOMPARE(gate.upcomingRoute(), Gate::Route::Validation);
        if (!announced) {
            QVERIFY(seen.isEmpty());
            return;
        }
        // The first signal comes during the pause: LoginForm is announced while the route is still
        // Validation. The second comes when LoginForm is already the route, so the gate takes the
        // route before it withdraws the announcement. A screen built ahead relies on that order to
        // be swapped in rather than dropped.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].upcoming, Gate::Route::LoginForm);
        QCOMPARE(seen[0].route, Gate::Route::Validation);
        QVERIFY(!seen[0].restored);
        QCOMPARE(seen[1].upcoming, Gate::Route::Validation);
        QCOMPARE(seen[1].route, Gate::Route::LoginForm);
        QVERIFY(seen[1].restored);
    }

    void validationRunsInSteps() {
        const AuthSessionModel stored =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        storeSession(stored);
        Gate gate(fastTiming());
        QStringList titles;
        connect(&gate, &Gate::changed, this, [&] {
            // Several changes can carry the same title, so only a title that differs from the last
            // one is kept.
            if (titles.isEmpty() || titles.last() != gate.statusTitle()) {
                titles << gate.statusTitle();
            }
        });
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        // The first title returns at the end because the step goes back to Idle once the profile
        // is confirmed, and the texts for Idle are those of the session check.
        QCOMPARE(titles, (QStringList{QStringLiteral("Validando sessao"),
                                      QStringLiteral("Validando perfil"),
                                      QStringLiteral("Validando sessao")}));
        QCOMPARE(gate.statusMessage(),
                 QStringLiteral("Confirmando sua sessao com o servidor antes de continuar."));
    }

    void acceptAndModeChangeKeys() {
        Gate gate(fastTiming());
        gate.start();
        QVERIFY(waitUntil([&] { return settled(gate); }));
        QCOMPARE(gate.routeKey(), QStringLiteral("prehome-login"));

        // Connected after the gate has settled, so the two changes counted below are those of
        // setMode alone.
        QSignalSpy routes(&gate, &Gate::routeChanged);
        gate.setMode(Gate::Mode::Register);
        QCOMPARE(gate.routeKey(), QStringLiteral("prehome-register"));
        gate.setMode(Gate::Mode::Login);
        QCOMPARE(gate.routeKey(), QStringLiteral("prehome-login"));
        QCOMPARE(routes.count(), 2);

        // A session handed back is routed at once, without a gateway call.
        const AuthSessionModel noProfile = makeSession(*m_gw, {.kind = "assinante"});
        // Put on Register first, so that the check below shows acceptSession returning the mode to
        // Login.
        gate.setMode(Gate::Mode::Register);
        gate.acceptSession(QVariant::fromValue(noProfile));
        QCOMPARE(gate.mode(), Gate::Mode::Login);
        QCOMPARE(gate.routeKey(), demoKey(QStringLiteral("profiles-")));

        const AuthSessionModel first =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        const AuthSessionModel second =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 1});
        gate.acceptSession(first);
        const QString firstKey = gate.routeKey();
        QCOMPARE(firstKey, demoKey(QStringLiteral("home-")) + QLatin1Char('-') +
                               QString::number(first.selectedProfile->id));
        routes.clear();
        gate.acceptSession(second);
        // From one home to another the route stays the same and only the profile id at the end of
        // the key differs, for example home-7-9 and home-7-10. It still has to count as one
        // change, or the screen would keep the former profile.
        QCOMPARE(routes.count(), 1);
        QCOMPARE(gate.routeKey(), demoKey(QStringLiteral("home-")) + QLatin1Char('-') +
                                      QString::number(second.selectedProfile->id));
        QVERIFY(firstKey != gate.routeKey());

        const AuthSessionModel guest =
            makeSession(*m_gw, {.kind = "convidado", .withRefresh = false});
        gate.acceptSession(guest);
        QCOMPARE(gate.routeKey(), demoKey(QStringLiteral("onboarding-")));
        // The log is untouched since init: starting without a session and accepting four sessions
        // sent nothing.
        QVERIFY(m_gw->requests().isEmpty());

        // Something that is not a session changes nothing.
        routes.clear();
        // A QVariant that holds no session model is ignored, and the guest's route stays as it
        // was.
        gate.acceptSession(QVariant(42));
        QCOMPARE(routes.count(), 0);
    }

    void friendlyValidationError_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("friendly");
        // Blank text counts as no message and gets the general wording.
        QTest::newRow("empty") << "  "
                               << "Nao foi possivel validar sua sessao agora.";
        // The word is found inside a longer text and without regard to case; the last row's text
        // is passed on with only its outer spaces removed.
        QTest::newRow("timeout, any case")
            << "Request TimeOut after 12 s"
            << "O servidor demorou a validar sua sessao. Tente novamente.";
        QTest::newRow("gateway message") << " Sem conexao com o servidor. "
                                         << "Sem conexao com o servidor.";
    }

    void friendlyValidationError() {
        QFETCH(QString, failure);
        QFETCH(QString, friendly);
        QCOMPARE(Gate::friendlyValidationError(failure), friendly);
    }

    void discardedGateChangesNothing() {
        const AuthSessionModel stored =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        storeSession(stored);
        m_gw->setOverride(QStringLiteral("player_auth_refresh"), Override::heldBack());
        // Held by pointer so that it can be destroyed in the middle of its run.
        auto gate = std::make_unique<Gate>(fastTiming());
        gate->start();
        // The request has to be waiting at the gateway before the gate goes, so that the run is
        // cut while its answer is still due.
        QVERIFY(waitUntil([&] { return m_gw->heldCount() == 1; }));
        gate.reset();
        // The late answer lands on nothing; no profile selection follows. A ping sent after
        // the answer went out comes back after it, so the client has read the answer by then.
        QCOMPARE(m_gw->releaseHeld(), 1);
        runTask(ApiService::forService(ApiService::kAuth).post(QStringLiteral("player_ping")));
        QCOMPARE(m_gw->count(QStringLiteral("player_ping")), 1);
        // A run that went on after the gate was gone would have sent this request next, since the
        // refresh it waited for is followed by a selection.
        QCOMPARE(m_gw->count(QStringLiteral("player_perfil_selecionar")), 0);
    }
};

// The state object needs an event loop but no window, so a core application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestSessionGate)
#include "tst_session_gate.moc"
