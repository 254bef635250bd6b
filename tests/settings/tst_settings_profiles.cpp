// The "Perfis" tab's logic against the development gateway: the editor's avatar choice
// (preselection, shuffle, the stored picture converted, none gives the first option), the
// session after each change (stored first, then handed to the home screen once), the
// listed and the session's limits, deletion of the current profile, and the switch (one
// at a time, failures on the feedback line, nothing stored once the page has closed).

#include <QTest>

#include "service/gateway/api_exception.h"
#include "service/gateway/api_service.h"
#include "settings_test_util.h"
#include "utils/app_settings.h"
#include "view/settings/avatar_options.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kCreate = QStringLiteral("player_perfil_criar");
const QString kUpdate = QStringLiteral("player_perfil_atualizar");
const QString kDelete = QStringLiteral("player_perfil_excluir");
const QString kSelect = QStringLiteral("player_perfil_selecionar");
const QString kLoad = QStringLiteral("player_conta_configuracoes");

QStringList currentNames(const SettingsViewState& s) {
    QStringList out;
    for (const QVariant& p : s.profiles()) {
        if (p.toMap().value(QStringLiteral("current")).toBool()) {
            out.append(p.toMap().value(QStringLiteral("name")).toString());
        }
    }
    return out;
}

}  // namespace

class TestSettingsProfiles : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;
    std::unique_ptr<OnboardingAccounts> m_accounts;
    std::unique_ptr<TempUserDirs> m_dirs;

    std::unique_ptr<SettingsCase> loaded(const QStringList& names = {"Ana", "Bia"},
                                         int selected = 0) {
        auto c = settingsCase(*m_accounts, *m_gateway, names, selected);
        if (!startAndLoad(*c->state) || c->state->phase() != QLatin1String("loaded")) {
            return nullptr;
        }
        return c;
    }

    devgw::DevProfile& devProfile(qint64 id) {
        return *m_gateway->gateway().state<devgw::AuthStore>().profile(id);
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/settings-profiles");
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_accounts = std::make_unique<OnboardingAccounts>(*m_gateway);
    }
    void init() {
        useSessionFile(m_dirs);
        runTask(SessaoService::instance().clear());
        m_gateway->clearOverrides();
        m_gateway->clearLog();
        m_gateway->releaseHeld();
    }

    // A new profile preselects the first of eight fresh options; each shuffle replaces
    // all eight and preselects the first; the options follow the typed name.
    void createPreselectsAndShuffles() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.startCreateProfile();
        QVERIFY(s.profileEditorOpen());
        QVERIFY(!s.editingProfile());
        QCOMPARE(s.avatarShuffle(), 1);
        const QStringList first = s.avatarOptions();
        QCOMPARE(first.size(), 8);
        QCOMPARE(first.at(0), AppSettings::avatarBaseUrl() +
                                  QStringLiteral("/9.x/shapes/png?seed=") +
                                  c->session.account.login + QStringLiteral("-novo-1-0&size=96"));
        QCOMPARE(s.selectedAvatarUrl(), first.at(0));
        s.shuffleProfileAvatars();
        const QStringList second = s.avatarOptions();
        for (int i = 0; i < 8; ++i) {
            QVERIFY(!first.contains(second.at(i)));
        }
        QCOMPARE(s.selectedAvatarUrl(), second.at(0));
        s.selectProfileAvatar(second.at(5));
        s.setProfileName(QStringLiteral("Caio"));
        QVERIFY(s.avatarOptions().at(0).contains(QStringLiteral("-Caio-novo-2-0")));
        // The chosen picture stays chosen although the strip moved on.
        QCOMPARE(s.selectedAvatarUrl(), second.at(5));
        runTask(s.saveProfileAsync());
        QCOMPARE(m_gateway->requests(kCreate).at(0).json["avatar_url"],
                 Json(second.at(5).toStdString()));
        QCOMPARE(s.feedback(), QStringLiteral("Perfil criado com sucesso."));
        QVERIFY(!s.profileEditorOpen());
        QCOMPARE(s.result()->profiles.size(), 3);
        // The gateway keeps the picture.
        QCOMPARE(s.result()->profiles.at(2).avatarUrl, std::optional(second.at(5)));
        // The counter never goes back.
        s.startCreateProfile();
        QCOMPARE(s.avatarShuffle(), 3);
    }

    // A stored "/svg?" picture is offered as "/png?", and saved so without another choice.
    void editConvertsSvg() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        const qint64 bia = c->session.profiles.at(1).id;
        devProfile(bia).avatarPath =
            QStringLiteral("https://avatars.example/9.x/bottts/svg?seed=b");
        runTask(s.load());
        s.startEditProfile(bia);
        QVERIFY(s.editingProfile());
        QCOMPARE(s.profileName(), QStringLiteral("Bia"));
        QCOMPARE(s.selectedAvatarUrl(),
                 QStringLiteral("https://avatars.example/9.x/bottts/png?seed=b"));
        QVERIFY(!s.avatarOptions().contains(s.selectedAvatarUrl()));
        QCOMPARE(s.avatarShuffle(), 0);
        runTask(s.saveProfileAsync());
        QCOMPARE(m_gateway->requests(kUpdate).at(0).body,
                 QByteArray("{\"endpoint\":\"player_perfil_atualizar\",\"profile_id\":") +
                     QByteArray::number(bia) +
                     ",\"name\":\"Bia\",\"avatar_url\":"
                     "\"https://avatars.example/9.x/bottts/png?seed=b\"}");
        QCOMPARE(s.feedback(), QStringLiteral("Perfil atualizado com sucesso."));
    }

    // Without a picture the first option is preselected, so saving sends one.
    void editWithoutAvatarSendsTheFirstOption() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        const qint64 bia = c->session.profiles.at(1).id;
        s.startEditProfile(bia);
        const QString expected = AppSettings::avatarBaseUrl() +
                                 QStringLiteral("/9.x/shapes/png?seed=") +
                                 c->session.account.login + QStringLiteral("-Bia-") +
                                 QString::number(bia) + QStringLiteral("-0-0&size=96");
        QCOMPARE(s.selectedAvatarUrl(), expected);
        runTask(s.saveProfileAsync());
        QCOMPARE(m_gateway->requests(kUpdate).at(0).json["avatar_url"],
                 Json(expected.toStdString()));
    }

    // Renaming the current profile: the session's selected profile gets the new name, the
    // file holds it before the home screen hears of it, and it hears once.
    void renameCurrent() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.startEditProfile(c->session.profiles.at(0).id);
        s.setProfileName(QStringLiteral("  Ana Clara "));
        runTask(s.saveProfileAsync());
        QCOMPARE(m_gateway->requests(kUpdate).at(0).json["name"], Json("Ana Clara"));
        QCOMPARE(c->handed.size(), 1);
        QCOMPARE(c->handed.at(0).selectedProfile->name, QStringLiteral("Ana Clara"));
        QCOMPARE(c->storedAtHandOver.at(0), std::optional(c->handed.at(0)));
        QCOMPARE(s.session(), c->handed.at(0));
        QCOMPARE(currentNames(s), QStringList{QStringLiteral("Ana Clara")});
        QCOMPARE(s.session().accessToken, c->session.accessToken);
    }

    void shortNamesSendNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("one letter") << "a";
        QTest::newRow("spaces") << "     ";
        QTest::newRow("one letter in spaces") << "  b ";
    }
    void shortNamesSendNothing() {
        QFETCH(QString, name);
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.startCreateProfile();
        s.setProfileName(name);
        runTask(s.saveProfileAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Informe um nome de perfil."));
        QCOMPARE(m_gateway->count(kCreate), 0);
        QVERIFY(s.profileEditorOpen());
    }

    // Deleting the current profile: no selected profile in the session, no "Perfil atual".
    void deleteCurrent() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        runTask(s.deleteProfileAsync(c->session.profiles.at(0)));
        QCOMPARE(s.feedback(), QStringLiteral("Perfil excluido com sucesso."));
        QVERIFY(!s.session().selectedProfile);
        QCOMPARE(s.session().profiles.size(), 1);
        QVERIFY(currentNames(s).isEmpty());
        QCOMPARE(s.result()->selectedProfileId, std::nullopt);
        QCOMPARE(c->handed.size(), 1);
        QVERIFY(!c->storedAtHandOver.at(0)->selectedProfile);
        // The last one left: the gateway refuses, the page keeps what it had.
        runTask(s.deleteProfileAsync(c->session.profiles.at(1)));
        QCOMPARE(s.feedback(), QStringLiteral("A conta precisa manter pelo menos um perfil."));
        QCOMPARE(s.session().profiles.size(), 1);
        QCOMPARE(c->handed.size(), 1);
    }

    void deleteAskedWhileBusyDoesNothing() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        QSignalSpy asked(&s, &SettingsViewState::deleteConfirmationRequested);
        s.confirmDeleteProfile(c->session.profiles.at(1).id);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("Deseja excluir o perfil Bia?"));
        QCOMPARE(m_gateway->count(kDelete), 0);
        m_gateway->setOverrideOnce(kDelete, Override::heldBack());
        s.deleteProfile(c->session.profiles.at(1).id);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        s.confirmDeleteProfile(c->session.profiles.at(0).id);
        s.startCreateProfile();
        s.selectProfile(c->session.profiles.at(1).id);
        s.deleteProfile(c->session.profiles.at(0).id);
        QCOMPARE(asked.size(), 1);
        QVERIFY(!s.profileEditorOpen());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!s.savingProfile());
        // Anything those asked for would have reached the gateway before a request sent
        // now has its answer.
        try {
            runTask(ApiService::forService(ApiService::kAuth).post(QStringLiteral("player_ping")));
        } catch (const ApiException&) {
        }
        QCOMPARE(m_gateway->count(kSelect), 0);
        QCOMPARE(m_gateway->count(kDelete), 1);
        QCOMPARE(m_gateway->requests(kDelete).at(0).json["profile_id"].get<qint64>(),
                 c->session.profiles.at(1).id);
    }

    // Five listed of five: "Adicionar perfil" is off and the limit line shows.
    void listedLimit() {
        auto c = loaded({"A1", "A2", "A3", "A4", "A5"});
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        QCOMPARE(s.profileCountText(), QStringLiteral("5/5 perfis criados"));
        QVERIFY(s.profileLimitReached());
        QVERIFY(!s.addProfileEnabled());
    }

    // The session holds five while the gateway lists three: the button is on, but the
    // press shows the limit and the editor stays shut.
    void sessionLimit() {
        auto c = settingsCase(*m_accounts, *m_gateway, {"A1", "A2", "A3", "A4", "A5"});
        Json dados = Json::object();
        dados["account"] = devgw::Json::parse(m_gateway->gateway()
                                                  .state<devgw::AuthStore>()
                                                  .accountJson(devAccount(*m_gateway, c->session))
                                                  .dump());
        Json profiles = Json::array();
        for (int i = 0; i < 3; ++i) {
            profiles.push_back(c->session.profiles.at(i).toJson());
        }
        dados["profiles"] = profiles;
        dados["max_profiles"] = 5;
        m_gateway->setOverride(kLoad, Override::success(dados));
        QVERIFY(startAndLoad(*c->state));
        SettingsViewState& s = *c->state;
        QCOMPARE(s.profileCountText(), QStringLiteral("3/5 perfis criados"));
        QVERIFY(s.addProfileEnabled());
        s.startCreateProfile();
        QCOMPARE(s.feedback(), QStringLiteral("Limite de 5 perfis atingido para esta conta."));
        QVERIFY(!s.profileEditorOpen());
    }

    // A failed save keeps the editor and its values; the session stays.
    void failedSaveKeepsTheEditor() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.startCreateProfile();
        s.setProfileName(QStringLiteral("Caio"));
        const QString avatar = s.selectedAvatarUrl();
        m_gateway->setOverrideOnce(kCreate, Override::error(QStringLiteral("Nome em uso.")));
        runTask(s.saveProfileAsync());
        QCOMPARE(s.feedback(), QStringLiteral("Nome em uso."));
        QVERIFY(s.profileEditorOpen());
        QCOMPARE(s.profileName(), QStringLiteral("Caio"));
        QCOMPARE(s.selectedAvatarUrl(), avatar);
        QCOMPARE(s.session(), c->session);
        QVERIFY(c->handed.isEmpty());
    }

    // The current card sends nothing; a failure shows its message only; two quick taps
    // send one request.
    void selection() {
        auto c = loaded();
        QVERIFY(c);
        SettingsViewState& s = *c->state;
        s.selectProfile(c->session.profiles.at(0).id);
        QCOMPARE(m_gateway->count(kSelect), 0);
        QVERIFY(!s.selectingProfile());

        m_gateway->setOverrideOnce(kSelect, Override::error(QStringLiteral("Perfil bloqueado.")));
        runTask(s.selectProfileAsync(c->session.profiles.at(1)));
        QCOMPARE(s.feedback(), QStringLiteral("Perfil bloqueado."));
        QCOMPARE(m_accounts->storedFile(), std::optional(c->session));
        QVERIFY(!s.closed());

        m_gateway->setOverrideOnce(kSelect, Override::heldBack());
        s.selectProfile(c->session.profiles.at(1).id);
        s.selectProfile(c->session.profiles.at(1).id);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(s.selectingProfile());
        QVERIFY(!s.profileActionsEnabled());
        m_gateway->releaseHeld();
        QTRY_VERIFY(!s.selectingProfile());
        QCOMPARE(m_gateway->count(kSelect), 2);  // the failed one and this one
        QCOMPARE(m_accounts->storedFile()->selectedProfile->id, c->session.profiles.at(1).id);
    }

    // The page closes while the gateway selects: the stored session stays as it was.
    void closingMidSelection() {
        auto c = loaded();
        QVERIFY(c);
        m_gateway->setOverrideOnce(kSelect, Override::heldBack());
        c->state->selectProfile(c->session.profiles.at(1).id);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        c->state->dispose();
        m_gateway->releaseHeld();
        // The answer is read and refused before anything is written.
        QTRY_COMPARE(c->state->selectionsRunning(), 0);
        QCOMPARE(m_gateway->count(kSelect), 1);
        QCOMPARE(m_accounts->storedFile(), std::optional(c->session));
        QCOMPARE(SessaoService::instance().session(), std::optional(c->session));
    }
};

QTEST_MAIN(TestSettingsProfiles)
#include "tst_settings_profiles.moc"
