// The profile picker, loaded offscreen against the development gateway.
#include <QTest>

#include "../gate/gate_fixture.h"
#include "fake_gateway.h"
#include "prehome_screen.h"
#include "qml_env.h"
#include "run_task.h"
#include "screen_fixture.h"
#include "service/desktop/cached_image_provider.h"
#include "service/desktop/sessao_service.h"
#include "service/desktop/session_storage_service.h"
#include "test_env.h"
#include "view/prehome/profile_selection_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// No session is given in the QML: showPicker sets it afterwards from C++, so the picker also has
// to handle being created without one.
const QByteArray kGatedPicker = R"(
FocusScope {
    property int acceptedCount: 0
    property var lastSession
    ProfileSelectionView {
        objectName: "picker"
        anchors.fill: parent
        focus: true
        onSessionAccepted: (s) => { parent.lastSession = s; parent.acceptedCount++ }
    }
}
)";

}  // namespace

// Every case with a screen goes through showPicker and then reads the cards by their index names,
// "profileCard0" upwards. Outcomes are checked at the owner's counter, in the stored session and
// in the requests counted by the gateway.
class TestProfileSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    // Destroyed before the gateway, which the pictures are loaded from while the engine lives.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;

    // The session is stored before the picker gets it, because choosing a profile needs a stored
    // session; without one the choice ends in "Sessao expirada.". If loading failed, the empty
    // Screen is returned and the caller's check on root reports it.
    Screen showPicker(const AuthSessionModel& session) {
        storeSession(session);
        Screen s = loadScreen(*m_engine, kGatedPicker);
        if (s.root) {
            s.object(QStringLiteral("picker"))
                ->setProperty("session", QVariant::fromValue(session));
        }
        return s;
    }

private Q_SLOTS:
    void initTestCase() { startScreenTests(m_gw, m_engine, "corvane-picker-test-bus"); }

    void init() { startScreenCase(*m_gw, m_dirs); }

    void cleanup() { m_dirs.reset(); }

    void showsOneCardPerProfileWithCachedAvatars() {
        const AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        Screen s = showPicker(session);
        QVERIFY(s.root);
        QCOMPARE(s.item(QStringLiteral("profileAccountLogin"))->property("text").toString(),
                 QStringLiteral("demo"));
        QStringList names;
        // Card i belongs to profile i, so both the order and the number of cards are checked
        // against the session.
        for (int i = 0; i < session.profiles.size(); ++i) {
            QQuickItem* card = s.item(QStringLiteral("profileCard%1").arg(i));
            QVERIFY(card);
            names << findByName(card, QStringLiteral("profileName"))->property("text").toString();
            QObject* avatar = findByName(card, QStringLiteral("profileAvatar"));
            QCOMPARE(avatar->property("bucket").toString(), QStringLiteral("profiles"));
            QCOMPARE(avatar->property("url").toString(), session.profiles[i].avatarUrlText());
            // "ready" shows that the picture was really loaded and not only that its address was
            // set. Loading takes time, so this is polled for each card.
            QVERIFY(waitUntil(
                [&] { return avatar->property("phase").toString() == QLatin1String("ready"); }));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bruno"),
                                     QStringLiteral("Kids")}));
        // Three profiles use the indices 0 to 2, so index 3 must find nothing.
        QVERIFY(!s.item(QStringLiteral("profileCard3")));
        // The first card holds the keyboard focus.
        QVERIFY(
            waitUntil([&] { return s.item(QStringLiteral("profileCard0"))->hasActiveFocus(); }));
    }

    // Only absolute http and https addresses pass, and they pass unchanged. Everything else
    // becomes an empty string, so a profile cannot make the picker open local files, built-in
    // resources or inline data.
    void avatarUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("http") << "http://127.0.0.1:1/a.png"
                              << "http://127.0.0.1:1/a.png";
        QTest::newRow("https") << "https://cdn.example/a.png"
                               << "https://cdn.example/a.png";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("qrc") << "qrc:/qt/qml/Corvane/LoginView.qml"
                             << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA"
                              << "";
        // A path without a scheme is dropped as well; it is not completed with the gateway's
        // address.
        QTest::newRow("relative") << "/avatars/1.png"
                                  << "";
    }

    void avatarUrls() {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(ProfileSelectionViewState::safeAvatarUrl(url), shown);
    }

    void cardWithoutUsableAvatarShowsThePersonIcon() {
        AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        // The first profile has no address and the second has one that is rejected. Both have to
        // end up with the same icon.
        session.profiles[0].avatarUrl.reset();
        session.profiles[1].avatarUrl = QStringLiteral("file:///etc/passwd");
        session.profiles[2].name =
            QStringLiteral("Um nome de perfil comprido demais para o cartao");
        Screen s = showPicker(session);
        QVERIFY(s.root);
        for (int i : {0, 1}) {
            QQuickItem* card = s.item(QStringLiteral("profileCard%1").arg(i));
            QVERIFY(qobject_cast<QQuickItem*>(findByName(card, QStringLiteral("profilePersonIcon")))
                        ->isVisible());
            auto* avatar =
                qobject_cast<QQuickItem*>(findByName(card, QStringLiteral("profileAvatar")));
            QVERIFY(!avatar->isVisible());
            // The empty address is what the picture item receives, even for the second profile,
            // whose session data still holds the file address.
            QCOMPARE(avatar->property("url").toString(), QString());
        }
        auto* longName = qobject_cast<QQuickItem*>(
            findByName(s.item(QStringLiteral("profileCard2")), QStringLiteral("profileName")));
        // Truncated with a line count of 1 means that the long name is cut off on its line and not
        // wrapped, so the card keeps its height.
        QVERIFY(longName->property("truncated").toBool());
        QCOMPARE(longName->property("lineCount").toInt(), 1);
    }

    void selectionGoesToTheOwner() {
        const AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        Screen s = showPicker(session);
        QVERIFY(s.root);
        // Tab moves on from the focused card, so the test has to wait until the first one has the
        // focus.
        QVERIFY(
            waitUntil([&] { return s.item(QStringLiteral("profileCard0"))->hasActiveFocus(); }));
        QTest::keyClick(s.window.get(), Qt::Key_Tab);
        QVERIFY(s.item(QStringLiteral("profileCard1"))->hasActiveFocus());
        QTest::keyClick(s.window.get(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
        const auto accepted = s.root->property("lastSession").value<AuthSessionModel>();
        QVERIFY(accepted.selectedProfile);
        QCOMPARE(accepted.selectedProfile->id, session.profiles[1].id);
        // The chosen id has to agree in three places: the session given to the owner, the stored
        // session and the request sent to the gateway.
        QCOMPARE(SessaoService::instance().session()->selectedProfile->id, session.profiles[1].id);
        QCOMPARE(
            m_gw->requests(QStringLiteral("player_perfil_selecionar")).first().json["profile_id"],
            session.profiles[1].id);
    }

    void twoQuickTapsSelectOnlyTheFirst() {
        const AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        Screen s = showPicker(session);
        QVERIFY(s.root);
        // The delay keeps the first choice pending while the second click lands. Without it the
        // first could be finished before the second starts.
        m_gw->setOverride(QStringLiteral("player_perfil_selecionar"), Override::delayed(300));
        clickItem(s.window.get(), s.item(QStringLiteral("profileCard0")));
        clickItem(s.window.get(), s.item(QStringLiteral("profileCard2")));
        // The answer took its 300 ms: a second choice sent at the click has long arrived.
        QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
        QCOMPARE(m_gw->count(QStringLiteral("player_perfil_selecionar")), 1);
        // The count alone would not tell which click won: the id shows that it was card 0 and not
        // card 2.
        QCOMPARE(s.root->property("lastSession").value<AuthSessionModel>().selectedProfile->id,
                 session.profiles[0].id);
    }

    void failedSelectionShowsTheErrorUnderTheCards_data() {
        QTest::addColumn<bool>("loggedOut");
        QTest::addColumn<QString>("message");
        // The first message is the one set on the gateway's answer below; the second appears
        // because the service has no session left to select a profile in.
        QTest::newRow("gateway refuses") << false << "Perfil nao encontrado.";
        QTest::newRow("no stored session") << true << "Sessao expirada.";
    }

    void failedSelectionShowsTheErrorUnderTheCards() {
        QFETCH(bool, loggedOut);
        QFETCH(QString, message);
        // A session that already names a profile: a failure must still not move on.
        const AuthSessionModel session =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        Screen s = showPicker(session);
        QVERIFY(s.root);
        if (loggedOut) {
            // Cleared only after the picker is on screen: it still shows its cards from the
            // session it was given, while the service no longer has one.
            runTask(SessaoService::instance().clear());
        } else {
            // The override holds for one request, so the second tap at the end gets the gateway's
            // normal answer.
            m_gw->setOverrideOnce(QStringLiteral("player_perfil_selecionar"),
                                  Override::error(QStringLiteral("Perfil nao encontrado.")));
        }
        clickItem(s.window.get(), s.item(QStringLiteral("profileCard1")));
        QQuickItem* error = s.item(QStringLiteral("profileError"));
        QVERIFY(waitUntil([&] { return error->isVisible(); }));
        QCOMPARE(error->property("text").toString(), message);
        // Failure is not reported to the owner, and the cards stay visible so that another choice
        // can be made.
        QCOMPARE(s.root->property("acceptedCount").toInt(), 0);
        QVERIFY(s.item(QStringLiteral("profileCard1"))->isVisible());
        // Retrying makes sense only in the gateway row; with the session cleared, another tap
        // would fail the same way.
        if (!loggedOut) {
            // Tapping again clears the error as it starts, and now succeeds.
            clickItem(s.window.get(), s.item(QStringLiteral("profileCard1")));
            QVERIFY(waitUntil([&] { return s.root->property("acceptedCount").toInt() == 1; }));
            QVERIFY(!error->isVisible());
        }
    }

    void emptyProfileListShowsNoCard() {
        AuthSessionModel session = makeSession(*m_gw, {.kind = "assinante"});
        // The account stays in place and only the profile list is emptied, so the login is still
        // shown above an empty row.
        session.profiles.clear();
        Screen s = showPicker(session);
        QVERIFY(s.root);
        QCOMPARE(s.item(QStringLiteral("profileAccountLogin"))->property("text").toString(),
                 QStringLiteral("demo"));
        QVERIFY(!s.item(QStringLiteral("profileCard0")));
        // The error item exists but stays hidden: an empty list is not treated as a failure.
        QVERIFY(!s.item(QStringLiteral("profileError"))->isVisible());
    }
};

QTEST_MAIN(TestProfileSelection)
#include "tst_profile_selection.moc"
