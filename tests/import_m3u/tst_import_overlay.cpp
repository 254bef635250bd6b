// The import overlay, stepped: the countdown and its one automatic recovery, the
// repeatable "Retomar recuperacao", the catalogue preparation after a finished job, the
// job reports, the link field, and that a removed overlay calls and sends nothing. Then
// the real QML offscreen: Escape, enabled states and clicks outside the card.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "fake_gateway.h"
#include "import_m3u/import_recovery_overlay_state.h"
#include "import_test_util.h"
#include "qml_env.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kRecover = QStringLiteral("player_m3u_recuperar_ultima_importacao");
const QString kSchedule = QStringLiteral("player_m3u_agendar_url");
const QString kStatus = QStringLiteral("player_m3u_status_importacao");

ImportOverlayTimings fast() {
    return ImportOverlayTimings{std::chrono::milliseconds(25),
                                ImportTimings{std::chrono::milliseconds(60)}};
}

AuthSessionModel sessionFor(const QString& token) {
    AuthSessionModel s;
    s.accessToken = token;
    return s;
}

QString reportText(const QVariant& v) {
    const auto j = v.value<ImportJobModel>();
    return QStringLiteral("%1:%2:%3").arg(j.id).arg(j.status).arg(j.importedCount);
}

}  // namespace

class TestImportOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<ImportGatewayHand> m_hand;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // A fresh account whose onboarding import failed on the gateway; its job as handed
    // in by the home screen.
    ImportJobModel failedOnboarding(QString* token, bool recoverable) {
        qint64 account = 0;
        *token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "onboarding_initial",
                                                    m_hand->store().demoListUrl(), &reason);
        m_hand->store().job(id)->status = QStringLiteral("failed");
        ImportJobModel job =
            ImportJobModel::fromJson(m_hand->store().jobJson(*m_hand->store().job(id)));
        job.recoverable = recoverable;
        return job;
    }

private Q_SLOTS:
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_hand = std::make_unique<ImportGatewayHand>(*m_gateway);
        m_engine = makeQmlEngine();
    }
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    // Not recoverable: the button counts 10..1 disabled, Escape does nothing, then one
    // automatic recovery; the button then hides.
    void countdownThenOneAutomaticRecovery() {
        QString token;
        const ImportJobModel failed = failedOnboarding(&token, false);
        ImportRecoveryOverlayState s(fast());
        s.setSession(sessionFor(token));
        s.setModeValue(ImportOverlayMode::OnboardingRecovery);
        s.setGivenJob(failed);
        QSignalSpy hides(&s, &ImportRecoveryOverlayState::hideRequested);
        QList<int> seconds;
        QStringList buttons;
        connect(&s, &ImportRecoveryOverlayState::changed, this, [&] {
            if (seconds.isEmpty() || seconds.last() != s.countdownSeconds()) {
                seconds.append(s.countdownSeconds());
                if (s.countdownSeconds() > 0) {
                    buttons.append(s.onboardingButtonText() +
                                   (s.onboardingButtonEnabled() ? "+" : "-"));
                    s.escapePressed();
                    s.onboardingButtonClicked();
                }
            }
        });
        s.start();
        QVERIFY(s.countdownIsActive());
        QVERIFY(!s.canHide());
        QTRY_COMPARE(m_gateway->count(kRecover), 1);
        QCOMPARE(seconds, QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        QCOMPARE(buttons.first(), QStringLiteral("A recuperacao comeca em 10 s-"));
        QCOMPARE(buttons.last(), QStringLiteral("A recuperacao comeca em 1 s-"));
        QCOMPARE(hides.count(), 0);
        QCOMPARE(m_gateway->requests(kRecover).first().json["origin_context"].get<std::string>(),
                 "onboarding_auto_recovery");
        QTRY_VERIFY(!s.busy());
        // No load of the last import while counting down: every status asks for the job.
        for (const LoggedRequest& r : m_gateway->requests(kStatus)) {
            QVERIFY(r.json.contains("job_id"));
        }
        QVERIFY(!s.countdownIsActive());
        QVERIFY(s.canHide());
        QCOMPARE(s.onboardingButtonText(), QStringLiteral("Ocultar esta tela"));
        QVERIFY(s.onboardingButtonEnabled());
        s.onboardingButtonClicked();
        QCOMPARE(hides.count(), 1);
        QVERIFY(m_hand->runToEnd(s.controller()->job()->id));
        QTRY_VERIFY(!s.controller()->following());
        QCOMPARE(m_gateway->count(kRecover), 1);
        s.end();
    }

    // Recoverable: "Retomar recuperacao" during the countdown sends at once, and the
    // automatic one never follows.
    void retrySendsAtOnceAndNoAutomaticFollows() {
        QString token;
        const ImportJobModel failed = failedOnboarding(&token, true);
        ImportOverlayTimings t = fast();
        t.tick = std::chrono::milliseconds(40);
        ImportRecoveryOverlayState s(t);
        s.setSession(sessionFor(token));
        s.setModeValue(ImportOverlayMode::OnboardingRecovery);
        s.setGivenJob(failed);
        s.start();
        QCOMPARE(s.onboardingButtonText(), QStringLiteral("Retomar recuperacao"));
        QVERIFY(s.onboardingButtonEnabled());
        s.onboardingButtonClicked();
        QCOMPARE(s.countdownSeconds(), 0);
        QVERIFY(s.autoRecoveryStarted());
        QTRY_COMPARE(m_gateway->count(kRecover), 1);
        QTRY_VERIFY(!s.busy());
        // Ten ticks' worth later there is still one recovery.
        QVERIFY(!waitUntil([&] { return m_gateway->count(kRecover) > 1; },
                           std::chrono::milliseconds(600)));
        // The recovery fails again (its link is gone): no new countdown, the button
        // resumes again, and each press queues one more.
        const qint64 id = s.controller()->job()->id;
        m_hand->store().job(id)->status = QStringLiteral("failed");
        QTRY_VERIFY(s.controller()->job()->isFailed());
        QVERIFY(!s.countdownIsActive());
        QCOMPARE(s.onboardingButtonText(), QStringLiteral("Retomar recuperacao"));
        s.onboardingButtonClicked();
        QTRY_COMPARE(m_gateway->count(kRecover), 2);
        QTRY_VERIFY(!s.busy());
        QVERIFY(m_hand->runToEnd(s.controller()->job()->id));
        QTRY_VERIFY(!s.controller()->following());
        s.end();
    }

    // A finished job handed in: 5 preparation ticks after the first frame, Escape and the
    // button inert meanwhile, then one onRecoveryFinished with the job.
    void finishedJobPrepares() {
        ImportJobModel done;
        done.id = 91;
        done.status = QStringLiteral("finished");
        done.originContext = QStringLiteral("onboarding_auto_recovery");
        m_gateway->setOverride(kStatus, Override::success(Json{{"job", nullptr}}));
        ImportRecoveryOverlayState s(fast());
        s.setSession(sessionFor(m_hand->freshAccount()));
        s.setModeValue(ImportOverlayMode::OnboardingRecovery);
        s.setGivenJob(done);
        QSignalSpy finished(&s, &ImportRecoveryOverlayState::recoveryFinishedRequested);
        QSignalSpy hides(&s, &ImportRecoveryOverlayState::hideRequested);
        QList<int> seconds;
        connect(&s, &ImportRecoveryOverlayState::changed, this, [&] {
            if (s.preparingCatalog() &&
                (seconds.isEmpty() || seconds.last() != s.preparationSeconds())) {
                seconds.append(s.preparationSeconds());
                QVERIFY(!s.canHide());
                QVERIFY(!s.onboardingButtonEnabled());
                s.escapePressed();
                s.onboardingButtonClicked();
            }
        });
        s.start();
        s.firstFrameShown();
        QVERIFY(s.preparingCatalog());
        QTRY_VERIFY(s.catalogPrepared());
        QCOMPARE(seconds, QList<int>({5, 4, 3, 2, 1}));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(hides.count(), 0);
        QCOMPARE(s.onboardingButtonText(), QStringLiteral("Explorar seu catalogo"));
        QTRY_VERIFY(s.onboardingButtonEnabled());
        s.escapePressed();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<ImportJobModel>().id, 91);
        QCOMPARE(hides.count(), 0);
        s.end();
    }

    // The first report comes after the first frame with the handed-in job; then the first
    // notification carrying a job, then only changes of id, status or imported count.
    void jobReports() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "onboarding_initial",
                                                    m_hand->store().demoListUrl(), &reason);
        const ImportJobModel given =
            ImportJobModel::fromJson(m_hand->store().jobJson(*m_hand->store().job(id)));
        ImportRecoveryOverlayState s(fast());
        s.setSession(sessionFor(token));
        s.setModeValue(ImportOverlayMode::OnboardingRecovery);
        s.setGivenJob(given);
        QStringList reports;
        connect(&s, &ImportRecoveryOverlayState::jobReported, this,
                [&](const QVariant& job) { reports.append(reportText(job)); });
        QSignalSpy finished(&s, &ImportRecoveryOverlayState::recoveryFinishedRequested);
        // The load's first notification carries the handed-in job (the hash starts absent).
        s.start();
        QVERIFY(!s.countdownIsActive());  // running: loads the last import instead
        const QString first = QStringLiteral("%1:pending:0").arg(id);
        QCOMPARE(reports, QStringList({first}));
        s.firstFrameShown();
        s.firstFrameShown();
        QCOMPARE(reports, QStringList({first, first}));
        QTRY_VERIFY(!s.busy());
        QCOMPARE(reports.size(), 2);  // the loaded job is the same
        QVERIFY(m_hand->runToEnd(id));
        QTRY_VERIFY(s.preparingCatalog());
        QTRY_VERIFY(s.catalogPrepared());
        QVERIFY(reports.last().startsWith(QStringLiteral("%1:finished:").arg(id)));
        QStringList distinct = reports;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), reports.size() - 1);  // only the first-frame report repeats
        QVERIFY(reports.size() >= 3);
        s.escapePressed();
        QCOMPARE(finished.count(), 1);
        s.end();
    }

    // Manual mode: the last import's link fills an empty field; a typed one stays; an
    // empty field sends nothing; the blocked line of the seeded demo account.
    void manualLinkAndBlockedLine() {
        ImportRecoveryOverlayState s(fast());
        s.setSession(sessionFor(m_gateway->demoToken()));
        s.start();
        QTRY_VERIFY(s.hasJob());
        QTRY_VERIFY(!s.busy());
        QCOMPARE(s.linkText(), m_hand->store().demoListUrl());
        QVERIFY(!s.allowed());
        QVERIFY2(s.blockedMessage().startsWith(
                     QStringLiteral("Proxima reimportacao manual disponivel em ")),
                 qPrintable(s.blockedMessage()));
        QVERIFY(!s.usesOnboardingVisual());
        QVERIFY(s.canHide());
        s.end();

        ImportRecoveryOverlayState typed(fast());
        typed.setSession(sessionFor(m_gateway->demoToken()));
        typed.setLinkText(QStringLiteral("http://127.0.0.1:1/minha"));
        typed.start();
        QTRY_VERIFY(typed.hasJob());
        QCOMPARE(typed.linkText(), QStringLiteral("http://127.0.0.1:1/minha"));
        typed.end();

        ImportRecoveryOverlayState empty(fast());
        empty.setSession(sessionFor(m_hand->freshAccount()));
        empty.start();
        QTRY_VERIFY(!empty.busy());
        QVERIFY(!empty.hasJob());
        QVERIFY(empty.allowed());
        empty.setLinkText(QStringLiteral("   "));
        empty.scheduleManualImport();
        QVERIFY(!empty.busy());
        QCOMPARE(m_gateway->count(kSchedule), 0);
        empty.setLinkText(QStringLiteral(" ") + m_hand->store().demoListUrl() + " ");
        empty.scheduleManualImport();
        QTRY_COMPARE(m_gateway->count(kSchedule), 1);
        QCOMPARE(m_gateway->requests(kSchedule).first().json["url"].get<std::string>(),
                 m_hand->store().demoListUrl().toStdString());
        QTRY_VERIFY(empty.hasJob());
        QVERIFY(empty.working());
        QVERIFY(m_hand->runToEnd(empty.controller()->job()->id));
        QTRY_VERIFY(!empty.working());
        empty.end();
    }

    // A running job handed in whose first load fails: the error shows, and the overlay
    // goes on following that job until it has finished.
    void aFailedFirstLoadStillFollowsTheRunningJob() {
        qint64 account = 0;
        const QString token = m_hand->freshAccount(&account);
        QString reason;
        const qint64 id = *m_hand->store().schedule(account, "onboarding_initial",
                                                    m_hand->store().demoListUrl(), &reason);
        const ImportJobModel running =
            ImportJobModel::fromJson(m_hand->store().jobJson(*m_hand->store().job(id)));
        QVERIFY(running.isRunning());
        ImportRecoveryOverlayState s(fast());
        s.setSession(sessionFor(token));
        s.setModeValue(ImportOverlayMode::OnboardingRecovery);
        s.setGivenJob(running);
        m_gateway->setOverrideOnce(kStatus, Override::body(500, "down"));
        s.start();
        QVERIFY(!s.countdownIsActive());
        QTRY_VERIFY(!s.busy());
        QCOMPARE(s.controller()->errorText(), QStringLiteral("Servidor indisponivel no momento."));
        QCOMPARE(s.controller()->job()->id, id);
        // The next status requests ask for the job shown.
        QTRY_VERIFY(m_gateway->count(kStatus) >= 2);
        QCOMPARE(m_gateway->requests(kStatus).at(1).json.value("job_id", qint64(0)), id);
        QVERIFY(m_hand->runToEnd(id));
        QTRY_VERIFY(s.jobFinished());
        QTRY_VERIFY(s.preparingCatalog() || s.catalogPrepared());
        QVERIFY(!s.controller()->following());
        s.end();
    }

    // Removed while a recovery is polled: no request and no callback afterwards.
    void removedWhilePolling() {
        QString token;
        const ImportJobModel failed = failedOnboarding(&token, true);
        auto s = std::make_unique<ImportRecoveryOverlayState>(fast());
        s->setSession(sessionFor(token));
        s->setModeValue(ImportOverlayMode::OnboardingRecovery);
        s->setGivenJob(failed);
        s->start();
        s->onboardingButtonClicked();
        QTRY_VERIFY(s->controller()->following());
        QSignalSpy reports(s.get(), &ImportRecoveryOverlayState::jobReported);
        QSignalSpy hides(s.get(), &ImportRecoveryOverlayState::hideRequested);
        QSignalSpy changed(s.get(), &ImportRecoveryOverlayState::changed);
        s->end();
        QVERIFY(!s->controller()->following());
        m_gateway->clearLog();
        QVERIFY(!waitUntil([&] { return m_gateway->count(kStatus) > 0; },
                           std::chrono::milliseconds(300)));
        s->escapePressed();
        s->onboardingButtonClicked();
        QCOMPARE(reports.count(), 0);
        QCOMPARE(hides.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_gateway->count(kRecover), 0);
        s.reset();
    }

    // The real overlay over a plain item: Escape hides in the manual look, the blocked
    // reimport is disabled, and a click outside the card reaches nothing beneath.
    void qmlOverlayOffscreen() {
        QQuickWindow window;
        window.resize(1100, 760);
        auto* base = new QQuickItem(window.contentItem());
        base->setSize(QSizeF(1100, 760));
        int clicksBeneath = 0;
        auto* beneath = qobject_cast<QQuickItem*>(
            createComponent(*m_engine, QStringLiteral("AppButton"),
                            {{QStringLiteral("text"), QStringLiteral("Abaixo")}}));
        QVERIFY(beneath);
        beneath->setParentItem(base);
        beneath->setPosition(QPointF(10, 10));
        connect(beneath, SIGNAL(clicked()), this, SLOT(noop()));
        QMetaObject::Connection c =
            connect(this, &TestImportOverlay::beneathClicked, this, [&] { ++clicksBeneath; });
        auto* overlay = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("ImportRecoveryOverlay"),
            {{QStringLiteral("session"), QVariant::fromValue(sessionFor(m_gateway->demoToken()))}},
            base));
        QVERIFY(overlay);
        overlay->setParentItem(base);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* state = overlay->property("overlayState").value<ImportRecoveryOverlayState*>();
        QVERIFY(state);
        QTRY_VERIFY(state->hasJob() && !state->busy());
        auto* reimport = qobject_cast<QQuickItem*>(findByName(overlay, "importReimportButton"));
        auto* back = qobject_cast<QQuickItem*>(findByName(overlay, "importBackButton"));
        auto* field = qobject_cast<QQuickItem*>(findByName(overlay, "importLinkField"));
        auto* blocked = qobject_cast<QQuickItem*>(findByName(overlay, "importBlockedMessage"));
        QVERIFY(reimport && back && field && blocked);
        QVERIFY(!reimport->isEnabled());
        QVERIFY(back->isEnabled());
        QVERIFY(field->isEnabled());
        QVERIFY(blocked->isVisible());
        QCOMPARE(field->property("text").toString(), m_hand->store().demoListUrl());
        auto* card = qobject_cast<QQuickItem*>(findByName(overlay, "importOverlayCard"));
        QVERIFY(card->width() <= 760);
        QSignalSpy hides(state, &ImportRecoveryOverlayState::hideRequested);
        // A click where the button beneath is: the overlay takes it.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
        QCOMPARE(clicksBeneath, 0);
        QCOMPARE(hides.count(), 0);
        QTest::keyClick(&window, Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(hides.count(), 0);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(hides.count(), 1);
        const QPoint backCentre =
            back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, backCentre);
        QCOMPARE(hides.count(), 2);
        disconnect(c);
        delete overlay;
        delete base;
    }

Q_SIGNALS:
    void beneathClicked();

public Q_SLOTS:
    // The button beneath the overlay, clicked.
    void noop() { Q_EMIT beneathClicked(); }
};

QTEST_MAIN(TestImportOverlay)
#include "tst_import_overlay.moc"
