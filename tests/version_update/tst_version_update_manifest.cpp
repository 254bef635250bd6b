// Version numbers, the manifest's reader and the classification of a manifest.

#include <QTest>

#include "model/simple_sem_ver.h"
#include "model/version_update_manifest.h"
#include "service/gateway/version_update_service.h"

using namespace corvane;

namespace {

// For a running 1.0.3 this is an optional update: newer, and above the minimum. The cases change
// single members of it. The optional fields are left out so that their defaults can be seen.
Json baseManifest() {
    return Json::parse(R"({
        "app": "corvane", "channel": "producao", "latest_version": "1.0.4",
        "minimum_supported_version": "1.0.0", "severity": "optional"
    })");
}

// Makes a separate service with a chosen running version, so classify can be tested without the
// shared instance or a gateway.
VersionUpdateService serviceAt(const QString& version) {
    VersionUpdateService::Options options;
    options.currentVersion = version;
    return VersionUpdateService(options);
}

}  // namespace

// Lets a test data column hold the decision. The macro has to stand outside any namespace and
// before the first use of the type in a column.
Q_DECLARE_METATYPE(corvane::VersionUpdateDecision)

class TestVersionUpdateManifest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Accepted is exactly three numeric parts, with outer spaces trimmed and a suffix dropped. For
    // invalid rows the third column is unused.
    void semVerParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "1.0.3" << true << "1.0.3";
        QTest::newRow("spaces") << "  2.10.0 " << true << "2.10.0";
        QTest::newRow("pre-release and build") << "1.2.3-beta+7" << true << "1.2.3";
        QTest::newRow("pre-release") << "1.2.3-beta" << true << "1.2.3";
        QTest::newRow("build") << "1.2.3+7" << true << "1.2.3";
        // The cut has to come at the first "-" or "+", whichever it is. Cutting at the dash alone
        // would leave "1.2.3+build", whose last part is no number.
        QTest::newRow("build with a dash") << "1.2.3+build-5" << true << "1.2.3";
        // The parts are kept as numbers, so "002" is written back as 2.
        QTest::newRow("leading zeros") << "01.002.3" << true << "1.2.3";
        QTest::newRow("two parts") << "1.2" << false << "";
        QTest::newRow("four parts") << "1.2.3.4" << false << "";
        QTest::newRow("letter in front") << "v1.2.3" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank part") << "1..3" << false << "";
        QTest::newRow("letters") << "a.b.c" << false << "";
        QTest::newRow("inner space") << "1. 2.3" << false << "";
        // 99999999999 is beyond the 32-bit limit of 2147483647 and has to be refused, not wrapped
        // round to some other version.
        QTest::newRow("too large") << "1.0.99999999999" << false << "";
    }
    void semVerParse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, read);
        const auto v = SimpleSemVer::parse(text);
        QCOMPARE(v.has_value(), valid);
        // Reading an empty optional is undefined, so the text is compared only for a valid
        // version.
        if (valid) {
            QCOMPARE(v->toString(), read);
        }
    }

    void semVerCompare_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "1.0.3"
                               << "1.0.3" << 0;
        // As text "1.0.10" would sort before "1.0.3", because "1" comes before "3"; as numbers 10
        // is greater than 3.
        QTest::newRow("patch numeric, not text") << "1.0.10"
                                                 << "1.0.3" << 1;
        QTest::newRow("minor decides over patch") << "1.1.0"
                                                  << "1.0.9" << 1;
        QTest::newRow("major decides") << "1.9.9"
                                       << "2.0.0" << -1;
        QTest::newRow("suffixes ignored") << "1.2.3-beta"
                                          << "1.2.3+7" << 0;
    }
    void semVerCompare() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The result is compared exactly, so compareTo has to return -1, 0 or 1. A plain
        // difference, such as 10 - 3 = 7, would fail.
        QCOMPARE(SimpleSemVer::parse(a)->compareTo(*SimpleSemVer::parse(b)), order);
        // Swapping the sides has to flip the sign, so each row tests both directions.
        QCOMPARE(SimpleSemVer::parse(b)->compareTo(*SimpleSemVer::parse(a)), -order);
    }

    void readsFieldsWithDefaults() {
        const auto m = VersionUpdateManifest::fromJson(baseManifest());
        QCOMPARE(m.title, QStringLiteral("Atualizacao disponivel"));
        QCOMPARE(m.message, QString());
        QCOMPARE(m.fileName, QStringLiteral("Corvane_Setup.exe"));
        // Without an address or a hash the fields are empty optionals, not empty strings.
        QVERIFY(!m.downloadUrl);
        QVERIFY(!m.sha256);

        Json j = baseManifest();
        j["title"] = "Nova";
        j["message"] = nullptr;
        j["download_url"] = "  https://updates.example/setup.exe \n";
        j["sha256"] = "  ABCDEF  ";
        // An explicit null counts as a missing member, so the default file name comes back below.
        j["file_name"] = nullptr;
        j["published_at"] = "2026-01-01";
        // An unknown member is ignored, whatever its type.
        j["extra"] = Json::array();
        const auto n = VersionUpdateManifest::fromJson(j);
        QCOMPARE(n.title, QStringLiteral("Nova"));
        QCOMPARE(*n.downloadUrl, QStringLiteral("https://updates.example/setup.exe"));
        // The hash is trimmed and put in lower case, the form QByteArray::toHex produces, so the
        // two can be compared directly.
        QCOMPARE(*n.sha256, QStringLiteral("abcdef"));
        QCOMPARE(n.fileName, QStringLiteral("Corvane_Setup.exe"));

        // Text that is blank after trimming becomes no value at all, so a caller has one case to
        // check instead of two.
        j["download_url"] = "   ";
        j["sha256"] = "";
        const auto blank = VersionUpdateManifest::fromJson(j);
        QVERIFY(!blank.downloadUrl);
        QVERIFY(!blank.sha256);
    }

    void severityWords_data() {
        QTest::addColumn<QString>("word");
        // The enum travels as an int, which needs no metatype declaration and prints a readable
        // number on failure.
        QTest::addColumn<int>("severity");
        QTest::newRow("critical") << "critical" << int(VersionUpdateSeverity::critical);
        QTest::newRow("capitals and spaces")
            << "  CRITICAL " << int(VersionUpdateSeverity::critical);
        QTest::newRow("optional") << "Optional" << int(VersionUpdateSeverity::optional);
        // An unknown word gives none and no error, so a new severity on the server does not force
        // an update on this app.
        QTest::newRow("unknown") << "urgent" << int(VersionUpdateSeverity::none);
        QTest::newRow("empty") << "" << int(VersionUpdateSeverity::none);
    }
    void severityWords() {
        QFETCH(QString, word);
        QFETCH(int, severity);
        QCOMPARE(int(VersionUpdateManifest::severityFromText(word)), severity);
    }

    void wrongKeyTypesFail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Tries each of the 11 keys with a number and with a list, 22 rows in all. published_at is
        // among them, so its type is checked as well.
        for (const char* key :
             {"app", "channel", "latest_version", "minimum_supported_version", "severity", "title",
              "message", "download_url", "sha256", "file_name", "published_at"}) {
            // addRow formats the row name from the key. The value is JSON text that the test
            // parses, so 104 arrives as a number and not as a string.
            QTest::addRow("%s number", key) << key << "104";
            QTest::addRow("%s list", key) << key << R"(["1.0.4"])";
        }
        QTest::newRow("latest_version true") << "latest_version"
                                             << "true";
        QTest::newRow("title object") << "title"
                                      << R"({"pt": "x"})";
    }
    void wrongKeyTypesFail() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json j = baseManifest();
        j[key.toStdString()] = Json::parse(value.toStdString());
        // A wrong type has to throw, unlike null or a missing member, which may fall back to a
        // default.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, VersionUpdateManifest::fromJson(j));
    }

    void classify_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("patch");  // JSON members laid over the base manifest
        QTest::addColumn<VersionUpdateDecision>("decision");
        using D = VersionUpdateDecision;
        QTest::newRow("newer, optional") << "1.0.3"
                                         << "{}" << D::optional;
        QTest::newRow("newer, CRITICAL in spaces")
            << "1.0.3"
            << R"({"severity": "  CRITICAL "})" << D::critical;
        QTest::newRow("newer, unknown severity") << "1.0.3"
                                                 << R"({"severity": "soon"})" << D::none;
        QTest::newRow("newer, no severity") << "1.0.3"
                                            << R"({"severity": null})" << D::none;
        // 1.0.3 is below the minimum of 1.1.0, and that alone decides: the latest version is not
        // newer and the severity is just optional.
        QTest::newRow("below the minimum, whatever the rest")
            << "1.0.3"
            << R"({"minimum_supported_version": "1.1.0", "latest_version": "1.0.3"})"
            << D::critical;
        // Severity has no weight without a newer version: 1.0.3 against 1.0.3 offers nothing.
        QTest::newRow("latest equals current, critical")
            << "1.0.3"
            << R"({"latest_version": "1.0.3", "severity": "critical"})" << D::none;
        QTest::newRow("1.0.10 is newer than 1.0.3")
            << "1.0.3"
            << R"({"latest_version": "1.0.10"})" << D::optional;
        // An unreadable latest version, like a missing minimum, gives unavailable and not none:
        // the manifest could not be judged.
        QTest::newRow("latest of two parts") << "1.0.3"
                                             << R"({"latest_version": "1.0"})" << D::unavailable;
        QTest::newRow("no minimum") << "1.0.3"
                                    << R"({"minimum_supported_version": null})" << D::unavailable;
        QTest::newRow("app in other letter case") << "1.0.3"
                                                  << R"({"app": "Corvane"})" << D::none;
        // The app name has to be checked before the versions are read. In the opposite order the
        // unreadable "x" would give unavailable.
        QTest::newRow("other app, bad versions")
            << "1.0.3"
            << R"({"app": "other", "latest_version": "x"})" << D::none;
        QTest::newRow("other channel") << "1.0.3"
                                       << R"({"channel": "beta"})" << D::none;
        // Both sides reduce to 1.2.3, so neither is newer and the critical severity does not
        // apply.
        QTest::newRow("suffixes compare as their core")
            << "1.2.3-beta"
            << R"({"latest_version": "1.2.3+7", "severity": "critical"})" << D::none;
        QTest::newRow("current unreadable") << "dev"
                                            << "{}" << D::unavailable;
        QTest::newRow("older latest") << "1.0.5"
                                      << "{}" << D::none;
    }
    void classify() {
        QFETCH(QString, current);
        QFETCH(QString, patch);
        QFETCH(VersionUpdateDecision, decision);
        Json j = baseManifest();
        const Json changes = Json::parse(patch.toStdString());
        // Replaces whole top-level members. A null in the patch is stored as null, which is how a
        // row takes a value away.
        for (const auto& [key, value] : changes.items()) {
            j[key] = value;
        }
        const auto result = serviceAt(current).classify(VersionUpdateManifest::fromJson(j));
        QCOMPARE(result.decision, decision);
        // The result carries the manifest only when there is something to offer; none and
        // unavailable leave it empty.
        const bool offers = decision == VersionUpdateDecision::optional ||
                            decision == VersionUpdateDecision::critical;
        QCOMPARE(result.manifest.has_value(), offers);
    }

    // Raising the project's version means changing this case and also the gate tests, which expect
    // 1.0.3 in the version line and serve 1.0.4 as the newer one.
    void theBuildsVersionIsTheProjects() {
        QCOMPARE(QStringLiteral(CORVANE_APP_VERSION), QStringLiteral("1.0.3"));
        QCOMPARE(VersionUpdateService::Options{}.currentVersion, QStringLiteral("1.0.3"));
    }
};

// Nothing here needs a window, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestVersionUpdateManifest)
#include "tst_version_update_manifest.moc"
