// The editor's eight pictures: the seed from its parts (blank ones dropped), the styles in
// order, the URI-component encoding byte for byte, the "/svg?" to "/png?" conversion, and
// the avatar address setting's own rule.

#include <QTest>

#include "utils/app_settings.h"
#include "view/settings/avatar_options.h"

using namespace corvane;

// The first tests follow a picture address through its steps: seed joins the parts, options adds
// the style and index, and the encoder makes the seed fit for a query. They pass plain values in
// and compare texts. addressSetting differs, as it changes static settings and the process
// environment.
class TestAvatarOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The parts are joined by hyphens in a fixed order: login, name, profile id or "novo", shuffle
    // count.
    void seed_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("editing");  // -1: creating
        QTest::addColumn<int>("shuffle");
        QTest::addColumn<QString>("seed");
        QTest::newRow("creating") << "ana"
                                  << "" << qint64(-1) << 1 << "ana-novo-1";
        // With an id the "novo" part gives way to the number, so login ana, name Bia, id 12 and
        // shuffle 0 give ana-Bia-12-0.
        QTest::newRow("editing") << "ana"
                                 << "Bia" << qint64(12) << 0 << "ana-Bia-12-0";
        // The name loses its outer spaces but keeps the inner one, which is left for the encoder
        // to turn into %20.
        QTest::newRow("name trimmed") << "ana"
                                      << "  Bia Luz " << qint64(-1) << 2 << "ana-Bia Luz-novo-2";
        // A blank part takes its hyphen with it: the result is ana-novo-3, not ana--novo-3.
        QTest::newRow("blank name dropped") << "ana"
                                            << "   " << qint64(-1) << 3 << "ana-novo-3";
        QTest::newRow("blank login dropped") << " "
                                             << "Bia" << qint64(5) << 0 << "Bia-5-0";
        // The login is treated differently from the name: blank it is dropped, but otherwise its
        // spaces stay.
        QTest::newRow("login kept as it is") << " ana"
                                             << "" << qint64(-1) << 0 << " ana-novo-0";
    }
    void seed() {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(qint64, editing);
        QFETCH(int, shuffle);
        QTEST(
            avatar_options::seed(
                login, name, editing < 0 ? std::nullopt : std::optional<qint64>(editing), shuffle),
            "seed");
    }

    void encoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "ana-novo-1-0"
                               << "ana-novo-1-0";
        QTest::newRow("space") << "Bia Luz"
                               << "Bia%20Luz";
        // Encoding works on UTF-8 bytes, so the one letter written as c3 a3 becomes two escapes,
        // %C3%A3, with upper-case hex digits.
        QTest::newRow("accent") << QString::fromUtf8("Jo\xc3\xa3o") << "Jo%C3%A3o";
        // These marks stay as they are, as in JavaScript's encodeURIComponent. A stricter encoder
        // would escape some of them and so change the address.
        QTest::newRow("kept marks") << "a'b(c)d*e!f~g_h.i"
                                    << "a'b(c)d*e!f~g_h.i";
        // The percent sign is itself escaped to %25, so text must be encoded once: a second pass
        // would turn %20 into %2520.
        QTest::newRow("reserved") << "a&b=c/d?e#f+g%h"
                                  << "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25h";
        // QString holds this character as two UTF-16 units. They must be encoded together as one
        // four-byte sequence; taken one by one they would not give valid UTF-8.
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80") << "%F0%9F%98%80";
    }
    void encoding() {
        QFETCH(QString, text);
        QTEST(avatar_options::encodeUriComponent(text), "encoded");
    }

    void theTwoExamples() {
        const QStringList creating =
            avatar_options::options(QStringLiteral("https://api.example"),
                                    avatar_options::seed("ana", "", std::nullopt, 1));
        QCOMPARE(creating.size(), 8);
        // The picture's index is added to the seed: ana-novo-1 becomes ana-novo-1-0 for the first
        // style.
        QCOMPARE(creating.at(0),
                 QStringLiteral("https://api.example/9.x/shapes/png?seed=ana-novo-1-0&size=96"));
        const QStringList editing = avatar_options::options(
            QStringLiteral("https://api.example"), avatar_options::seed("ana", "Bia", 12, 0));
        QCOMPARE(editing.at(3),
                 QStringLiteral("https://api.example/9.x/bottts/png?seed=ana-Bia-12-0-3&size=96"));
        QCOMPARE(avatar_options::styles(),
                 (QStringList{"shapes", "personas", "adventurer", "bottts", "pixel-art", "thumbs",
                              "notionists", "fun-emoji"}));
        // The same index must select the style and end the seed, so reordering the styles changes
        // the addresses. The list compared above fixes their number at eight.
        for (int i = 0; i < 8; ++i) {
            QVERIFY(editing.at(i).contains(QStringLiteral("/9.x/") +
                                           avatar_options::styles().at(i) +
                                           QStringLiteral("/png?seed=ana-Bia-12-0-") +
                                           QString::number(i) + QStringLiteral("&size=96")));
        }
    }

    void seedIsEncodedInTheAddress() {
        // Encoding happens inside options, so callers pass the raw seed. Here the accent becomes
        // %C3%A9 and the space %20, while the parentheses and the star stay.
        const QStringList options = avatar_options::options(
            QStringLiteral("http://127.0.0.1:8765"),
            avatar_options::seed("ana", QStringLiteral("L\u00e9a (2)*"), std::nullopt, 4));
        QCOMPARE(options.at(1), QStringLiteral("http://127.0.0.1:8765/9.x/personas/png?seed="
                                               "ana-L%C3%A9a%20(2)*-novo-4-1&size=96"));
    }

    void asPng_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("offered");
        QTest::newRow("svg") << "https://a/9.x/bottts/svg?seed=x"
                             << "https://a/9.x/bottts/png?seed=x";
        // Just the first match is converted; a second "/svg?" inside the query is left alone.
        QTest::newRow("first only") << "https://a/svg?x=/svg?"
                                    << "https://a/png?x=/svg?";
        QTest::newRow("png unchanged") << "https://a/9.x/shapes/png?seed=x"
                                       << "https://a/9.x/shapes/png?seed=x";
        // The question mark is part of the match, so an address that ends in /svg comes back
        // unchanged.
        QTest::newRow("no query") << "https://a/svg"
                                  << "https://a/svg";
    }
    void asPng() {
        QFETCH(QString, stored);
        QTEST(avatar_options::asPng(stored), "offered");
    }

    // The avatar address: the gateway's origin when unset; https or loopback only.
    void addressSetting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("base");
        // The trailing slash is dropped, so that joining the base with "/9.x/" does not give a
        // double slash.
        QTest::newRow("https") << "https://api.dicebear.example/" << true
                               << "https://api.dicebear.example";
        QTest::newRow("loopback") << "http://127.0.0.1:9000" << true << "http://127.0.0.1:9000";
        // For a refused value the base column is not read, so it stays empty.
        QTest::newRow("plain http elsewhere") << "http://avatars.example" << false << "";
        QTest::newRow("file") << "file:///etc" << false << "";
    }
    void addressSetting() {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // The path /x is there to show that the fallback takes just scheme, host and port from the
        // gateway address.
        AppSettings::setGatewayBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:8765/x")));
        AppSettings::setAvatarBaseUrl(QUrl());
        QCOMPARE(AppSettings::avatarBaseUrl(), QStringLiteral("http://127.0.0.1:8765"));
        qputenv("CORVANE_AVATAR_BASE_URL", value.toUtf8());
        const std::optional<QString> error = AppSettings::loadFromEnvironment();
        // Unset before the checks, because a failed comparison returns at once and would leave the
        // variable in place for later rows.
        qunsetenv("CORVANE_AVATAR_BASE_URL");
        QCOMPARE(!error.has_value(), accepted);
        if (accepted) {
            QTEST(AppSettings::avatarBaseUrl(), "base");
        } else {
            QVERIFY(error->contains(QStringLiteral("CORVANE_AVATAR_BASE_URL")));
            // A refused value leaves the setting as it was, so the fallback to the gateway's
            // origin still applies.
            QCOMPARE(AppSettings::avatarBaseUrl(), QStringLiteral("http://127.0.0.1:8765"));
        }
        // The settings are static and outlive the row, so the avatar address is put back to unset
        // here.
        AppSettings::setAvatarBaseUrl(QUrl());
    }
};

QTEST_MAIN(TestAvatarOptions)
#include "tst_avatar_options.moc"
