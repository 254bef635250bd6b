// The shared lenient readers: whole numbers in and out of range.

#include <QTest>

#include <limits>

#include "utils/json_read.h"

using namespace corvane;

class TestJsonRead : public QObject {
    Q_OBJECT
private slots:
    void wholeNumbersInRange_data();
    void wholeNumbersInRange();
    void wholeNumbersOutOfRangeFail_data();
    void wholeNumbersOutOfRangeFail();
    void valuesThatAreNotFiniteFail();
    void typeFailuresCarryThePortugueseText_data();
    void typeFailuresCarryThePortugueseText();
};

void TestJsonRead::wholeNumbersInRange_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("largest integer") << QByteArray("9223372036854775807") << max;
    QTest::newRow("smallest integer") << QByteArray("-9223372036854775808") << min;
    QTest::newRow("real just below 2^63") << QByteArray("9.2e18") << qint64(9200000000000000000);
    QTest::newRow("-2^63 as a real") << QByteArray("-9223372036854775808.0") << min;
    QTest::newRow("real truncated") << QByteArray("3600.9") << qint64(3600);
    QTest::newRow("negative real truncated toward zero") << QByteArray("-2.7") << qint64(-2);
}

void TestJsonRead::wholeNumbersInRange() {
    QFETCH(QByteArray, number);
    QFETCH(qint64, expected);
    const Json obj = Json::parse("{\"n\": " + number.toStdString() + "}");
    const std::optional<qint64> read = json::optInt(obj, "n");
    QVERIFY(read.has_value());
    QCOMPARE(*read, expected);
    QCOMPARE(json::requiredInt(obj, "n"), expected);
}

void TestJsonRead::wholeNumbersOutOfRangeFail_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("2^63 as an unsigned") << QByteArray("9223372036854775808");
    QTest::newRow("largest unsigned") << QByteArray("18446744073709551615");
    QTest::newRow("2^63 as a real") << QByteArray("9223372036854775808.0");
    QTest::newRow("real above 2^63") << QByteArray("9.3e18");
    QTest::newRow("real below -2^63") << QByteArray("-9.3e18");
    QTest::newRow("huge real") << QByteArray("1e300");
}

void TestJsonRead::wholeNumbersOutOfRangeFail() {
    QFETCH(QByteArray, number);
    const Json obj = Json::parse("{\"n\": " + number.toStdString() + "}");
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optInt(obj, "n"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::requiredInt(obj, "n"));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::integer(obj, "n", 0));
}

void TestJsonRead::valuesThatAreNotFiniteFail() {
    // The parser refuses such numbers in a text; a value built in code may still hold one.
    Json obj = Json::object();
    obj["inf"] = std::numeric_limits<double>::infinity();
    obj["minus_inf"] = -std::numeric_limits<double>::infinity();
    obj["nan"] = std::numeric_limits<double>::quiet_NaN();
    obj["fine"] = 1e300;
    for (const char* key : {"inf", "minus_inf", "nan"}) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optInt(obj, key));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optReal(obj, key));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::real(obj, key, 0.0));
    }
    QCOMPARE(json::real(obj, "fine", 0.0), 1e300);
}

void TestJsonRead::typeFailuresCarryThePortugueseText_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("key");
    QTest::newRow("text where a number is due") << QByteArray(R"({"id": "7"})") << "id";
    QTest::newRow("number where text is due") << QByteArray(R"({"title": 7})") << "title";
    QTest::newRow("required number missing") << QByteArray(R"({})") << "id";
    QTest::newRow("object where a list is due") << QByteArray(R"({"items": {}})") << "items";
    QTest::newRow("list entry not an object") << QByteArray(R"({"items": [1]})") << "items";
    QTest::newRow("list of texts holding a number") << QByteArray(R"({"tags": [1]})") << "tags";
    QTest::newRow("number out of range") << QByteArray(R"({"id": 1e300})") << "id";
}

// What a screen shows for a failed read is the gateway client's text for unexpected data,
// never the reader's own (English) explanation.
void TestJsonRead::typeFailuresCarryThePortugueseText() {
    QFETCH(QByteArray, record);
    QFETCH(QString, key);
    const Json obj = Json::parse(record.toStdString());
    const std::string k = key.toStdString();
    try {
        if (k == "title") {
            json::optText(obj, k);
        } else if (k == "items") {
            json::list(obj, k, [](const Json& e) { return e.size(); });
        } else if (k == "tags") {
            json::textList(obj, k);
        } else {
            json::requiredInt(obj, k);
        }
        QFAIL("the read did not fail");
    } catch (const JsonTypeError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Dados inesperados retornados pelo servidor."));
        // The member's name stays at hand for debug lines.
        QVERIFY2(QString::fromStdString(e.detail()).contains(key), e.detail().c_str());
    }
}

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
