// The onboarding flow's screen against the development gateway (in-process, import queue
// stepped by hand, its list server on loopback): the profiles step's local checks, quota,
// create/rename/delete rules and the way on to the list; the list step's probe, import and
// recovery requests; starting at the list; the hand-over of a "ready" session that is not
// stored; and the logout, with and without an owner.

#include <QTest>

#include "../import_m3u/import_test_util.h"
#include "../prehome/prehome_screen.h"
#include "onboarding/onboarding_flow_view_state.h"
#include "onboarding_test_util.h"
#include "screen_fixture.h"
#include "view/shell/navigator.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// These names are the keys to the fake gateway's overrides, counters and request log, so they have
// to match what the flow sends; a count of 0 under a misspelt name would prove nothing.
const QString kCreate = QStringLiteral("player_perfil_criar");
const QString kUpdate = QStringLiteral("player_perfil_atualizar");
const QString kDelete = QStringLiteral("player_perfil_excluir");
const QString kSelect = QStringLiteral("player_perfil_selecionar");
const QString kSchedule = QStringLiteral("player_m3u_agendar_url");
const QString kRecover = QStringLiteral("player_m3u_recuperar_ultima_importacao");
const QString kStatus = QStringLiteral("player_m3u_status_importacao");

// The host plays the owner of the flow. Its two functions sit in properties so that open() can
// read them as values and pass them to the page; what they receive lands in acceptedCount,
// acceptedSession and clearedMode, which the cases read back through property().
const QByteArray kHost = R"(
NavigatorHost {
    id: host
    objectName: "host"
    focus: true
    initialComponent: "InterimPage"
    initialProperties: ({ screenName: "Base" })

    property int acceptedCount: 0
    property var acceptedSession
    property string clearedMode: ""
    property var accepts: (s) => { host.acceptedSession = s; host.acceptedCount++ }
    property var clears: (mode) => { host.clearedMode = mode }
}
)";

// Builds the body that answers a profile change: the whole list, not just the changed entry, plus
// the limit. The limit is a Json so that a case can pass an unusual one, such as the 0 in
// limitZero.
Json profilesAnswer(const QList<QPair<qint64, const char*>>& profiles, qint64 accountId,
                    Json maxProfiles = 5) {
    Json list = Json::array();
    for (const auto& [id, name] : profiles) {
        list.push_back(
            {{"id", id}, {"account_id", accountId}, {"name", name}, {"avatar_url", nullptr}});
    }
    return {{"profiles", list}, {"max_profiles", maxProfiles}};
}

// A value that is no string gives an empty string instead of the exception get() would throw, so a
// wrong body shows up as a failed comparison.
QString str(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Anything but an integer gives -1, which matches no profile id the cases compare with; a fraction
// counts as wrong too.
qint64 num(const Json& value) {
    return value.is_number_integer() ? value.get<qint64>() : -1;
}

}  // namespace

// One gateway, engine and import hand serve all cases, while the screen, the folders and the
// session file are made anew for each. Qt Test runs the private slots in the order they are
// declared; the members above them are plain helpers.
class TestOnboardingFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;
    // Keeps a reference to *m_gateway. Members are destroyed in reverse order, so the gateway,
    // declared first, outlives this.
    std::unique_ptr<OnboardingAccounts> m_accounts;
    std::unique_ptr<ImportGatewayHand> m_hand;
    // Declared last and so destroyed first, before the engine its QML was loaded with.
    Screen m_screen;

    // Needs a loaded screen: root is dereferenced unchecked, so a case calls open() before this or
    // item().
    Navigator* navigator() { return m_screen.root->property("navigator").value<Navigator*>(); }

    // The flow as the stack's page; with owner callbacks unless bare.
    OnboardingFlowViewState* open(const AuthSessionModel& session, bool atList = false,
                                  bool bare = false) {
        // Each call loads a new host in place of the old screen. A case that opens twice, like
        // localChecksSendNothing, uses only the second flow from then on.
        m_screen = loadScreen(*m_engine, kHost);
        if (!m_screen.root) {
            return nullptr;
        }
        QVariantMap props{{"session", QVariant::fromValue(session)}, {"startAtList", atList}};
        if (!bare) {
            // Without these two properties the flow has no owner to tell and moves the navigator
            // itself: to the home view at the end, to the login view on logout.
            props.insert("onSessionAccepted", m_screen.root->property("accepts"));
            props.insert("onSessionCleared", m_screen.root->property("clears"));
        }
        // Null comes back both when the page could not be made and when its flowState is of
        // another type, which is why the cases check the pointer before anything else.
        QQuickItem* flow = navigator()->replace(QStringLiteral("OnboardingFlowView"), props);
        return flow ? qobject_cast<OnboardingFlowViewState*>(
                          flow->property("flowState").value<QObject*>())
                    : nullptr;
    }

    // Looks only below the page now on top of the stack and gives null when the name is not there.
    // Many callers use the result at once, so an objectName changed in the QML has to be changed
    // here too.
    QQuickItem* item(const QString& name) {
        QQuickItem* top = navigator()->currentItem();
        return top ? qobject_cast<QQuickItem*>(findByName(top, name)) : nullptr;
    }

    // A subscriber's session at the list step, with its profile chosen.
    OnboardingFlowViewState* openAtList(AuthSessionModel* out = nullptr) {
        // freshSession leaves selectedProfile unset here; the flow picks the first profile by
        // itself, which is enough for continueToList() to go through.
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        OnboardingFlowViewState* flow = open(s);
        if (!flow) {
            return nullptr;
        }
        flow->continueToList();
        if (!waitUntil([&] { return flow->step() == OnboardingFlowViewState::Step::List; })) {
            return nullptr;
        }
        // Copied only after the step has changed, because choosing the profile alters the session:
        // a guest session comes out of it as "assinante".
        if (out) {
            *out = *flow->session();
        }
        return flow;
    }

    // True means that a verdict arrived, not that the list is good: an expired list returns true
    // here and still cannot be imported. Callers that need a usable list check probeOk() as well.
    bool probe(OnboardingFlowViewState* flow, const QString& link) {
        flow->setLink(link);
        flow->probeList();
        return waitUntil([&] { return flow->hasProbeResult(); });
    }

    // Takes the id from the newest status request, as the flow itself asked for it. constLast()
    // needs a non-empty list, so callers first wait for hasJob(); a request without a job_id gives
    // 0.
    qint64 lastJobId() {
        const LoggedRequest last = m_gateway->requests(kStatus).constLast();
        return last.json.value("job_id", qint64(0));
    }

private Q_SLOTS:
    // Runs once. startScreenTests has to come first, since the accounts and the import hand are
    // built on the gateway it creates. The default timings are set before any case opens a flow.
    void initTestCase() {
        startScreenTests(m_gateway, m_engine, "onboarding-flow");
        OnboardingFlowViewState::setDefaultTimings({ImportTimings{std::chrono::milliseconds(80)}});
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
        m_hand = std::make_unique<ImportGatewayHand>(*m_gateway);
    }
    // The cases expect counts such as 1 for an operation that earlier cases also sent, so each has
    // to start from fresh counters. useSessionFile comes last because it replaces the folders in
    // m_dirs and points the session service at a file of this case.
    void init() {
        startScreenCase(*m_gateway, m_dirs);
        useSessionFile(m_dirs);
    }
    // Qt Test calls this after a failed case too, so the page is gone before the next init()
    // replaces the folders it worked with.
    void cleanup() { m_screen = Screen(); }

    void localChecksSendNothing() {
        OnboardingFlowViewState* flow = open(m_accounts->freshSession({QStringLiteral("Ana")}));
        QVERIFY(flow);
        QCOMPARE(flow->selectedProfileId(), flow->session()->profiles.at(0).id);
        // Not blank, yet refused: trimmed it is the single letter "A", and the message is the one
        // for a missing name.
        flow->setProfileName(QStringLiteral(" A "));
        flow->saveProfile();
        QCOMPARE(flow->profileErrorText(), QStringLiteral("Informe um nome de perfil."));
        // With one profile left the question is still asked; the rule that an account keeps one
        // profile is applied only on the answer, when answerDelete(true) sets the error instead of
        // sending a request.
        flow->confirmDeleteProfile(flow->selectedProfileId());
        QVERIFY(flow->confirmingDelete());
        QCOMPARE(flow->deleteQuestion(), QStringLiteral("Deseja excluir o perfil Ana?"));
        flow->answerDelete(true);
        QCOMPARE(flow->profileErrorText(),
                 QStringLiteral("A conta precisa manter pelo menos um perfil."));

        // With no profiles there is nothing to choose, which the flow reports as -1. The expected
        // value is written as qint64 because QCOMPARE wants the same type on both sides.
        OnboardingFlowViewState* empty = open(m_accounts->freshSession({}));
        QVERIFY(empty);
        QCOMPARE(empty->selectedProfileId(), qint64(-1));
        empty->continueToList();
        QCOMPARE(empty->profileErrorText(),
                 QStringLiteral("Crie ou selecione um perfil para continuar."));
        // Checked once at the end, so it covers both flows of this case.
        for (const QString& op : {kCreate, kUpdate, kDelete, kSelect}) {
            QCOMPARE(m_gateway->count(op), 0);
        }
    }

    void cancelledDeleteSendsNothing() {
        // Two profiles, so the rule about the last one cannot be what stops the deletion; only the
        // cancel button can.
        OnboardingFlowViewState* flow =
            open(m_accounts->freshSession({QStringLiteral("Ana"), QStringLiteral("Bruno")}));
        QVERIFY(flow);
        flow->confirmDeleteProfile(flow->session()->profiles.at(1).id);
        QTRY_VERIFY(item("deleteProfileDialog")->isVisible());
        clickItem(m_screen.window.get(), item("deleteDialogCancel"));
        QTRY_VERIFY(!flow->confirmingDelete());
        QCOMPARE(m_gateway->count(kDelete), 0);
        QCOMPARE(flow->profileCount(), 2);
    }

    void quotaFull() {
        OnboardingFlowViewState* flow = open(m_accounts->freshSession(
            {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4"),
             QStringLiteral("A5")}));
        QVERIFY(flow);
        // freshSession sets no limit, yet the card already counts against 5 before any profile
        // operation has been answered.
        QTRY_COMPARE(item("profileQuotaCount")->property("text").toString(), QStringLiteral("5/5"));
        QVERIFY(item("profileQuotaFullLine")->isVisible());
        QVERIFY(!item("profileNameField")->isEnabled());
        QVERIFY(!item("profileSaveButton")->isEnabled());
        QCOMPARE(item("profileSaveButton")->property("text").toString(),
                 QStringLiteral("Adicionar"));
        // The button is disabled, so the method is called directly to reach its own check. The
        // name is empty at this point and the message is still the quota's: the quota is tested
        // before the name.
        flow->saveProfile();
        QCOMPARE(flow->profileErrorText(),
                 QStringLiteral("Voce ja tem 5 perfis. Exclua um perfil para adicionar outro."));
        // Renaming is still possible.
        QQuickItem* first =
            item(QStringLiteral("profileChip_%1").arg(flow->session()->profiles.at(0).id));
        QQuickItem* last =
            item(QStringLiteral("profileChip_%1").arg(flow->session()->profiles.at(4).id));
        QVERIFY(first && last);
        // The chips are laid out in rows on the next frame.
        QTRY_VERIFY(first->mapToScene(QPointF(0, 0)) != last->mapToScene(QPointF(0, 0)));
        // Every chip has an edit button of the same name, so the search starts in the first chip
        // rather than at the page.
        clickItem(m_screen.window.get(),
                  qobject_cast<QQuickItem*>(findByName(first, QStringLiteral("profileChipEdit"))));
        // Editing lifts the quota lock, because a rename adds no profile: the same button is
        // enabled again and now reads "Salvar".
        QTRY_VERIFY(item("profileSaveButton")->isEnabled());
        QCOMPARE(item("profileSaveButton")->property("text").toString(), QStringLiteral("Salvar"));
        QCOMPARE(item("profileNameField")->property("text").toString(), QStringLiteral("A1"));
        // The error line stays through a chip's edit.
        QVERIFY(flow->hasProfileError());
        QCOMPARE(m_gateway->count(kCreate), 0);
    }

    void limitZero() {
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        // The forced answer brings two profiles and a limit of 0, which makes every quota figure
        // below come from odd input.
        m_gateway->setOverride(
            kCreate, Override::success(profilesAnswer({{s.profiles.at(0).id, "Ana"}, {9001, "Bia"}},
                                                      s.account.id, 0)));
        OnboardingFlowViewState* flow = open(s);
        QVERIFY(flow);
        flow->setProfileName(QStringLiteral("Bia"));
        flow->saveProfile();
        QTRY_COMPARE(flow->profileCount(), 2);
        QCOMPARE(flow->maxProfiles(), 0);
        // The limit is held at 1 or more for the card, while maxProfiles() keeps the 0 as
        // received. Two profiles against 1 would be a progress of 2.0; it is capped at 1.0, and
        // the text still shows "2/1".
        QCOMPARE(flow->quotaLimit(), 1);
        QVERIFY(flow->quotaFull());
        QCOMPARE(flow->quotaProgress(), 1.0);
        QTRY_COMPARE(item("profileQuotaCount")->property("text").toString(), QStringLiteral("2/1"));
        flow->setProfileName(QStringLiteral("Caio"));
        flow->saveProfile();
        // This message is filled from the raw limit, hence "0 perfis" although two exist. The
        // refusal is local, so the create count stays at the 1 from the first save.
        QCOMPARE(flow->profileErrorText(),
                 QStringLiteral("Voce ja tem 0 perfis. Exclua um perfil para adicionar outro."));
        QCOMPARE(m_gateway->count(kCreate), 1);
    }

    // Typed in the field, sent trimmed; Enter saves; the new profile is chosen.
    void trimmedCreate() {
        OnboardingFlowViewState* flow = open(m_accounts->freshSession({QStringLiteral("Ana")}));
        QVERIFY(flow);
        QQuickItem* field = item("profileNameField");
        // Key events go to the focused item, so without this the typed text would not reach the
        // field.
        field->forceActiveFocus();
        typeText(m_screen.window.get(), QStringLiteral("  Bia  "));
        // The state keeps the blanks while the user types; they are cut off only for the request,
        // which carries "Bia".
        QCOMPARE(flow->profileName(), QStringLiteral("  Bia  "));
        QTest::keyClick(m_screen.window.get(), Qt::Key_Return);
        QTRY_COMPARE(flow->profileCount(), 2);
        QCOMPARE(str(m_gateway->requests(kCreate).constFirst().json["name"]),
                 QStringLiteral("Bia"));
        QCOMPARE(flow->session()->profiles.at(1).name, QStringLiteral("Bia"));
        QCOMPARE(flow->selectedProfileId(), flow->session()->profiles.at(1).id);
        QCOMPARE(flow->profileName(), QString());
        // Clearing the name in the state must also empty the field, even though the user has typed
        // into it since it was loaded.
        QTRY_COMPARE(field->property("text").toString(), QString());
        // The file has to hold the new list as well as the flow, or the next start would not know
        // the profile.
        QCOMPARE(m_accounts->storedFile()->profiles, flow->session()->profiles);
    }

    void letterCaseFallsBackToFirst() {
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        // The gateway answers "BIA" for the "Bia" that was sent. The new profile is looked up by
        // its exact name, so nothing matches and the choice goes to the first profile, not to
        // 9002.
        m_gateway->setOverride(
            kCreate, Override::success(profilesAnswer({{s.profiles.at(0).id, "Ana"}, {9002, "BIA"}},
                                                      s.account.id)));
        OnboardingFlowViewState* flow = open(s);
        QVERIFY(flow);
        flow->setProfileName(QStringLiteral("Bia"));
        flow->saveProfile();
        QTRY_COMPARE(flow->profileCount(), 2);
        QCOMPARE(flow->selectedProfileId(), s.profiles.at(0).id);
    }

    // An answer that lists no profile is still the applied change.
    void emptyListAfterChange() {
        const AuthSessionModel s =
            m_accounts->freshSession({QStringLiteral("Ana"), QStringLiteral("Bruno")});
        m_gateway->setOverride(kUpdate, Override::success(profilesAnswer({}, s.account.id)));
        OnboardingFlowViewState* flow = open(s);
        QVERIFY(flow);
        // An open edit makes saveProfile() send an update instead of a create, which is why the
        // override sits on kUpdate.
        flow->editProfile(s.profiles.at(1).id);
        flow->setProfileName(QStringLiteral("Beto"));
        flow->saveProfile();
        QTRY_VERIFY(!flow->busy());
        QVERIFY(!flow->hasProfileError());
        QCOMPARE(flow->profileCount(), 0);
        QCOMPARE(flow->selectedProfileId(), qint64(-1));
        QVERIFY(!flow->editing());
        QCOMPARE(flow->profileName(), QString());
    }

    // One profile operation at a time; deleting the profile being renamed ends the rename.
    void deleteWhileBusyAndRename() {
        const AuthSessionModel s = m_accounts->freshSession(
            {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Caio")});
        OnboardingFlowViewState* flow = open(s);
        QVERIFY(flow);
        // The answer is held until releaseHeld(), so the flow stays busy for as long as the checks
        // need. A heldCount of 1 shows that the request has really arrived.
        m_gateway->setOverride(kCreate, Override::heldBack());
        flow->setProfileName(QStringLiteral("Dani"));
        flow->saveProfile();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(flow->busy());
        QTRY_VERIFY(!item("profileChipDelete")->isEnabled());
        // The disabled button is one guard, this call tests the other: while an operation runs,
        // confirmDeleteProfile() opens no question.
        flow->confirmDeleteProfile(s.profiles.at(1).id);
        QVERIFY(!flow->confirmingDelete());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!flow->busy());
        // Three profiles and the held create make 4: the release lets the gateway carry the
        // request out. The deletion below brings the count back to 3.
        QCOMPARE(flow->profileCount(), 4);

        flow->editProfile(s.profiles.at(2).id);
        QCOMPARE(flow->profileName(), QStringLiteral("Caio"));
        flow->confirmDeleteProfile(s.profiles.at(2).id);
        flow->answerDelete(true);
        QTRY_COMPARE(flow->profileCount(), 3);
        QVERIFY(!flow->editing());
        QCOMPARE(flow->profileName(), QString());
        // A create chooses its new profile, here Dani, but after the deletion the choice is the
        // first profile again.
        QCOMPARE(flow->selectedProfileId(), s.profiles.at(0).id);
        QCOMPARE(num(m_gateway->requests(kDelete).constFirst().json["profile_id"]),
                 s.profiles.at(2).id);
    }

    void continueStoresAndSwitches() {
        const AuthSessionModel s =
            m_accounts->freshSession({QStringLiteral("Ana"), QStringLiteral("Bruno")});
        OnboardingFlowViewState* flow = open(s);
        QVERIFY(flow);
        // Only the first select fails. The click further down repeats the same request, reaches
        // the gateway's own handler and goes through, which shows that a refusal leaves the step
        // usable.
        m_gateway->setOverrideOnce(kSelect, Override::error(QStringLiteral("Perfil bloqueado.")));
        flow->selectProfile(s.profiles.at(1).id);
        flow->continueToList();
        QTRY_COMPARE(flow->profileErrorText(), QStringLiteral("Perfil bloqueado."));
        QCOMPARE(flow->step(), OnboardingFlowViewState::Step::Profiles);
        QVERIFY(!flow->busy());

        clickItem(m_screen.window.get(), item("continueToListButton"));
        QTRY_COMPARE(flow->step(), OnboardingFlowViewState::Step::List);
        QCOMPARE(flow->stepKey(), QStringLiteral("list"));
        QVERIFY(!flow->hasProfileError());
        // The last request, because the refused one is logged as well.
        QCOMPARE(num(m_gateway->requests(kSelect).constLast().json["profile_id"]),
                 s.profiles.at(1).id);
        const auto stored = m_accounts->storedFile();
        QCOMPARE(stored->selectedProfile->id, s.profiles.at(1).id);
        // The session was saved as a guest's; changing to the profile made it a subscriber's, and
        // that has to reach the file too.
        QCOMPARE(stored->sessionKind, QStringLiteral("assinante"));
        QCOMPARE(*flow->session(), *stored);
        QTRY_VERIFY(item("listStep")->isVisible());
        QTRY_VERIFY(!item("profilesStep")->isVisible());
    }

    void probeGatesImport() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        QVERIFY(!flow->canImport());
        // Without a verdict importList() only sets the error line; the schedule count at the end
        // of the case confirms that no request went out.
        flow->importList();
        QCOMPARE(flow->listErrorText(), QStringLiteral("Verifique a lista antes de importar."));
        const QString expired = m_hand->store().listUrlFor("vencido");
        QVERIFY(probe(flow, expired));
        QCOMPARE(flow->probeTitle(), QStringLiteral("Lista sem acesso ativo"));
        QVERIFY(!flow->listError());  // cleared by the probe
        QVERIFY(!flow->canImport());
        QTRY_VERIFY(item("probeCard")->isVisible());

        QVERIFY(probe(flow, m_hand->store().demoListUrl()));
        QVERIFY(flow->probeOk());
        QVERIFY(flow->probeText().contains(QStringLiteral("Categorias: filmes, series, TV")));
        QVERIFY(flow->canImport());
        // An edit drops the verdict; the error line stays.
        flow->setLink(m_hand->store().demoListUrl() + QStringLiteral("&x=1"));
        QVERIFY(!flow->hasProbeResult());
        QVERIFY(!flow->canImport());
        QCOMPARE(m_gateway->count(kSchedule), 0);
    }

    void importToTheEnd() {
        AuthSessionModel s;
        OnboardingFlowViewState* flow = openAtList(&s);
        QVERIFY(flow);
        const QString link = m_hand->store().demoListUrl();
        // The blanks around the link are there to be trimmed: the scheduled url below must equal
        // the bare link.
        QVERIFY(probe(flow, QStringLiteral("  ") + link + QStringLiteral(" ")));
        QVERIFY(flow->probeOk());
        // The probe's card comes in under the buttons and the step is laid out again on
        // the next frame: the click waits until the button stands where it is drawn.
        QVERIFY(staysPut(m_screen.window.get(), item("importButton")));
        clickItem(m_screen.window.get(), item("importButton"));
        QTRY_COMPARE(m_gateway->count(kSchedule), 1);
        const Json body = m_gateway->requests(kSchedule).constFirst().json;
        QCOMPARE(str(body["origin_context"]), QStringLiteral("onboarding_initial"));
        QCOMPARE(str(body["url"]), link);
        QTRY_VERIFY(flow->hasJob());
        // The import queue moves only when runToEnd() steps it, so the job cannot finish between
        // these checks.
        QVERIFY(flow->running());
        QVERIFY(!flow->canVerify());
        QVERIFY(!item("linkField")->isEnabled());
        QVERIFY(!item("probeCard")->isVisible());
        const qint64 job = lastJobId();
        QVERIFY(m_hand->runToEnd(job));
        QTRY_VERIFY(flow->jobFinished());
        QVERIFY(flow->canVerify());
        QTRY_VERIFY(item("enterButton")->isVisible());
        const QVariantList lines = flow->importLines();
        QCOMPARE(lines.at(0).toMap().value("value").toString(), QStringLiteral("Concluida"));

        clickItem(m_screen.window.get(), item("enterButton"));
        QTRY_COMPARE(m_screen.root->property("acceptedCount").toInt(), 1);
        const auto accepted = m_screen.root->property("acceptedSession").value<AuthSessionModel>();
        // The flow marks only the session it hands over as "ready". The file still says
        // "pending_m3u" afterwards, so storing the new state is left to the owner.
        QCOMPARE(accepted.account.catalogSetupStatus, QStringLiteral("ready"));
        QCOMPARE(accepted.accessToken, s.accessToken);
        QCOMPARE(m_accounts->storedFile()->account.catalogSetupStatus,
                 QStringLiteral("pending_m3u"));
    }

    // The gateway queued the import but its first status fails: the job is followed all
    // the same, so the step keeps the field and both buttons held, a second press queues
    // nothing, and the job is followed to "Entrar no Corvane".
    void firstStatusFailingHoldsTheControls() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        QVERIFY(probe(flow, m_hand->store().demoListUrl()));
        QVERIFY(flow->probeOk());
        // Stays in force for each status request until clearOverride() below, so the polls keep
        // failing while the controls are checked.
        m_gateway->setOverride(kStatus, Override::body(500, "down"));
        QVERIFY(staysPut(m_screen.window.get(), item("importButton")));
        clickItem(m_screen.window.get(), item("importButton"));
        // Waits for both: a status request has gone out and the press itself has settled. Only
        // then does running() without hasJob() show that a queued import with no known status
        // still counts as running.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 1 && !flow->importBusy());
        QVERIFY(!flow->hasJob());
        QVERIFY(flow->running());
        QTRY_VERIFY(!item("importButton")->isEnabled());
        QVERIFY(!item("verifyButton")->isEnabled());
        QVERIFY(!item("linkField")->isEnabled());
        // Two different guards are tried: the click meets the disabled button, the direct call
        // meets the check inside importList().
        clickItem(m_screen.window.get(), item("importButton"));
        flow->importList();
        // The failing polls go on; no second import went out meanwhile.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 3);
        QCOMPARE(m_gateway->count(kSchedule), 1);

        // From here the next poll gets the real job, which has been waiting in the queue all
        // along.
        m_gateway->clearOverride(kStatus);
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        QTRY_VERIFY(flow->jobFinished());
        QTRY_VERIFY(item("enterButton")->isVisible());
        QCOMPARE(m_gateway->count(kSchedule), 1);
    }

    // A failed job: the import button recovers it for its own link and schedules another
    // link anew; the retry box always recovers.
    void failedJob() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        // One store serves the whole class, and other cases use this same unstable list. Adding
        // the function's name gives each of them a link of its own.
        const QString unstable = m_hand->store().listUrlFor("instavel") + QStringLiteral("&t=") +
                                 QLatin1String(QTest::currentTestFunction());
        QVERIFY(probe(flow, unstable));
        QVERIFY(flow->probeOk());
        flow->importList();
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        QTRY_VERIFY(flow->jobFailed());
        QTRY_VERIFY(item("retryImportBox")->isVisible());
        QCOMPARE(flow->importLines().at(0).toMap().value("value").toString(),
                 QStringLiteral("Falhou"));
        QVERIFY(flow->canImport());

        // The link is still the failed job's, so the same call that scheduled before now recovers:
        // kRecover goes to 1 and kSchedule stays at 1. The second run of this list then succeeds.
        flow->importList();
        QTRY_COMPARE(m_gateway->count(kRecover), 1);
        QCOMPARE(str(m_gateway->requests(kRecover).constFirst().json["origin_context"]),
                 QStringLiteral("onboarding_recovery"));
        QCOMPARE(m_gateway->count(kSchedule), 1);
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        QTRY_VERIFY(flow->jobFinished());
    }

    void otherLinkAfterFailureAndRetry() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        // A single made-up status answer gives the flow a failed job with a link of its own,
        // without running one. It is asked for by hand because this flow did not start at the list
        // step.
        m_gateway->setOverrideOnce(
            kStatus,
            Override::success(
                Json::parse("{\"job\":{\"id\":4242,\"account_id\":1,\"status\":\"failed\",\"source_"
                            "url\":\"http://127.0.0.1:1/x\"},\"manual_reimport\":{}}")),
            1);
        (void)flow->loadInitialImportStatus();
        QTRY_VERIFY(flow->jobFailed());
        // Loading a job fills the field with that job's source_url. The probe below then puts
        // another link there, and so the import is scheduled as "onboarding_initial" instead of
        // recovered.
        QCOMPARE(flow->link(), QStringLiteral("http://127.0.0.1:1/x"));
        QVERIFY(probe(flow, m_hand->store().demoListUrl()));
        QVERIFY(flow->probeOk());
        flow->importList();
        QTRY_COMPARE(m_gateway->count(kSchedule), 1);
        QCOMPARE(str(m_gateway->requests(kSchedule).constFirst().json["origin_context"]),
                 QStringLiteral("onboarding_initial"));
        QCOMPARE(m_gateway->count(kRecover), 0);
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        QTRY_VERIFY(flow->jobFinished());
    }

    void retryBoxRecovers() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        QVERIFY(probe(flow, m_hand->store().listUrlFor("instavel") + QStringLiteral("&t=") +
                                QLatin1String(QTest::currentTestFunction())));
        flow->importList();
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        // The button shows with the failed job and takes clicks once the import has settled.
        QTRY_VERIFY(item("retryImportButton") && item("retryImportButton")->isVisible() &&
                    item("retryImportButton")->isEnabled());
        // The box has only just appeared: the click waits for it to be laid out.
        QVERIFY(staysPut(m_screen.window.get(), item("retryImportButton")));
        clickItem(m_screen.window.get(), item("retryImportButton"));
        // The box's button goes straight to the recovery, whatever link stands in the field;
        // failedJob reaches the same request through the import button.
        QTRY_COMPARE(m_gateway->count(kRecover), 1);
        QCOMPARE(str(m_gateway->requests(kRecover).constFirst().json["origin_context"]),
                 QStringLiteral("onboarding_recovery"));
    }

    void refusedSchedule() {
        OnboardingFlowViewState* flow = openAtList();
        QVERIFY(flow);
        QVERIFY(probe(flow, m_hand->store().demoListUrl()));
        m_gateway->setOverrideOnce(kSchedule, Override::error(QStringLiteral("Fila cheia.")));
        flow->importList();
        QTRY_COMPARE(flow->importError(), QStringLiteral("Fila cheia."));
        // A refused schedule leaves no job to show, so the import part stays away and the probe's
        // card comes back with its verdict; the gateway's text goes to importError(), not to
        // listErrorText().
        QVERIFY(!flow->importShown());
        QTRY_VERIFY(item("importError")->isVisible());
        QTRY_VERIFY(item("probeCard")->isVisible());
    }

    // A pending account's flow opens at the list and loads its last import first.
    void startAtList() {
        qint64 accountId = 0;
        const QString token = m_hand->freshAccount(&accountId);
        QString reason;
        const QString link = m_hand->store().listUrlFor("instavel") + QStringLiteral("&t=") +
                             QLatin1String(QTest::currentTestFunction());
        // The job is queued and run to its failure in the store itself, before any flow exists, so
        // that the flow finds it as an earlier import.
        const auto job = m_hand->store().schedule(accountId, "onboarding_initial", link, &reason);
        QVERIFY(job);
        QVERIFY(m_hand->runToEnd(*job));
        // Built by hand for the account that owns the job; freshSession would create another
        // account, and its last import would not be this one.
        AuthSessionModel s;
        s.accessToken = token;
        s.account.id = accountId;
        s.sessionKind = QStringLiteral("assinante");
        s.refreshToken = QStringLiteral("r");
        runTask(SessaoService::instance().save(s));
        OnboardingFlowViewState* flow = open(s, true);
        QVERIFY(flow);
        QCOMPARE(flow->step(), OnboardingFlowViewState::Step::List);
        QTRY_VERIFY(flow->jobFailed());
        QCOMPARE(flow->link(), link);
        QVERIFY(!flow->canImport());  // the filled-in link is not verified yet
        QTRY_VERIFY(item("retryImportBox")->isVisible());
        // The job had already failed, so one status request tells the flow all it needs.
        QCOMPARE(m_gateway->count(kStatus), 1);
    }

    void bareFinishGoesHome() {
        const AuthSessionModel s = m_accounts->freshSession({QStringLiteral("Ana")});
        OnboardingFlowViewState* flow = open(s, false, true);
        QVERIFY(flow);
        flow->continueToList();
        QTRY_COMPARE(flow->step(), OnboardingFlowViewState::Step::List);
        QVERIFY(probe(flow, m_hand->store().demoListUrl()));
        flow->importList();
        QTRY_VERIFY(flow->hasJob());
        QVERIFY(m_hand->runToEnd(lastJobId()));
        QTRY_VERIFY(flow->jobFinished());
        flow->finishOnboarding();
        QTRY_COMPARE(navigator()->currentItem()->objectName(), QStringLiteral("homeView"));
        // A depth of 1 means that the home view replaced the flow, so going back cannot lead into
        // the finished onboarding.
        QCOMPARE(navigator()->depth(), 1);
    }

    void logoutWithOwner() {
        OnboardingFlowViewState* flow = open(m_accounts->freshSession({QStringLiteral("Ana")}));
        QVERIFY(flow);
        // Holding the create back puts the logout in the middle of a running operation, the moment
        // at which a late answer could write the session again.
        m_gateway->setOverride(kCreate, Override::heldBack());
        flow->setProfileName(QStringLiteral("Bia"));
        flow->saveProfile();
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        clickItem(m_screen.window.get(), item("onboardingLogout"));
        QTRY_COMPARE(m_screen.root->property("clearedMode").toString(), QStringLiteral("login"));
        QVERIFY(!SessaoService::instance().session());
        // The answer that lands later does not sign the user back in.
        m_gateway->releaseHeld();
        // busy() turns false only when the released answer has been dealt with, so the checks
        // after it see its full effect, in memory and in the file.
        QTRY_VERIFY(!flow->busy());
        QVERIFY(!SessaoService::instance().session());
        QVERIFY(!m_accounts->storedFile());
    }

    void bareLogoutShowsLogin() {
        OnboardingFlowViewState* flow =
            open(m_accounts->freshSession({QStringLiteral("Ana")}), false, true);
        QVERIFY(flow);
        // With no owner to receive the "login" mode, the flow clears the session and shows the
        // login view itself.
        flow->logout();
        QTRY_COMPARE(navigator()->currentItem()->objectName(), QStringLiteral("loginView"));
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY(!SessaoService::instance().session());
    }

    void texts() {
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("CHECKING_LINK"),
                 QStringLiteral("Verificando lista"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("checking"),
                 QStringLiteral("Verificando lista"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("pending"), QStringLiteral("Na fila"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("downloading"),
                 QStringLiteral("Baixando lista"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("importing"),
                 QStringLiteral("Importando catalogo"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("finished"), QStringLiteral("Concluida"));
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("failed"), QStringLiteral("Falhou"));
        // A status with no text of its own falls back to the general "Processando" instead of
        // showing the raw word.
        QCOMPARE(OnboardingFlowViewState::friendlyStatus("paused"), QStringLiteral("Processando"));

        OnboardingM3uProbeResult r;
        r.message = QStringLiteral("M.");
        r.host = QStringLiteral("h");
        r.username = QStringLiteral("u");
        r.status = QStringLiteral("Active");
        r.expiresAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7));
        r.maxConnections = 2;
        // Zero is a known count, and it is enough for a category to be named. Only a reset
        // optional drops it, as the second half shows: with films and TV reset, "series" alone
        // remains.
        r.liveCategoryCount = 0;
        r.vodCategoryCount = 0;
        r.seriesCategoryCount = 0;
        QCOMPARE(
            OnboardingFlowViewState::probeCardText(r),
            QStringLiteral("M.\nServidor: h\nUsuario: u\nStatus: Active\nVencimento: 05/03/2026 "
                           "09:07\nTelas: 2\nCategorias: filmes, series, TV"));
        r.vodCategoryCount.reset();
        r.liveCategoryCount.reset();
        r.username.reset();
        r.expiresAt.reset();
        QCOMPARE(OnboardingFlowViewState::probeCardText(r),
                 QStringLiteral("M.\nServidor: h\nStatus: Active\nTelas: 2\nCategorias: series"));
        // With all three counts unset the whole line goes, label included.
        r.seriesCategoryCount.reset();
        QVERIFY(!OnboardingFlowViewState::probeCardText(r).contains("Categorias"));

        ImportJobModel job;
        job.status = QStringLiteral("importing");
        // Position 0 is a value and gets its line; an unset position gets none. That makes two
        // lines here, and three further down: status, estimate and imported count.
        job.queuePosition = 0;
        QCOMPARE(OnboardingFlowViewState::importLinesFor(job).size(), 2);  // status and queue
        job.queuePosition.reset();
        job.estimatedItems = 40;
        job.importedCount = 12;
        job.movieCount = 5;
        job.seriesCount = 4;
        job.liveCount = 3;
        const QVariantList lines = OnboardingFlowViewState::importLinesFor(job);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1).toMap().value("label").toString(), QStringLiteral("Itens estimados"));
        // The total comes from importedCount and the parts from their own fields; the numbers are
        // chosen to agree, 5 + 4 + 3 = 12.
        QCOMPARE(lines.at(2).toMap().value("value").toString(),
                 QStringLiteral("12 (5 filmes, 4 series, 3 TV)"));
    }
};

// The cases open windows and send clicks and keys, so they need the GUI application this macro
// creates. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestOnboardingFlow)
#include "tst_onboarding_flow.moc"
