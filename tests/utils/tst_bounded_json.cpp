// Outside JSON parsed with its size and nesting bounded, and outside text cut to a cap.

#include <QTest>

#include <string>

#include "utils/bounded_json.h"

using namespace corvane;
using json::ParseFailure;

class TestBoundedJson : public QObject {
    Q_OBJECT
private slots:
    void depthCounted_data();
    void depthCounted();
    void parseOutcomes_data();
    void parseOutcomes();
    void deepBodyRefusedWithoutBuildingIt();
    void textCapped();
    void compactTextAsDumpWritesIt_data();
    void compactTextAsDumpWritesIt();
    void compactTextStopsAtItsCap();
    void throwingParseRefusesLikeMalformed_data();
    void throwingParseRefusesLikeMalformed();
};

void TestBoundedJson::depthCounted_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("depth");
    QTest::newRow("scalar") << QByteArray("12") << 0;
    QTest::newRow("flat object") << QByteArray(R"({"a":1,"b":"x"})") << 1;
    QTest::newRow("nested") << QByteArray(R"({"a":[{"b":[]}],"c":{}})") << 4;
    QTest::newRow("brackets inside a string") << QByteArray(R"({"a":"[[[{{{"})") << 1;
    QTest::newRow("escaped quote inside a string") << QByteArray(R"({"a":"\"[[[","b":[]})") << 2;
    QTest::newRow("escaped backslash ends the string") << QByteArray(R"({"a":"\\","b":[[]]})") << 3;
    QTest::newRow("closes before opens") << QByteArray("]]][") << 1;
}

void TestBoundedJson::depthCounted() {
    QFETCH(QByteArray, text);
    QFETCH(int, depth);
    QCOMPARE(json::nestingDepth(text.toStdString()), depth);
}

void TestBoundedJson::parseOutcomes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("failure");
    const auto nested = [](int levels) {
        return QByteArray(levels, '[') + QByteArray(levels, ']');
    };
    QTest::newRow("good") << QByteArray(R"({"a":[1,2]})") << 100 << int(ParseFailure::None);
    QTest::newRow("at the depth limit")
        << nested(json::kMaxDepth) << 1000 << int(ParseFailure::None);
    QTest::newRow("one past the depth limit")
        << nested(json::kMaxDepth + 1) << 1000 << int(ParseFailure::TooDeep);
    QTest::newRow("over the size cap")
        << QByteArray(R"({"a":"0123456789"})") << 10 << int(ParseFailure::TooLarge);
    QTest::newRow("at the size cap") << QByteArray("[1]") << 3 << int(ParseFailure::None);
    QTest::newRow("cut short") << QByteArray(R"({"a":)") << 100 << int(ParseFailure::Malformed);
    QTest::newRow("not UTF-8") << QByteArray("[\"\xff\"]") << 100 << int(ParseFailure::Malformed);
    QTest::newRow("empty") << QByteArray() << 100 << int(ParseFailure::Malformed);
    // nlohmann refuses these with out_of_range, not parse_error.
    QTest::newRow("a number past a double's range")
        << QByteArray(R"({"a":1e400})") << 100 << int(ParseFailure::Malformed);
    QTest::newRow("a negative one")
        << QByteArray("[-7e66666666666652]") << 100 << int(ParseFailure::Malformed);
}

void TestBoundedJson::parseOutcomes() {
    QFETCH(QByteArray, text);
    QFETCH(int, maxBytes);
    QFETCH(int, failure);
    const json::BoundedParse parsed =
        json::parseBounded(text.toStdString(), static_cast<std::size_t>(maxBytes));
    QCOMPARE(int(parsed.failure), failure);
    QCOMPARE(parsed.value.has_value(), failure == int(ParseFailure::None));
}

void TestBoundedJson::deepBodyRefusedWithoutBuildingIt() {
    // 200,000 levels would overflow any stack if it were built and then copied or dumped.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const json::BoundedParse parsed = json::parseBounded(deep, deep.size());
    QCOMPARE(int(parsed.failure), int(ParseFailure::TooDeep));
    QVERIFY(!parsed.value);
}

void TestBoundedJson::textCapped() {
    QCOMPARE(json::capText(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    QCOMPARE(json::capText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    // A character outside the BMP is never cut in half.
    const QString emoji = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x98\x80");
    QCOMPARE(json::capText(emoji, 3), QStringLiteral("ab"));
    QCOMPARE(json::capText(emoji, 4), emoji);
    // From UTF-8: only what the cap keeps is decoded.
    const std::string big(3 * 1024 * 1024, 'A');
    QCOMPARE(json::capText(std::string_view(big), 200).size(), qsizetype(200));
    QCOMPARE(json::capText(std::string_view("Olá"), 10), QString::fromUtf8("Olá"));
}

void TestBoundedJson::compactTextAsDumpWritesIt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("object") << QByteArray(R"({"b":2,"a":[1,2.5,true,null,"x\"y"]})");
    QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[]})");
    QTest::newRow("scalar") << QByteArray("12");
    QTest::newRow("text with escapes") << QByteArray(R"("tab\tline\nquote\"")");
    QTest::newRow("unicode") << QByteArray(R"({"nome":"Olá ☃"})");
    QTest::newRow("at the depth limit")
        << QByteArray(json::kMaxDepth, '[') + QByteArray(json::kMaxDepth, ']');
}

void TestBoundedJson::compactTextAsDumpWritesIt() {
    QFETCH(QByteArray, text);
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text.toStdString());
    QCOMPARE(json::compactText(value, 10000), QString::fromStdString(value.dump()));
}

void TestBoundedJson::compactTextStopsAtItsCap() {
    nlohmann::ordered_json big = nlohmann::ordered_json::array();
    for (int i = 0; i < 100000; ++i) {
        big.push_back(i);
    }
    const QString cut = json::compactText(big, 50);
    QCOMPARE(cut.size(), qsizetype(50));
    QVERIFY(QString::fromStdString(big.dump()).startsWith(cut));
    QCOMPARE(json::compactText(big, 0), QString());
}

void TestBoundedJson::throwingParseRefusesLikeMalformed_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("good") << QByteArray(R"({"a":1})") << 100 << true;
    QTest::newRow("malformed") << QByteArray(R"({"a":)") << 100 << false;
    QTest::newRow("too deep") << QByteArray(100000, '[') << 1000000 << false;
    QTest::newRow("too large") << QByteArray(R"({"a":"0123456789"})") << 10 << false;
}

void TestBoundedJson::throwingParseRefusesLikeMalformed() {
    QFETCH(QByteArray, text);
    QFETCH(int, maxBytes);
    QFETCH(bool, taken);
    bool thrown = false;
    try {
        const auto value =
            json::parseBoundedOrThrow(text.toStdString(), static_cast<std::size_t>(maxBytes));
        QVERIFY(value.is_object());
    } catch (const nlohmann::ordered_json::parse_error&) {
        thrown = true;
    }
    QCOMPARE(thrown, !taken);
}

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "tst_bounded_json.moc"
