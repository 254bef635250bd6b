// The version gate, the update panel and the optional-update notice, offscreen against a
// gateway on loopback.

#include <QTemporaryDir>
#include <QTest>

#include "../gate/gate_fixture.h"
#include "../prehome/prehome_screen.h"
#include "fake_gateway.h"
#include "platform/process_launch_fake.h"
#include "qml_env.h"
#include "screen_fixture.h"
#include "service/gateway/version_update_service.h"
#include "version_update/version_update_panel_state.h"
#include "version_update/version_update_state.h"
#include "view/prehome/session_gate_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The fake gateway is keyed by these two paths: answers are installed under them and requests are
// counted by them. They have to match what the service asks for, or an override would never be
// hit.
const QString kManifestPath = QStringLiteral("/corvane_updates/update.json");
const QString kInstallerPath = QStringLiteral("/corvane_updates/setup.sh");

// The session view is passed as a Component, so it exists only once the gate builds it. That is
// why the tests can take a missing sessionGateView in the object tree as proof that the gate is
// still closed.
const QByteArray kGate = R"(
VersionUpdateGate {
    focus: true
    child: Component { SessionGateView { anchors.fill: parent; focus: true } }
}
)";

// Builds 17 + 65536 + 1 = 65554 bytes, large enough to be sent in many blocks. The result is the
// same on each call, so a hash taken from one call fits the body served from another.
QByteArray installerBytes() {
    return "#!/bin/sh\nexit 0\n" + QByteArray(64 * 1024, '#') + "\n";
}

// hashOf is the data whose SHA-256 the manifest announces, separate from what the gateway serves
// for the installer. Passing other bytes here is how a case gets a download that completes and
// then fails its check.
QByteArray manifestBytes(const QString& baseUrl, const char* severity, const char* minimum,
                         const QByteArray& hashOf) {
    Json j = Json::object();
    j["app"] = "corvane";
    j["channel"] = "producao";
    j["latest_version"] = "1.0.4";
    j["minimum_supported_version"] = minimum;
    j["severity"] = severity;
    // The markup is deliberate: the optional notice has to show these tags as characters.
    j["title"] = "Corvane 1.0.4 <b>novo</b>";
    // An empty message makes the panel fall back to its own sentence, which
    // requiredUpdateKeepsTheAppOut compares.
    j["message"] = "";
    j["download_url"] = (baseUrl + kInstallerPath).toStdString();
    j["sha256"] =
        QCryptographicHash::hash(hashOf, QCryptographicHash::Sha256).toHex().toStdString();
    j["file_name"] = "Corvane_Setup.sh";
    return QByteArray::fromStdString(j.dump());
}

// The update files live under /corvane_updates/, which does not match this prefix, so fetching the
// manifest or the installer does not count as a gateway call.
bool isGatewayCall(const LoggedRequest& r) {
    return r.path.startsWith(QStringLiteral("/corvane/api/"));
}

}  // namespace

// The update service and VersionUpdateState are process-wide, so the cases share them along with
// the gateway, the launcher and the exit counter. The service is configured once, and init clears
// what a case may have changed. A case installs its answers on the gateway before it loads the
// screen, because loading the gate starts the check.
class TestVersionUpdateGate : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gw;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<TempUserDirs> m_dirs;
    // One folder serves all cases and init does not empty it. wayOutWhileADownloadTrickles expects
    // it to be empty, so a case that leaves an installer behind, as progress may, has to be
    // declared after it.
    QTemporaryDir m_downloads;
    // The service gets the address of this object in initTestCase and records its starts here, so
    // no installer is really run.
    platform::FakeProcessLauncher m_launcher;
    // Counts the calls of the exit callback, which stands in for ending the process.
    int m_exits = 0;

    // Returns null both when nothing has that name and when the object is not a visual item.
    // Callers that dereference the result first wait until the panel is shown.
    static QQuickItem* item(const Screen& s, const char* name) {
        return qobject_cast<QQuickItem*>(findByName(s.root.get(), QString::fromLatin1(name)));
    }
    // isVisible also takes hidden parents into account. A false result does not tell a hidden item
    // from a missing one, so cases that need the item gone ask findByName instead.
    static bool shown(const Screen& s, const char* name) {
        QQuickItem* i = item(s, name);
        return i && i->isVisible();
    }
    // The state belongs to the panel, so the pointer is good only while the panel exists; without
    // a panel it is null.
    static QObject* panelState(const Screen& s) {
        QQuickItem* panel = item(s, "versionUpdatePanel");
        return panel ? qvariant_cast<QObject*>(panel->property("panelState")) : nullptr;
    }
    // A missing item reads as an empty string, so a comparison fails with a message where a null
    // pointer would crash the test.
    static QString textOf(const Screen& s, const char* name) {
        QQuickItem* i = item(s, name);
        return i ? i->property("text").toString() : QString();
    }

    // With badHash the announced digest is that of the installer plus one "x", while
    // serveInstaller still sends the unchanged bytes.
    void serveManifest(const char* severity, const char* minimum, bool badHash = false) {
        const QByteArray bytes = installerBytes();
        m_gw->setGetOverride(kManifestPath,
                             Override::body(200, manifestBytes(m_gw->baseUrl(), severity, minimum,
                                                               badHash ? bytes + "x" : bytes)));
    }
    // The block size sets how long the download lasts: 65554 bytes in blocks of 4096 make 17
    // blocks, 20 ms apart, so roughly a third of a second. Without a length the client cannot work
    // out a fraction.
    void serveInstaller(qint64 blockBytes, bool withLength = true) {
        Override o = Override::body(200, installerBytes());
        o.blockBytes = blockBytes;
        o.blockIntervalMs = 20;
        o.noContentLength = !withLength;
        m_gw->setGetOverride(kInstallerPath, o);
    }

private Q_SLOTS:
    void initTestCase() {
        startScreenTests(m_gw, m_engine, "corvane-version-gate-test-bus");
        QVERIFY(m_downloads.isValid());
        // Short enough for the QTRY waits, which give up after five seconds by default, and long
        // enough for a case to destroy a notice host before its time is up.
        VersionUpdateUiTimings::defaults().noticeDelay = 300ms;
        VersionUpdateService::Options options;
        options.timings.manifestHead = 3s;
        // The slowest download here sends a block every 100 ms, well inside this limit, so it
        // stays busy until the user leaves.
        options.timings.downloadStall = 3s;
        options.downloadsFolder = m_downloads.path();
        options.launcher = &m_launcher;
        options.exitApp = [this] { ++m_exits; };
        // Has to run before the first screen is loaded, so that the first check already uses the
        // fake launcher, the counted exit and the temporary folder.
        VersionUpdateService::configureInstance(options);
    }

    // Without the reset, a result or a dismissed notice from one case would carry over to the
    // next. The starts and exits are cleared because the cases compare totals, not differences.
    void init() {
        startScreenCase(*m_gw, m_dirs);
        VersionUpdateState::instance().reset();
        m_launcher.starts.clear();
        m_exits = 0;
    }

    void cleanup() { m_dirs.reset(); }

    void requiredUpdateKeepsTheAppOut() {
        // With this session and a selected profile the app would go on to the home screen, as the
        // optional case shows, so a missing session view is the work of the version gate.
        storeSession(makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0}));
        // Either value would be enough to require the update: 1.0.4 is newer than the running
        // 1.0.3 and critical, and 1.0.3 is also below the minimum.
        serveManifest("critical", "1.0.4");
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        QCOMPARE(textOf(s, "versionUpdateCheckingTitle"),
                 QStringLiteral("Atualizacao obrigatoria"));
        QCOMPARE(textOf(s, "versionUpdateCheckingMessage"),
                 QStringLiteral("Atualize o Corvane para continuar."));
        QVERIFY(shown(s, "versionUpdateIcon"));
        // The required panel uses its own heading; the title in the manifest is not shown here.
        QCOMPARE(textOf(s, "versionUpdateTitle"), QStringLiteral("Atualizacao obrigatoria"));
        QCOMPARE(textOf(s, "versionUpdateVersionLine"), QStringLiteral("1.0.3 producao -> 1.0.4"));
        QCOMPARE(textOf(s, "versionUpdateMessage"),
                 QStringLiteral("Uma nova versao do Corvane esta disponivel."));
        QVERIFY(shown(s, "versionUpdateQuit"));
        QVERIFY(!shown(s, "versionUpdateLater"));
        QVERIFY(!shown(s, "versionUpdateProgress"));
        // The session gate was never built: no restore, no gateway call.
        QVERIFY(!findByName(s.root.get(), QStringLiteral("sessionGateView")));
        for (const LoggedRequest& r : m_gw->requests()) {
            QVERIFY2(!isGatewayCall(r), qPrintable(r.path));
        }
        QCOMPARE(m_gw->countPath(kManifestPath), 1);

        // "Sair" leaves the app, and nothing else.
        clickItem(s.window.get(), item(s, "versionUpdateQuit"));
        // Compared without waiting, so the exit callback has to run within the click itself.
        QCOMPARE(m_exits, 1);
        QCOMPARE(m_launcher.starts.size(), 0);
    }

    void otherDecisionsLetTheAppThrough_data() {
        QTest::addColumn<QByteArray>("manifest");  // "" for a 404
        // The latest version equals the running 1.0.3, so there is nothing to offer.
        QTest::newRow("none") << QByteArray(R"({"app":"corvane","channel":"producao",
            "latest_version":"1.0.3","minimum_supported_version":"1.0.0","severity":"none"})");
        QTest::newRow("optional") << QByteArray(R"({"app":"corvane","channel":"producao",
            "latest_version":"1.0.4","minimum_supported_version":"1.0.0","severity":"optional"})");
        QTest::newRow("unavailable") << QByteArray();
    }
    void otherDecisionsLetTheAppThrough() {
        QFETCH(QByteArray, manifest);
        Override answer =
            manifest.isEmpty() ? Override::body(404, "") : Override::body(200, manifest);
        // The gateway keeps this answer back until releaseHeld, which freezes the check halfway.
        // The card can then be examined without racing the reply.
        answer.held = true;
        m_gw->setGetOverride(kManifestPath, answer);
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        // Wait for the request to arrive first; before that, releaseHeld would have nothing to
        // release.
        QTRY_COMPARE(m_gw->heldCount(), 1);
        // While the check runs: its card, and nothing of the session gate yet.
        QCOMPARE(textOf(s, "versionUpdateCheckingTitle"), QStringLiteral("Verificando versao"));
        QCOMPARE(textOf(s, "versionUpdateCheckingMessage"),
                 QStringLiteral("Confirmando se este app pode continuar."));
        QVERIFY(shown(s, "versionUpdateSpinner"));
        QVERIFY(!findByName(s.root.get(), QStringLiteral("sessionGateView")));
        QCOMPARE(m_gw->requests().size(), 1);

        QCOMPARE(m_gw->releaseHeld(), 1);
        QTRY_VERIFY(findByName(s.root.get(), QStringLiteral("sessionGateView")));
        QVERIFY(!shown(s, "versionUpdateCheckingCard"));
        // This holds for the optional row too: the gate opens without a panel, and the offer is
        // left to the notice.
        QVERIFY(!findByName(s.root.get(), QStringLiteral("versionUpdatePanel")));
        // A 404 also leaves a result behind, so a finished check can be told from one that never
        // ran.
        QVERIFY(VersionUpdateState::instance().lastResult.has_value());
    }

    void optionalNoticeAndItsPostponement() {
        const AuthSessionModel session =
            makeSession(*m_gw, {.kind = "assinante", .selectedProfile = 0});
        storeSession(session);
        // 1.0.4 is newer than 1.0.3, and the minimum of 1.0.0 is met, so the severity decides and
        // the update stays optional.
        serveManifest("optional", "1.0.0");
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QTRY_VERIFY(findByName(s.root.get(), QStringLiteral("homeView")));
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        // Over the home screen, the manifest's own title, as plain text.
        QQuickItem* title = item(s, "versionUpdateTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Corvane 1.0.4 <b>novo</b>"));
        // Under Qt's automatic format the tags would be rendered as bold text, and the text
        // property alone would not reveal it.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(shown(s, "versionUpdateLater"));
        QVERIFY(!shown(s, "versionUpdateQuit"));
        QVERIFY(findByName(s.root.get(), QStringLiteral("homeView")));

        clickItem(s.window.get(), item(s, "versionUpdateLater"));
        QTRY_VERIFY(!findByName(s.root.get(), QStringLiteral("versionUpdatePanel")));
        QVERIFY(VersionUpdateState::instance().optionalNoticeDismissed);

        // Signed out and in again in the same process: a new home screen, no notice.
        QObject* gateView = findByName(s.root.get(), QStringLiteral("sessionGateView"));
        auto* gateState = qvariant_cast<SessionGateViewState*>(gateView->property("gateState"));
        QVERIFY(gateState);
        // Copied before clearSession, which drops it, so that the same session can be handed back
        // to acceptSession.
        const QVariant current = gateState->property("session");
        gateState->clearSession(SessionGateViewState::Mode::Login);
        // The old home screen has to be gone before signing in again, or the next wait would find
        // it and pass at once.
        QTRY_VERIFY(!findByName(s.root.get(), QStringLiteral("homeView")));
        gateState->acceptSession(current);
        QTRY_VERIFY(findByName(s.root.get(), QStringLiteral("homeView")));
        QObject* host = findByName(s.root.get(), QStringLiteral("versionUpdateOptionalNoticeHost"));
        QVERIFY(host);
        auto* noticeState = qvariant_cast<QObject*>(host->property("noticeState"));
        // pending stays true while the notice delay runs. Only after it has ended does a missing
        // panel mean that the notice was suppressed and not just late.
        QTRY_VERIFY(!noticeState->property("pending").toBool());
        QVERIFY(!findByName(s.root.get(), QStringLiteral("versionUpdatePanel")));
    }

    void noticeHostGoneBeforeItsTimeShowsNothing() {
        VersionUpdateManifest manifest;
        manifest.latestVersion = QStringLiteral("1.0.4");
        // The host reads the stored result, so no manifest is served and no gate is loaded.
        // Nothing is downloaded here, which is why a version alone is enough.
        VersionUpdateState::instance().store(
            VersionUpdateResult::offering(VersionUpdateDecision::optional, manifest));
        Screen first = loadScreen(*m_engine, "VersionUpdateOptionalNoticeHost { Item {} }");
        QVERIFY(first.root);
        // Destroys the first host inside the 300 ms delay, while its notice is still waiting.
        first.root.reset();
        Screen second = loadScreen(*m_engine, "VersionUpdateOptionalNoticeHost { Item {} }");
        QVERIFY(second.root);
        auto* noticeState = qvariant_cast<QObject*>(second.root->property("noticeState"));
        // The first host must not have used up the notice when it went: the second one starts its
        // own wait and then shows the panel.
        QVERIFY(noticeState->property("pending").toBool());
        QTRY_VERIFY(shown(second, "versionUpdatePanel"));
    }

    void twoQuickPressesStartOneDownload() {
        // The failing hash ends the download without handing over an installer, so the panel
        // remains and its state can still be read afterwards.
        serveManifest("critical", "1.0.4", /*badHash=*/true);
        serveInstaller(4096);
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        QQuickItem* install = item(s, "versionUpdateInstall");
        clickItem(s.window.get(), install);
        clickItem(s.window.get(), install);
        QObject* state = panelState(s);
        // Checked without waiting: the first click has to set busy before it returns, or the
        // second one could slip in.
        QVERIFY(state->property("busy").toBool());
        // Calls the state directly, past the disabled button, so the guard in the state itself is
        // exercised as well.
        QMetaObject::invokeMethod(state, "downloadAndInstall");
        // Busy: "Atualizar agora" is disabled, "Sair" stays the way out, the progress and
        // its line are shown.
        QVERIFY(!install->isEnabled());
        QVERIFY(item(s, "versionUpdateQuit")->isEnabled());
        QVERIFY(shown(s, "versionUpdateProgress"));
        QCOMPARE(textOf(s, "versionUpdateProgressText"),
                 QStringLiteral("Baixando e validando instalador..."));
        // The counts are read only after the download has ended, so a second start that was merely
        // delayed would be caught.
        QTRY_VERIFY(!state->property("busy").toBool());
        // This counts the starts in the state and the next line the requests at the server, so a
        // duplicate shows up on either side.
        QCOMPARE(state->property("downloadsStarted").toInt(), 1);
        QCOMPARE(m_gw->countPath(kInstallerPath), 1);
    }

    // A download that a server trickles out keeps the panel's way out: "Sair" on the
    // required panel ends the app, "Depois" on the optional one closes the panel and ends
    // the download with it (its temporary file goes too).
    void wayOutWhileADownloadTrickles_data() {
        QTest::addColumn<bool>("required");
        QTest::newRow("required: Sair") << true;
        QTest::newRow("optional: Depois") << false;
    }
    void wayOutWhileADownloadTrickles() {
        QFETCH(bool, required);
        // 65554 bytes in blocks of 64 make 1025 blocks, over 100 seconds at 100 ms each. The
        // download cannot finish by itself while the case runs.
        Override trickle = Override::body(200, installerBytes());
        trickle.blockBytes = 64;
        trickle.blockIntervalMs = 100;
        m_gw->setGetOverride(kInstallerPath, trickle);
        Screen s;
        if (required) {
            serveManifest("critical", "1.0.4");
            s = loadScreen(*m_engine, kGate);
        } else {
            // Without the gate there is no manifest to fetch, so the address, hash and file name
            // are filled in by hand. The hash is the right one, so a mismatch cannot be what ends
            // the download.
            VersionUpdateManifest manifest;
            manifest.latestVersion = QStringLiteral("1.0.4");
            manifest.downloadUrl = m_gw->baseUrl() + kInstallerPath;
            manifest.sha256 = QString::fromLatin1(
                QCryptographicHash::hash(installerBytes(), QCryptographicHash::Sha256).toHex());
            manifest.fileName = QStringLiteral("Corvane_Setup.sh");
            VersionUpdateState::instance().store(
                VersionUpdateResult::offering(VersionUpdateDecision::optional, manifest));
            s = loadScreen(*m_engine, "VersionUpdateOptionalNoticeHost { Item {} }");
        }
        QVERIFY(s.root);
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        QObject* state = panelState(s);
        clickItem(s.window.get(), item(s, "versionUpdateInstall"));
        // Makes sure the request has reached the server, so the way out is pressed during a real
        // transfer.
        QTRY_COMPARE(m_gw->countPath(kInstallerPath), 1);
        QVERIFY(state->property("busy").toBool());
        const char* wayOut = required ? "versionUpdateQuit" : "versionUpdateLater";
        QVERIFY(shown(s, wayOut));
        QVERIFY(item(s, wayOut)->isEnabled());
        QVERIFY(!item(s, "versionUpdateInstall")->isEnabled());
        clickItem(s.window.get(), item(s, wayOut));
        if (required) {
            QCOMPARE(m_exits, 1);
        } else {
            QTRY_VERIFY(!findByName(s.root.get(), QStringLiteral("versionUpdatePanel")));
            QVERIFY(VersionUpdateState::instance().optionalNoticeDismissed);
            // Hidden and system files are listed too, so a partial file counts under whatever name
            // it has. The wait allows for a removal that comes after the panel has closed.
            QTRY_VERIFY(QDir(m_downloads.path())
                            .entryList(QDir::Files | QDir::Hidden | QDir::System)
                            .isEmpty());
            // Postponing closes the notice but keeps the app running.
            QCOMPARE(m_exits, 0);
        }
        // On neither way out may a partly received installer be started.
        QCOMPARE(m_launcher.starts.size(), 0);
    }

    void failureOnTheRequiredPanel() {
        serveManifest("critical", "1.0.4", /*badHash=*/true);
        serveInstaller(16 * 1024);
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        clickItem(s.window.get(), item(s, "versionUpdateInstall"));
        QTRY_VERIFY(shown(s, "versionUpdateError"));
        // The service's own message reaches the panel unchanged.
        QCOMPARE(textOf(s, "versionUpdateError"),
                 QString::fromLatin1(VersionUpdateService::kHashMismatch));
        // The button is enabled again, so the user can try once more after a failure.
        QVERIFY(item(s, "versionUpdateInstall")->isEnabled());
        QVERIFY(item(s, "versionUpdateQuit")->isEnabled());
        QVERIFY(!shown(s, "versionUpdateProgress"));
        QVERIFY(shown(s, "versionUpdatePanel"));
        QCOMPARE(m_launcher.starts.size(), 0);
        QCOMPARE(m_exits, 0);
        // A failed update does not open the gate: the session view is still not built.
        QVERIFY(!findByName(s.root.get(), QStringLiteral("sessionGateView")));
    }

    void progress_data() {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("known size") << true;
        QTest::newRow("unknown size") << false;
    }
    void progress() {
        QFETCH(bool, withLength);
        serveManifest("critical", "1.0.4");
        // Blocks of 8 KiB split the 65554 bytes into 9, enough for the more than three reports
        // expected below.
        serveInstaller(8 * 1024, withLength);
        Screen s = loadScreen(*m_engine, kGate);
        QVERIFY(s.root);
        QTRY_VERIFY(shown(s, "versionUpdatePanel"));
        // The typed pointer is needed for the signal connection and the accessors; a plain QObject
        // would offer only properties.
        auto* state = qobject_cast<VersionUpdatePanelState*>(panelState(s));
        QVERIFY(state);
        QList<double> seen;
        QList<bool> known;
        QList<bool> moving;
        QQuickItem* bar = item(s, "versionUpdateProgress");
        // Every report as the panel shows it.
        connect(state, &VersionUpdatePanelState::changed, this, [&] {
            // Changes outside a running download are left out, so the lists hold just the values
            // of the transfer. The three lists grow together and share their indexes.
            if (state->busy()) {
                seen.append(state->progressValue());
                known.append(state->progressKnown());
                moving.append(bar->property("indeterminate").toBool());
            }
        });
        clickItem(s.window.get(), item(s, "versionUpdateInstall"));
        // Until the installer was handed over.
        QTRY_COMPARE(m_exits, 1);
        QCOMPARE(m_exits, 1);
        QCOMPARE(m_launcher.starts.size(), 1);
        // The file is started under the name from the manifest, inside the configured folder.
        QCOMPARE(m_launcher.starts[0].program,
                 m_downloads.path() + QStringLiteral("/Corvane_Setup.sh"));
        QVERIFY(seen.size() > 3);
        if (withLength) {
            // Starting at the second record gives seen[i - 1] a predecessor and leaves out the
            // first report, for which the size need not be known yet.
            for (qsizetype i = 1; i < seen.size(); ++i) {
                QVERIFY(known[i]);
                QVERIFY(!moving[i]);
                QVERIFY(seen[i] >= seen[i - 1]);
            }
            // A middle record strictly between 0 and 1 shows that the bar really advances; a jump
            // from 0 straight to 1 would satisfy the loop above.
            QVERIFY(seen[seen.size() / 2] > 0.0 && seen[seen.size() / 2] < 1.0);
            QCOMPARE(seen.constLast(), 1.0);
        } else {
            for (qsizetype i = 1; i < seen.size(); ++i) {
                // Without a length the bar has to stay indeterminate; the values themselves are
                // not compared.
                QVERIFY(!known[i]);
                QVERIFY(moving[i]);
            }
        }
    }
};

QTEST_MAIN(TestVersionUpdateGate)
#include "tst_version_update_gate.moc"
