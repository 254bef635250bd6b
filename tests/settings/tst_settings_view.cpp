// The settings page itself, real QML offscreen on a navigator: an overlay over the page
// beneath (black at 40 %), the card's size, the tab layouts at 759 and 760 px, tabs that
// keep typed values and an open editor, Escape from any tab ending the route with the
// page's session, the delete dialog, and a profile chosen there replacing every route.

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "qml_env.h"
#include "screen_fixture.h"
#include "settings_test_util.h"
#include "view/home/home_routes.h"
#include "view/settings/settings_page_opener.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Gives null both when nothing under root has that name and when the object that has it is not an
// item, so a popup has to be looked up with findByName() directly.
QQuickItem* named(QObject* root, const QString& name) {
    return qobject_cast<QQuickItem*>(findByName(root, name));
}

// Shown means the item has an area and neither it nor any visual ancestor is hidden. A null item
// counts as not shown, so a negated check also holds for a name that was not found. Opacity and
// position are not looked at: a faded or scrolled-out item still counts.
bool shown(QQuickItem* item) {
    if (!item || item->width() <= 0 || item->height() <= 0) {
        return false;
    }
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The gateway, the engine and the accounts helper serve the whole run, while each case builds its
// own account, window and navigator through openPage(). The tests then drive the page with real
// mouse and key events and read the outcome from its view state, the navigator and the gateway's
// request log.
class TestSettingsView : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    // Members are destroyed in reverse order, so the accounts helper, the window and the engine go
    // before the gateway they work against.
    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<OnboardingAccounts> m_accounts;
    // Set by showHost() and cleared by cleanup() together with the window, so navigator() may be
    // used only between the two.
    QQuickItem* m_host = nullptr;
    // The route's end.
    bool m_ended = false;
    // Stays invalid when the route ends with nothing, which looks the same as a route still open.
    // Tests therefore wait for m_ended before they read it.
    QVariant m_result;

    Navigator* navigator() const { return m_host->property("navigator").value<Navigator*>(); }

    // Builds the window with a navigator whose first route is a plain page standing in for the
    // home screen. False means the host could not be created or the window was never exposed.
    bool showHost(QSize size) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_host = qobject_cast<QQuickItem*>(createComponent(
            *m_engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
        if (!m_host) {
            return false;
        }
        // The visual parent puts the host into the window's scene. Its size is set by hand because
        // nothing here ties it to the window, and the layout tests depend on exact widths.
        m_host->setParentItem(m_window->contentItem());
        m_host->setSize(QSizeF(size));
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // Runs at once up to the co_await, which lasts as long as the route is open. The result is
    // stored before the flag, so whoever sees m_ended true finds m_result already filled.
    QCoro::Task<void> pushAndWait(Navigator::Route route) {
        const QVariant value = co_await navigator()->push(std::move(route));
        m_result = value;
        m_ended = true;
    }

    // The page for a fresh account (Ana current, Bia), loaded.
    QQuickItem* openPage(std::unique_ptr<SettingsCase>& c, QSize size = QSize(1280, 800)) {
        // The case goes out through the parameter because the tests need it after opening:
        // c->session is the session the page started with, against which they compare the one it
        // returns.
        c = settingsCase(*m_accounts, *m_gateway, {"Ana", "Bia"});
        if (!showHost(size)) {
            return nullptr;
        }
        (void)pushAndWait(settingsPageRoute(c->session));
        // Checked without a turn of the event loop, so the push must have placed the page on the
        // stack before it first suspends: home at index 0, settings at index 1.
        if (navigator()->depth() != 2) {
            return nullptr;
        }
        QQuickItem* page = navigator()->currentItem();
        // Until the load has finished the page lacks the account's data, so no test gets to click
        // or compare before then.
        if (!waitUntil([&] { return stateOf(page)->phase() == QLatin1String("loaded"); })) {
            return nullptr;
        }
        return page;
    }

    static SettingsViewState* stateOf(QQuickItem* page) {
        return page ? page->property("viewState").value<SettingsViewState*>() : nullptr;
    }

    // Sends the click to the window, not to the item, so whatever lies on top at that point
    // receives it. The target must be inside the window and uncovered. An 80 by 40 item at scene
    // position (100, 50) is clicked at (140, 70).
    void click(QQuickItem* target) {
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // With CORVANE_SETTINGS_SHOTS set (a run on a real display), the window as it stands.
    void saveShot(const QString& name) {
        const QString dir = qEnvironmentVariable("CORVANE_SETTINGS_SHOTS");
        if (!dir.isEmpty()) {
            // After the page's fade-in.
            QQuickItem* top = navigator()->currentItem();
            // A failed wait here marks the test as failed but returns from this helper only; the
            // calling test runs on.
            QTRY_VERIFY(!top || top->opacity() >= 1.0);
            m_window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    // The keys go to whatever has the focus, so the field must be focused first. Characters
    // outside Latin-1 become 0 in toLatin1() and cannot be typed this way.
    void typeText(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(m_window.get(), c.toLatin1());
        }
    }

    // The named item is a wrapper that exposes the inner input as its "field" property. Text,
    // focus and enabled state are read from that inner item, and null comes back if either is
    // missing.
    QQuickItem* fieldOf(QQuickItem* page, const QString& name) {
        QQuickItem* holder = named(page, name);
        return holder ? holder->property("field").value<QQuickItem*>() : nullptr;
    }

    // The shown items of that name under root, by the visual tree (views' delegates have
    // no object parent there), in tree order.
    static QList<QQuickItem*> all(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> out;
        // The type is spelled out because the lambda calls itself by name. It goes on below a
        // match and below hidden items too, but shown() keeps anything under a hidden ancestor out
        // of the list.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == name && shown(item)) {
                out.append(item);
            }
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        };
        walk(root);
        return out;
    }

    // Popups draw in the window's overlay layer.
    QQuickItem* anywhere(QObject* near, const QString& name) {
        if (QQuickItem* item = named(near, name)) {
            return item;
        }
        // The dialog's buttons need not be found below the dialog object, so the search falls back
        // to the whole window.
        return named(m_window->contentItem(), name);
    }

private Q_SLOTS:
    void initTestCase() {
        // Fills the gateway and the engine, so it has to come before the accounts helper, which
        // takes the gateway by reference.
        startScreenTests(m_gateway, m_engine, "tst_settings_view");
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
    }
    void init() {
        startScreenCase(*m_gateway, m_dirs);
        useSessionFile(m_dirs);
        // One test object runs all the cases. A true left over from the case before would satisfy
        // the next wait for the route's end at once.
        m_ended = false;
        m_result = QVariant();
    }
    // Runs after failed cases too. Held answers are let go first, while the window and its page
    // still exist.
    void cleanup() {
        m_gateway->releaseHeld();
        m_window.reset();
        m_host = nullptr;
    }

    void opensAsAnOverlay() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("settingsView"));
        QVERIFY(navigator()->isOverlayAt(1));
        QCOMPARE(page->property("backdropSource").value<QQuickItem*>(), navigator()->itemAt(0));
        // Once faded in, the backdrop covers the page beneath: that page is no longer drawn
        // itself (the blur shows it), so nothing of it moves.
        QTRY_VERIFY(!navigator()->itemAt(0)->isVisible());
        QCOMPARE(page->opacity(), 1.0);
        QQuickItem* dim = named(page, QStringLiteral("settingsBackdrop"));
        // The tolerance is smaller than one step of an 8-bit alpha: 102/255 is exactly 0.40, while
        // 101/255 is about 0.396 and fails.
        QVERIFY(qAbs(dim->property("color").value<QColor>().alphaF() - 0.40) < 0.003);
        // rgb() reports the colour as opaque, so the mask drops the alpha byte and leaves red,
        // green and blue to compare with black.
        QCOMPARE(dim->property("color").value<QColor>().rgb() & 0xFFFFFF, QRgb(0));
        // The page takes the focus by itself, so keys such as Escape reach it without a click
        // first.
        QVERIFY(page->hasActiveFocus());
        // The height is the window's 800 less 24 above and below. The width would be 1232 by the
        // same sum, so 1040 shows the card's upper limit.
        QCOMPARE(named(page, QStringLiteral("settingsCard"))->size(), QSizeF(1040, 752));
        QVERIFY(shown(named(page, QStringLiteral("settingsIdentityPanel"))));
        QVERIFY(shown(named(page, QStringLiteral("settingsVersionBadge"))));
        QCOMPARE(fieldOf(page, QStringLiteral("settingsLoginField"))->property("text").toString(),
                 c->session.account.login);
        // Unverified: the row shows, the code box not yet.
        QVERIFY(shown(named(page, QStringLiteral("settingsEmailValidationRow"))));
        QVERIFY(!shown(named(page, QStringLiteral("settingsEmailValidationBox"))));
    }

    // Below 760 px of body the tabs are a scrolling row without the hint; from 760 a
    // 240 px column with it.
    void layoutAt759And760_data() {
        QTest::addColumn<int>("body");
        QTest::newRow("759") << 759;
        QTest::newRow("760") << 760;
    }
    void layoutAt759And760() {
        QFETCH(int, body);
        std::unique_ptr<SettingsCase> c;
        // The card keeps 24 px to the window on each side and 24 px inside it.
        QQuickItem* page = openPage(c, QSize(body + 96, 700));
        QVERIFY(page);
        QQuickItem* shellBody = named(page, QStringLiteral("settingsShellBody"));
        // The 96 added to the window is four times 24: a window of 855 gives a card of 807 and a
        // body of 759. This check makes sure the case really sits on its side of the limit.
        QCOMPARE(shellBody->width(), qreal(body));
        const bool compact = body < 760;
        QCOMPARE(shellBody->property("compact").toBool(), compact);
        QCOMPARE(shown(named(page, QStringLiteral("settingsTabRow"))), compact);
        QCOMPARE(shown(named(page, QStringLiteral("settingsTabColumn"))), !compact);
        QCOMPARE(shown(named(page, QStringLiteral("settingsHint"))), !compact);
        QQuickItem* content = named(page, QStringLiteral("settingsContent"));
        if (compact) {
            QCOMPARE(content->x(), 0.0);
            QVERIFY(content->y() >= 48);
        } else {
            QCOMPARE(named(page, QStringLiteral("settingsNavigation"))->width(), 240.0);
            // The 240 px column and a 20 px gap.
            QCOMPARE(content->x(), 260.0);
            QCOMPARE(content->y(), 0.0);
        }
        saveShot(QStringLiteral("layout-%1").arg(body));
        // The tab buttons work in both.
        click(named(page, QStringLiteral("settingsTab2")));
        QTRY_COMPARE(stateOf(page)->tab(), int(SettingsViewState::PasswordTab));
        QTRY_VERIFY(shown(named(page, QStringLiteral("settingsPasswordPanel"))));
    }

    // Switching tabs keeps typed values and an open editor.
    void tabsKeepWhatWasTyped() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        SettingsViewState* state = stateOf(page);
        // This pointer and the name field's are used again after tab switches, so the test relies
        // on the panels being hidden, not destroyed, when another tab opens.
        QQuickItem* login = fieldOf(page, QStringLiteral("settingsLoginField"));
        click(login);
        // The click puts the cursor somewhere in the middle of the text; End makes the "x" land
        // after the login.
        QTest::keyClick(m_window.get(), Qt::Key_End);
        typeText(QStringLiteral("x"));
        QTRY_COMPARE(state->login(), c->session.account.login + QStringLiteral("x"));
        click(named(page, QStringLiteral("settingsTab1")));
        QTRY_VERIFY(shown(named(page, QStringLiteral("settingsAddProfileButton"))));
        click(named(page, QStringLiteral("settingsAddProfileButton")));
        QTRY_VERIFY(shown(named(page, QStringLiteral("settingsProfileEditor"))));
        QQuickItem* name = fieldOf(page, QStringLiteral("settingsProfileNameField"));
        // Opening the editor moves the focus to the name field, and the typing below depends on
        // it, as no click comes first.
        QTRY_VERIFY(name->hasActiveFocus());
        typeText(QStringLiteral("caio"));
        QTRY_COMPARE(state->profileName(), QStringLiteral("caio"));
        QCOMPARE(all(page, QStringLiteral("settingsAvatarChoice")).size(), 8);
        click(named(page, QStringLiteral("settingsTab2")));
        click(named(page, QStringLiteral("settingsTab0")));
        QTRY_VERIFY(shown(login));
        QCOMPARE(login->property("text").toString(),
                 c->session.account.login + QStringLiteral("x"));
        click(named(page, QStringLiteral("settingsTab1")));
        QTRY_VERIFY(shown(named(page, QStringLiteral("settingsProfileEditor"))));
        QCOMPARE(name->property("text").toString(), QStringLiteral("caio"));
        // Enter saves.
        click(name);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(state->feedback(), QStringLiteral("Perfil criado com sucesso."));
        QTRY_VERIFY(!shown(named(page, QStringLiteral("settingsProfileEditor"))));
        // Ana, Bia and the new one.
        QTRY_COMPARE(all(page, QStringLiteral("settingsProfileCard")).size(), 3);
    }

    // Escape from any tab, a field focused or not, ends the route with the page's session,
    // a saved identity included.
    void escapeFromEachTab_data() {
        // The number is both the tab's index in the view state and the suffix of its button's
        // name.
        QTest::addColumn<int>("tab");
        QTest::newRow("identity") << 0;
        QTest::newRow("profiles") << 1;
        QTest::newRow("password") << 2;
    }
    void escapeFromEachTab() {
        QFETCH(int, tab);
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        SettingsViewState* state = stateOf(page);
        state->setOwnerName(QStringLiteral("Titular Salvo"));
        // Saved to the end before the tab changes, so the session the route returns must already
        // hold the new owner name.
        runTask(state->saveIdentityAsync());
        QCOMPARE(state->feedback(), QStringLiteral("Dados da conta atualizados."));
        click(named(page, QStringLiteral("settingsTab%1").arg(tab)));
        QTRY_COMPARE(state->tab(), tab);
        if (tab == 2) {
            // Covers a text field holding the focus, which must not keep Escape to itself.
            click(fieldOf(page, QStringLiteral("settingsNewPasswordField")));
        }
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(m_ended);
        QCOMPARE(navigator()->depth(), 1);
        const std::optional<AuthSessionModel> result = sessionFromResult(m_result);
        QVERIFY(result);
        QCOMPARE(result->account.ownerName, std::optional<QString>("Titular Salvo"));
        // Saving the identity changes the account but must carry the access token over unchanged.
        QCOMPARE(result->accessToken, c->session.accessToken);
    }

    void backButtonEndsWithTheSession() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        click(named(page, QStringLiteral("settingsBackButton")));
        QTRY_VERIFY(m_ended);
        // Nothing was saved, so the whole session can be compared, not just single values.
        QCOMPARE(sessionFromResult(m_result), std::optional(c->session));
    }

    // The dialog: "Cancelar" and Escape delete nothing; "Excluir" deletes.
    void deleteDialog() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        click(named(page, QStringLiteral("settingsTab1")));
        QTRY_COMPARE(all(page, QStringLiteral("settingsProfileCard")).size(), 2);
        QQuickItem* bia = all(page, QStringLiteral("settingsProfileCard")).at(1);
        auto* dialog = findByName(page, QStringLiteral("settingsDeleteDialog"));
        QVERIFY(dialog);
        click(named(bia, QStringLiteral("settingsDeleteProfileButton")));
        // "opened" turns true once the opening transition is over, and "visible" turns false once
        // the closing one is. Waiting for these keeps the next click from landing on a dialog
        // still in motion.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("message").toString(),
                 QStringLiteral("Deseja excluir o perfil Bia?"));
        click(anywhere(dialog, QStringLiteral("settingsDeleteCancelButton")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        click(named(bia, QStringLiteral("settingsDeleteProfileButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Counted after both ways of dismissing, so neither may have sent a request.
        QCOMPARE(m_gateway->count(QStringLiteral("player_perfil_excluir")), 0);
        // Escape closed the dialog only.
        QCOMPARE(navigator()->depth(), 2);
        click(named(bia, QStringLiteral("settingsDeleteProfileButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(anywhere(dialog, QStringLiteral("settingsDeleteConfirmButton")));
        QTRY_COMPARE(stateOf(page)->feedback(), QStringLiteral("Perfil excluido com sucesso."));
        QCOMPARE(m_gateway->count(QStringLiteral("player_perfil_excluir")), 1);
        QTRY_COMPARE(all(page, QStringLiteral("settingsProfileCard")).size(), 1);
    }

    // Once the code has expired its field and "Validar" are off, "Reenviar codigo" stays.
    void expiredCodeTurnsTheBoxOff() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        SettingsViewState* state = stateOf(page);
        SettingsTimings fast;
        // Must be set before the code is sent, so that the countdown runs with it. At 3 ms a tick,
        // the 30 seconds allowed below leave room for up to 10,000 ticks.
        fast.codeTick = std::chrono::milliseconds(3);
        state->setTimings(fast);
        click(named(page, QStringLiteral("settingsSendCodeButton")));
        QTRY_VERIFY(shown(named(page, QStringLiteral("settingsEmailValidationBox"))));
        QQuickItem* countdown = named(page, QStringLiteral("settingsCodeCountdown"));
        QQuickItem* field = fieldOf(page, QStringLiteral("settingsEmailCodeField"));
        QQuickItem* confirm = named(page, QStringLiteral("settingsConfirmCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(countdown->property("text").toString(),
                                  QStringLiteral("Codigo expirado"), 30000);
        QVERIFY(!field->isEnabled());
        QVERIFY(!confirm->isEnabled());
        QVERIFY(shown(named(page, QStringLiteral("settingsCodeExpiredHint"))));
        QVERIFY(named(page, QStringLiteral("settingsSendCodeButton"))->isEnabled());
        QCOMPARE(named(page, QStringLiteral("settingsSendCodeButton"))->property("text").toString(),
                 QStringLiteral("Reenviar codigo"));
        saveShot(QStringLiteral("code-expired"));
    }

    // Another profile's card: the whole stack becomes a new home screen for it, and the
    // settings route ends with nothing.
    void selectionReplacesTheStack() {
        std::unique_ptr<SettingsCase> c;
        QQuickItem* page = openPage(c);
        QVERIFY(page);
        click(named(page, QStringLiteral("settingsTab1")));
        QTRY_COMPARE(all(page, QStringLiteral("settingsProfileCard")).size(), 2);
        // Collected before the clicks, since the page and its cards go away with the stack.
        // Nothing of them may be touched after the route has ended.
        const QList<QQuickItem*> cards = all(page, QStringLiteral("settingsProfileCard"));
        QCOMPARE(
            named(cards.at(0), QStringLiteral("settingsProfileState"))->property("text").toString(),
            QStringLiteral("Perfil atual"));
        // The current profile's card must send nothing and must not block the click that follows;
        // the single request counted below covers both.
        click(cards.at(0));
        click(cards.at(1));
        QTRY_VERIFY(m_ended);
        // Unlike Escape and the back button, which return the session, a replaced stack gives the
        // route no value. The new selection is read from the session service instead.
        QVERIFY(!m_result.isValid());
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentItem()->objectName(), QStringLiteral("homeView"));
        QCOMPARE(m_gateway->count(QStringLiteral("player_perfil_selecionar")), 1);
        QCOMPARE(SessaoService::instance().session()->selectedProfile->name, QStringLiteral("Bia"));
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"
