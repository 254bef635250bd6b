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
                                         << "ana";
    QTest::newRow("refresh token member") << R"({"refresh_token": "r1"})"
                                          << "r1"
                                          << "refresh_token";
    QTest::newRow("password member") << R"({"login":"ana","password":"s3cr\"et"})"
                                     << "s3cr"
                                     << "ana";
    QTest::newRow("numeric code member") << R"({"email_code":123456})"
                                         << "123456"
                                         << "email_code";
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
