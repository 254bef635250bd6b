// Envelope validation, failure mapping and the message sanitiser.

#include <QTest>

#include "log_capture.h"
#include "service/gateway/api_handler.h"
#include "small_stack.h"

using namespace corvane;
using corvane::test::deeplyNested;
using corvane::test::LogCapture;

namespace {

// Base is an ApiException that none of the more specific handlers took; None is a thrown object
// outside that family.
enum class Kind { None, Base, SessionExpired, NotFound, Server, Contract, Business, Connection };

// Rethrowing is the way to learn the type held by an exception_ptr. The pointer must not be null,
// since rethrowing a null one is undefined. The ApiException handler has to stay below the
// specific ones, or it would take their errors first and each would read as Base.
Kind kindOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiSessionExpiredException&) {
        return Kind::SessionExpired;
    } catch (const ApiNotFoundException&) {
        return Kind::NotFound;
    } catch (const ApiServerException&) {
        return Kind::Server;
    } catch (const ApiContractException&) {
        return Kind::Contract;
    } catch (const ApiBusinessException&) {
        return Kind::Business;
    } catch (const ApiConnectionException&) {
        return Kind::Connection;
    } catch (const ApiException&) {
        return Kind::Base;
    } catch (...) {
        return Kind::None;
    }
}

// The application's errors carry their text as a QString; other standard exceptions are read
// through what() as UTF-8. Anything else leaves this function as a new throw.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Runs validation the way post does: anything it throws passes through processCatch.
std::pair<std::exception_ptr, Json> validate(const QByteArray& body, int status) {
    // The first member tells the outcome: null means success and the second member holds the
    // "dados"; otherwise it holds the mapped error and the second member is a default Json.
    try {
        return {nullptr, ApiHandler::validateGatewayResponse(body, QStringLiteral("op"), status)};
    } catch (...) {
        return {ApiHandler::processCatch(std::current_exception(), QStringLiteral("op")), Json()};
    }
}

}  // namespace

// Lets Kind travel through QVariant, which the table columns and QFETCH rely on. The macro
// specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestApiHandler : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in "_data" and runs it once per
    // row; the "_data" slots are not run as tests themselves.
    void validation_data();
    void validation();
    void successReturnsDados();
    void sanitizer_data();
    void sanitizer();
    void processCatchMapsTransportErrors();
    void parserTextNeverReachesTheLog_data();
    void parserTextNeverReachesTheLog();
    void parserErrorCaughtElsewhereIsAFormatError();
    void hostileAnswers_data();
    void hostileAnswers();
    void deepestAcceptedAnswerKeepsItsDados();
    void deepAnswerRefusedOnASmallStack();
    void serverBodyInTheLogIsCut();
};

// Every row here is a refusal: a status and a body, with the kind and the exact message they must
// end in. Accepted answers are tested in successReturnsDados.
void TestApiHandler::validation_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");

    // The same two envelopes are reused under several statuses, so rows that differ in the status
    // alone show when the status decides and when the envelope does.
    const QByteArray errorEnv = R"({"status":"error","message":"Senha incorreta."})";
    const QByteArray okEnv = R"({"status":"success","dados":{"a":1}})";

    // The envelope's "Senha incorreta." must not surface here, although the same body under 400
    // does show it.
    QTest::newRow("401 wins over an error envelope")
        << 401 << errorEnv << Kind::SessionExpired << "Sessao expirada.";
    QTest::newRow("403") << 403 << okEnv << Kind::SessionExpired << "Sessao expirada.";
    // This body is not JSON and would be a Contract error under 200; under 404 the status is
    // judged first.
    QTest::newRow("404") << 404 << QByteArray("<html>") << Kind::NotFound
                         << "Servico nao encontrado no servidor.";
    QTest::newRow("500") << 500 << errorEnv << Kind::Server << "Servidor indisponivel no momento.";
    // An empty body under 503 stays a Server error and does not become the "resposta vazia" of the
    // 200 row below.
    QTest::newRow("503 blank") << 503 << QByteArray() << Kind::Server
                               << "Servidor indisponivel no momento.";
    QTest::newRow("blank body") << 200 << QByteArray("") << Kind::Contract
                                << "O servidor retornou uma resposta vazia.";
    QTest::newRow("white space only") << 200 << QByteArray(" \n\t ") << Kind::Contract
                                      << "O servidor retornou uma resposta vazia.";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << Kind::Contract
                              << "O servidor retornou um formato de dados invalido.";
    // The byte 0xff occurs nowhere in valid UTF-8. The rest of the body is well-formed, so the
    // encoding alone causes the refusal.
    QTest::newRow("invalid UTF-8 on 200")
        << 200 << QByteArray("{\"status\":\"success\xff\"}") << Kind::Contract
        << "O servidor retornou um formato de dados invalido.";
    // 0xc3 opens a two-byte sequence, but 0x28 is no continuation byte. The encoding is checked
    // ahead of the status: a 401 with a readable body would be SessionExpired.
    QTest::newRow("invalid UTF-8 before 401")
        << 401 << QByteArray("\xc3\x28") << Kind::Contract
        << "O servidor retornou um formato de dados invalido.";
    QTest::newRow("invalid UTF-8 before 500")
        << 500 << QByteArray("\xff") << Kind::Contract
        << "O servidor retornou um formato de dados invalido.";
    // Valid JSON whose top level is not an object gets another message than text that fails to
    // parse.
    QTest::newRow("array envelope")
        << 200 << QByteArray("[1,2]") << Kind::Contract << "Resposta inesperada do servidor.";
    QTest::newRow("string envelope")
        << 200 << QByteArray("\"success\"") << Kind::Contract << "Resposta inesperada do servidor.";
    QTest::newRow("200 without status") << 200 << QByteArray(R"({"dados":{}})") << Kind::Contract
                                        << "Resposta inesperada do servidor.";
    QTest::newRow("200 other status") << 200 << QByteArray(R"({"status":"ok"})") << Kind::Contract
                                      << "Resposta inesperada do servidor.";
    // A numeric status ends in the general error, unlike an absent or unknown one, which is a
    // Contract error.
    QTest::newRow("status of another type") << 200 << QByteArray(R"({"status":1})") << Kind::Base
                                            << "Ocorreu um erro inesperado no aplicativo.";
    // An error envelope gives the same Business error under 200, 400, 422 and 302, with the
    // server's own sentence.
    QTest::newRow("200 error") << 200 << errorEnv << Kind::Business << "Senha incorreta.";
    QTest::newRow("400 error") << 400 << errorEnv << Kind::Business << "Senha incorreta.";
    QTest::newRow("422 error") << 422 << errorEnv << Kind::Business << "Senha incorreta.";
    QTest::newRow("302 error") << 302 << errorEnv << Kind::Business << "Senha incorreta.";
    // An absent, null or blank message falls back to one default sentence, so the user never gets
    // an empty error line.
    QTest::newRow("error without message")
        << 200 << QByteArray(R"({"status":"error"})") << Kind::Business
        << "Nao foi possivel concluir a operacao.";
    QTest::newRow("error null message")
        << 200 << QByteArray(R"({"status":"error","message":null})") << Kind::Business
        << "Nao foi possivel concluir a operacao.";
    QTest::newRow("error blank message")
        << 200 << QByteArray(R"({"status":"error","message":"   "})") << Kind::Business
        << "Nao foi possivel concluir a operacao.";
    // A message that is not a string is turned into text: the number 42 is shown as "42".
    QTest::newRow("error numeric message")
        << 200 << QByteArray(R"({"status":"error","message":42})") << Kind::Business << "42";
    QTest::newRow("error message trimmed")
        << 200 << QByteArray(R"({"status":"error","message":"  Login em uso.  "})")
        << Kind::Business << "Login em uso.";
    // When "dados" has a value it must be an object; an array, a string and a number are each
    // refused. Absent and null are accepted, as successReturnsDados shows.
    QTest::newRow("dados array") << 200 << QByteArray(R"({"status":"success","dados":[1]})")
                                 << Kind::Contract << "Dados inesperados retornados pelo servidor.";
    QTest::newRow("dados text") << 200 << QByteArray(R"({"status":"success","dados":"x"})")
                                << Kind::Contract << "Dados inesperados retornados pelo servidor.";
    QTest::newRow("dados number") << 200 << QByteArray(R"({"status":"success","dados":2})")
                                  << Kind::Contract
                                  << "Dados inesperados retornados pelo servidor.";
    // A success envelope does not rescue a status such as 302 or 418: the code is reported and
    // "dados" is not handed over.
    QTest::newRow("302 success") << 302 << okEnv << Kind::Base
                                 << "Falha na requisicao. Codigo 302.";
    QTest::newRow("418 success") << 418 << okEnv << Kind::Base
                                 << "Falha na requisicao. Codigo 418.";
    // The envelope lacks its status as in the 200 row above, yet here the message names the code,
    // not the envelope.
    QTest::newRow("101 no status")
        << 101 << QByteArray("{}") << Kind::Base << "Falha na requisicao. Codigo 101.";
}

void TestApiHandler::validation() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    auto [error, dados] = validate(body, status);
    // This check has to come before kindOf, which cannot take a null pointer.
    QVERIFY2(error, "validation should have failed");
    QCOMPARE(kindOf(error), kind);
    QCOMPARE(messageOf(error), message);
}

void TestApiHandler::successReturnsDados() {
    auto [error, dados] = validate(R"({"status":"success","dados":{"b":2,"a":1.0}})", 200);
    QVERIFY(!error);
    QVERIFY(dados.is_object());
    // Member order and the integer/real distinction survive.
    QCOMPARE(QString::fromStdString(dados.dump()), QStringLiteral(R"({"b":2,"a":1.0})"));

    // Absent and null "dados" both become an empty object, so a caller can look up members without
    // testing for null first. The 201 shows that success is not tied to 200 alone.
    for (const QByteArray& body : {QByteArray(R"({"status":"success"})"),
                                   QByteArray(R"({"status":"success","dados":null})")}) {
        auto [e, d] = validate(body, 201);
        QVERIFY(!e);
        QVERIFY(d.is_object() && d.empty());
    }
}

// Messages that look like database or server internals are replaced whole by one neutral sentence;
// the others are kept. The match ignores case, as the mixed spellings show.
void TestApiHandler::sanitizer_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString hidden = QStringLiteral("Ocorreu um erro interno ao processar os dados.");
    QTest::newRow("sqlstate any case") << "Erro SQLSTATE[42S22]" << hidden;
    QTest::newRow("pdoexception") << "PDOException thrown" << hidden;
    QTest::newRow("undefined column") << "Undefined column: x" << hidden;
    QTest::newRow("syntax error") << "Syntax error near" << hidden;
    // The space after "select" is part of what is matched.
    QTest::newRow("select with space") << "select * x" << hidden;
    // "selecionado" shares just its first five letters with "select", so an ordinary Portuguese
    // sentence passes unchanged.
    QTest::newRow("selected is not select ") << "Perfil selecionado invalido"
                                             << "Perfil selecionado invalido";
    QTest::newRow("from between spaces") << "dados from tabela" << hidden;
    QTest::newRow("where between spaces") << "x where y" << hidden;
    QTest::newRow("insert into") << "insert into t" << hidden;
    // The word followed by a space is enough, even inside an ordinary sentence; the last row shows
    // it kept when nothing follows.
    QTest::newRow("update anywhere") << "Falha no update do perfil" << hidden;
    QTest::newRow("delete from") << "DELETE FROM t" << hidden;
    QTest::newRow("mariadb") << "MariaDB down" << hidden;
    QTest::newRow("postgres") << "postgres: fatal" << hidden;
    QTest::newRow("mysql") << "mysql gone away" << hidden;
    QTest::newRow("stack trace") << "Stack trace: #0" << hidden;
    QTest::newRow("internal server error") << "Internal Server Error" << hidden;
    // Kept text is trimmed at both ends, and its capitals survive although matching ignores case.
    QTest::newRow("plain kept with case") << "  Login ou senha invalidos.  "
                                          << "Login ou senha invalidos.";
    // Nothing is left after trimming, so the default sentence for a failed operation is shown, not
    // the neutral one for internals.
    QTest::newRow("blank") << "   "
                           << "Nao foi possivel concluir a operacao.";
    QTest::newRow("trailing update without space") << "sem update"
                                                   << "sem update";
}

void TestApiHandler::sanitizer() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ApiHandler::sanitizeGatewayMessage(QStringLiteral("op"), message), shown);
}

// Errors are built with make_exception_ptr and given straight to processCatch, so no network or
// body is involved. A refused socket and a timeout share the Connection kind but differ in
// message.
void TestApiHandler::processCatchMapsTransportErrors() {
    struct Case {
        std::exception_ptr error;
        Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {std::make_exception_ptr(SocketError("refused")), Kind::Connection,
         "Sem conexao com o servidor."},
        {std::make_exception_ptr(TimeoutError("late")), Kind::Connection,
         "O servidor demorou a responder. Tente novamente."},
        {std::make_exception_ptr(FormatError("bad")), Kind::Contract,
         "O servidor retornou um formato de dados invalido."},
        {std::make_exception_ptr(std::runtime_error("tls")), Kind::Base,
         "Ocorreu um erro inesperado no aplicativo."},
        {std::make_exception_ptr(ApiBusinessException(QStringLiteral("kept"))), Kind::Business,
         "kept"},
    };
    for (const Case& c : cases) {
        const auto mapped = ApiHandler::processCatch(c.error, QStringLiteral("op"));
        QCOMPARE(kindOf(mapped), c.kind);
        QCOMPARE(messageOf(mapped), QString::fromUtf8(c.message));
    }
}

void TestApiHandler::parserTextNeverReachesTheLog_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("secret");
    // The parser's own message quotes the last bytes it read: here always a secret.
    QTest::newRow("cut inside the access token")
        << QByteArray(R"({"status":"success","dados":{"access_token":"eyJhbGciOiSECRET)")
        << "eyJhbGciOiSECRET";
    QTest::newRow("bad escape inside the refresh token")
        << QByteArray(R"({"status":"success","dados":{"refresh_token":"RTSECRET\u12"}})")
        << "RTSECRET";
    // An ordinary string literal is used so that \x01 becomes the byte itself; JSON forbids
    // unescaped control characters inside a string.
    QTest::newRow("control character inside the token")
        << QByteArray("{\"status\":\"success\",\"dados\":{\"access_token\":\"ATSECRET\x01\"}}")
        << "ATSECRET";
    // With no member name in the body, hiding values by their key could not protect this one.
    QTest::newRow("cut inside a token with no member name before it")
        << QByteArray(R"(["AT-SECRET-TOKEN)") << "AT-SECRET-TOKEN";
}

void TestApiHandler::parserTextNeverReachesTheLog() {
    QFETCH(QByteArray, body);
    QFETCH(QString, secret);
    // The capture must exist before the validation runs, or the lines it logs would be missed.
    LogCapture log;
    const auto [error, dados] = validate(body, 200);
    QCOMPARE(kindOf(error), Kind::Contract);
    QCOMPARE(messageOf(error), QStringLiteral("O servidor retornou um formato de dados invalido."));

    const QString text = log.joined();
    QVERIFY2(!text.contains(secret), qPrintable(text));
    // These two phrases belong to the JSON library's own error text. Looking for them catches a
    // leaked parser message even when it quotes just part of the secret.
    QVERIFY2(!text.contains(QLatin1String("last read")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("parse error")), qPrintable(text));
    // What is logged instead: the operation, where the decoding stopped and the size.
    QVERIFY2(text.contains(QLatin1String("[API][op]")), qPrintable(text));
    // For the last row, whose body is 17 bytes long, the log must contain "de 17 bytes".
    QVERIFY2(text.contains(QStringLiteral("de %1 bytes").arg(body.size())), qPrintable(text));
}

void TestApiHandler::parserErrorCaughtElsewhereIsAFormatError() {
    std::exception_ptr parserError;
    // Parsing directly yields the library's own exception, without ApiHandler's decoding in
    // between. processCatch must still map it as a format error and keep its text out of the log.
    try {
        (void)Json::parse(R"({"access_token":"AT-SECRET-5)");
    } catch (...) {
        parserError = std::current_exception();
    }
    QVERIFY(parserError);
    LogCapture log;
    const auto mapped = ApiHandler::processCatch(parserError, QStringLiteral("op"));
    QCOMPARE(kindOf(mapped), Kind::Contract);
    QCOMPARE(messageOf(mapped),
             QStringLiteral("O servidor retornou um formato de dados invalido."));
    QVERIFY2(!log.joined().contains(QLatin1String("AT-SECRET-5")), qPrintable(log.joined()));
    QVERIFY2(!log.joined().contains(QLatin1String("last read")), qPrintable(log.joined()));
}

void TestApiHandler::hostileAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    const QString format = QStringLiteral("O servidor retornou um formato de dados invalido.");
    // deeplyNested returns a std::string, while the column holds a QByteArray.
    const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
    // About 200 KB of nesting: enough to overflow a small stack in any copy or dump.
    QTest::newRow("deep array") << 200 << bytes(deeplyNested(100000, "", "")) << Kind::Contract
                                << format;
    QTest::newRow("deep dados") << 200
                                << bytes(deeplyNested(100000,
                                                      R"({"status":"success","dados":{"a":)", "}}"))
                                << Kind::Contract << format;
    // The nesting sits in the message of an error envelope, so the answer is refused as a whole
    // and does not become a Business error with a dumped message.
    QTest::newRow("deep message of an error")
        << 422 << bytes(deeplyNested(5000, R"({"status":"error","message":)", "}"))
        << Kind::Contract << format;
    QTest::newRow("one level past the limit")
        << 200 << bytes(deeplyNested(64, R"({"status":"success","dados":{"a":)", "}}"))
        << Kind::Contract << format;
    // The status code decides before the body is decoded as JSON.
    QTest::newRow("deep body of a 401")
        << 401 << bytes(deeplyNested(100000, "", "")) << Kind::SessionExpired << "Sessao expirada.";
    // The filler alone is as long as the limit, so the envelope around it pushes the body over. It
    // is valid JSON with little nesting, which leaves the size as the reason for the refusal.
    QByteArray huge = R"({"status":"success","dados":{"a":")";
    huge += QByteArray(int(ApiHandler::kMaxAnswerBytes), 'x');
    huge += R"("}})";
    QTest::newRow("over the size limit") << 200 << huge << Kind::Contract << format;
    // Refused before decoding, like bytes that are not UTF-8, whatever the status.
    QTest::newRow("over the size limit with 401") << 401 << huge << Kind::Contract << format;
}

void TestApiHandler::hostileAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    LogCapture log;
    auto [error, dados] = validate(body, status);
    QVERIFY2(error, "the answer should have been refused");
    QCOMPARE(kindOf(error), kind);
    QCOMPARE(messageOf(error), message);
    // A debug line never carries the hostile body itself.
    for (const QString& line : log.lines()) {
        // On failure just the first 200 characters are printed, so the test's own report stays
        // short as well.
        QVERIFY2(line.size() < 4096, qPrintable(line.left(200)));
    }
}

void TestApiHandler::deepestAcceptedAnswerKeepsItsDados() {
    // The envelope and "dados" are two levels: 62 more is the deepest answer taken.
    const std::string body = deeplyNested(62, R"({"status":"success","dados":{"a":)", "}}");
    auto [error, dados] = validate(QByteArray::fromStdString(body), 200);
    QVERIFY(!error);
    // If "a" were missing, the lookup would insert a null, the loop would not run and the depth
    // check would fail.
    const Json* level = &dados["a"];
    int depth = 0;
    // The innermost array is empty and ends the walk, so the loop counts steps between arrays: 62
    // arrays give 61.
    while (level->is_array() && !level->empty()) {
        level = &level->front();
        ++depth;
    }
    QCOMPARE(depth, 61);
}

void TestApiHandler::deepAnswerRefusedOnASmallStack() {
    // The body is built here, on the ordinary stack, so that the small one bears the validation
    // and nothing else.
    const QByteArray body = QByteArray::fromStdString(
        deeplyNested(100000, R"({"status":"success","dados":{"a":)", "}}"));
    QString message;
    // The message is carried out by reference and compared afterwards, because a QCOMPARE inside
    // the lambda would return from the lambda and not from the test. Code recursing once per level
    // would overflow the stack before any message was set.
    QVERIFY(
        corvane::test::runOnSmallStack([&] { message = messageOf(validate(body, 200).first); }));
    QCOMPARE(message, QStringLiteral("O servidor retornou um formato de dados invalido."));
}

void TestApiHandler::serverBodyInTheLogIsCut() {
    LogCapture log;
    // Three megabytes of filler, far more than a log line should carry but still an answer that is
    // judged by its status.
    const QByteArray page = "<html>" + QByteArray(3 * 1024 * 1024, 'e') + "</html>";
    auto [error, dados] = validate(page, 500);
    QCOMPARE(messageOf(error), QStringLiteral("Servidor indisponivel no momento."));
    const QString text = log.joined();
    // The start of the body is kept for diagnosis, right after the status; the bound below covers
    // all captured lines together.
    QVERIFY2(text.contains(QLatin1String("Erro HTTP 500: <html>eee")), qPrintable(text.left(200)));
    QVERIFY2(text.size() < 8192, qPrintable(QString::number(text.size())));

    // A business message is one sentence, not a peer's megabytes.
    const QByteArray longMessage =
        R"({"status":"error","message":")" + QByteArray(3 * 1024 * 1024, 'm') + R"("})";
    const auto [refused, none] = validate(longMessage, 422);
    QCOMPARE(kindOf(refused), Kind::Business);
    // The 3145728 characters are cut to the first 2048, with no mark added at the cut. The error
    // stays a Business one.
    QCOMPARE(messageOf(refused), QString(2048, QLatin1Char('m')));
}

// Supplies a main with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestApiHandler)
#include "tst_api_handler.moc"
