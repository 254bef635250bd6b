// The shared lenient readers: whole numbers in and out of range.

#include <QtTest>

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

QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
