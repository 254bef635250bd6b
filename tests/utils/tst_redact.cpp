// Secrets are masked before text reaches a log line.

#include <QTest>

#include "utils/redact.h"

using corvane::describeUrl;
using corvane::describeUrlsIn;
using corvane::redact;

class TestRedact : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void describesUrls_data();
    void describesUrls();
    void describesUrlsInText_data();
    void describesUrlsInText();
};

void TestRedact::masks_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("kept");
    QTest::newRow("access token member") << R"({"access_token":"abc.def","login":"ana"})"
                                         << "abc.def"
                                         << "access_token";
    QTest::newRow("refresh token member") << R"({"refresh_token": "r1"})"
                                          << "r1"
                                          << "refresh_token";
    QTest::newRow("password member") << R"({"login":"ana","password":"s3cr\"et"})"
                                     << "s3cr"
                                     << "password";
    QTest::newRow("numeric code member") << R"({"email_code":123456})"
                                         << "123456"
                                         << "email_code";
    QTest::newRow("list link in a job")
        << R"({"job":{"id":3,"source_url":"http://h:8080/live/joao/pw9/"}})"
        << "pw9"
        << R"("id":3)";
    QTest::newRow("link to import")
        << R"({"endpoint":"importar","url":"http://h/joao/pw9/lista.m3u"})"
        << "pw9"
        << "importar";
    QTest::newRow("user info in URL") << "http://joao:pw123@host:8080/get.php"
                                      << "pw123"
                                      << "host:8080";
    QTest::newRow("password parameter") << "http://h/get.php?username=joao&password=pw9&type=m3u"
                                        << "pw9"
                                        << "type=m3u";
    QTest::newRow("username parameter") << "http://h/get.php?username=joao&password=pw9"
                                        << "joao"
                                        << "get.php";
    QTest::newRow("bearer header") << "authorization: Bearer eyJabc.def"
                                   << "eyJabc.def"
                                   << "Bearer";
    QTest::newRow("password in prose") << "falhou password=pw7 aqui"
                                       << "pw7"
                                       << "aqui";
    // Personal data is masked like the secrets.
    QTest::newRow("e-mail member") << R"({"id":7,"email":"ana.maria@example.com"})"
                                   << "ana.maria@example.com"
                                   << "email";
    QTest::newRow("login member") << R"({"login":"anamaria","id":7})"
                                  << "anamaria"
                                  << "\"id\":7";
    QTest::newRow("owner name member") << R"({"owner_name":"Ana Maria Souza"})"
                                       << "Souza"
                                       << "owner_name";
    QTest::newRow("profile name member") << R"({"id":2,"name":"Bia Souza","account_id":7})"
                                         << "Bia"
                                         << "account_id";
    QTest::newRow("senha member") << R"({"senha":"pw-44"})"
                                  << "pw-44"
                                  << "senha";
    QTest::newRow("verification code member") << R"({"verification_code":"884211"})"
                                              << "884211"
                                              << "verification_code";
    QTest::newRow("member cut before its closing quote") << R"({"owner_name":"Ana Maria Sou)"
                                                         << "Maria"
                                                         << "owner_name";
    QTest::newRow("token cut before its closing quote") << R"({"access_token":"eyJ abc)"
                                                        << "abc"
                                                        << "access_token";
    QTest::newRow("e-mail in prose") << "Conta ana.maria@example.com ja existe."
                                     << "ana.maria@example.com"
                                     << "ja existe.";
    QTest::newRow("e-mail parameter") << "http://h/api?email=ana%40example.com&type=1"
                                      << "ana%40example.com"
                                      << "type=1";
    // An HTML page writes its values quoted: the mask takes the quotes with it.
    QTest::newRow("quoted value in an HTML body")
        << R"(<a href="/entrar?login='demo'&x=1">entrar</a>)"
        << "demo"
        << "login=***&x=1";
    QTest::newRow("double-quoted value") << R"(falhou password="pw 8" aqui)"
                                         << "pw 8"
                                         << "password=*** aqui";
    QTest::newRow("plain text untouched") << "Login ou senha invalidos."
                                          << ""
                                          << "Login ou senha invalidos.";
}

void TestRedact::masks() {
    QFETCH(QString, input);
    QFETCH(QString, secret);
    QFETCH(QString, kept);
    const QString out = redact(input);
    if (!secret.isEmpty()) {
        QVERIFY2(!out.contains(secret), qPrintable(out));
    }
    QVERIFY2(out.contains(kept), qPrintable(out));
}

// Messages show a stream URL by its scheme, host and port only, whatever form its
// credentials take.
void TestRedact::describesUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short list form") << "http://h.example:8080/joao/pw9/77"
                                     << "http://h.example:8080/...";
    QTest::newRow("timeshift") << "http://h:80/timeshift/joao/pw9/120/2026-01-01:10-00/77.ts"
                               << "http://h:80/...";
    QTest::newRow("live path") << "https://h/live/joao/pw9/77.m3u8"
                               << "https://h/...";
    QTest::newRow("query credentials") << "http://h/get.php?username=joao&password=pw9"
                                       << "http://h/...";
    QTest::newRow("query, no path") << "http://h:8080?password=pw9"
                                    << "http://h:8080";
    QTest::newRow("user info") << "http://joao:pw9@h:8080/x.mp4"
                               << "http://h:8080/...";
    QTest::newRow("fragment") << "http://h/#pw9"
                              << "http://h";
    QTest::newRow("blank in the path") << "http://h/joao/pw 9/77"
                                       << "http://h/...";
    QTest::newRow("host only") << "rtmp://h:1935"
                               << "rtmp://h:1935";
    QTest::newRow("not a URL") << "joao/pw9/77"
                               << "<url invalida>";
}

void TestRedact::describesUrls() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    const QString out = describeUrl(url);
    QCOMPARE(out, shown);
    QVERIFY2(!out.contains(QLatin1String("pw")), qPrintable(out));
    QVERIFY2(!out.contains(QLatin1String("joao")), qPrintable(out));
}

void TestRedact::describesUrlsInText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Qt's transfer error")
        << "Error transferring http://h:8080/joao/pw9/77 - server replied: Not Found"
        << "Error transferring http://h:8080/... - server replied: Not Found";
    QTest::newRow("two URLs, text kept")
        << "de http://h/joao/pw9/1.ts para https://k:8443/timeshift/joao/pw9/2 (falhou)"
        << "de http://h/... para https://k:8443/... (falhou)";
    QTest::newRow("URL in quotes") << "url 'http://h/joao/pw9/77' recusada"
                                   << "url 'http://h/...' recusada";
    QTest::newRow("no URL") << "Chromecast nao respondeu a tempo"
                            << "Chromecast nao respondeu a tempo";
    QTest::newRow("credential without a URL") << "falhou password=pw9"
                                              << "falhou password=***";
}

void TestRedact::describesUrlsInText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(describeUrlsIn(text), shown);
}

QTEST_GUILESS_MAIN(TestRedact)
#include "tst_redact.moc"
