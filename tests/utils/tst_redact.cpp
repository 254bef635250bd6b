// Secrets are masked before text reaches a log line.

#include <QtTest>

#include "utils/redact.h"

using corvane::redact;

class TestRedact : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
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

QTEST_GUILESS_MAIN(TestRedact)
#include "tst_redact.moc"
