// The link probe against list servers of the test's own on 127.0.0.1: the link and account
// tables, the account check's exact request (credentials percent-encoded alone, other
// parameters dropped), category counts, the plain check's outcomes (markers, HTTP status,
// a long list cut after its limit, Latin-1, stalls, a closed port), redirects, an
// oversized account answer, and that the password is in no result field and no log line.

#include <QTcpServer>
#include <QTest>

#include "list_server.h"
#include "log_capture.h"
#include "onboarding/onboarding_flow_view_state.h"
#include "onboarding/onboarding_m3u_probe_service.h"
#include "onboarding/probe_account_reader.h"
#include "run_task.h"

using namespace corvane;
using namespace corvane::test;
using Kind = OnboardingM3uProbeKind;

namespace {

// Carries both markers, #EXTM3U and #EXTINF:, that the plain check wants. plain_data shows that
// the head marker by itself is not enough.
const QByteArray kList = "#EXTM3U\n#EXTINF:-1 group-title=\"Filmes\",Filme\nhttp://x/1.mp4\n";

// Builds a raw response head for Trickle, which writes bytes itself. The reason phrase is OK
// whatever the status, and Connection: close means one response per connection.
QByteArray head(int status, qint64 length, const QByteArray& type = "text/plain") {
    QByteArray h =
        "HTTP/1.1 " + QByteArray::number(status) + " OK\r\nContent-Type: " + type + "\r\n";
    // A negative length leaves the header out, so the body would end where the connection closes.
    // With a length given, the client knows how many bytes are still owed, which is what makes a
    // held-back piece look like a stall.
    if (length >= 0) {
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    return h + "Connection: close\r\n\r\n";
}

// Writes a body in pieces, one every interval, while the client listens; what went out
// before the client closed is counted. Stops (connection left open) after stopAfter pieces.
struct Trickle {
    // Shared ownership keeps the exchange usable after the request handler has returned, since the
    // pieces go out later from the timer.
    std::shared_ptr<devgw::HttpExchange> exchange;
    QList<QByteArray> pieces;
    int next = 0;
    // Compared with next, which starts at 0 and only grows, so the default -1 never matches and
    // all pieces go out. With 0 nothing is sent, not even the head.
    int stopAfter = -1;
    // Bytes handed to writeRaw, response head included when it is one of the pieces.
    qint64 sent = 0;
    QTimer timer;

    void start(int intervalMs) {
        // The timer is also the context object of the connection, so destroying the Trickle ends
        // the callbacks that use this. The captured address is also why a started Trickle must not
        // move; the tests hold it through a unique_ptr.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            // Checked before every write, so nothing is written to a closed exchange or read past
            // the list. Stopping only ends the timer: the exchange stays open and the client is
            // left waiting.
            if (!exchange->open() || next >= pieces.size() || next == stopAfter) {
                timer.stop();
                return;
            }
            exchange->writeRaw(pieces.at(next));
            sent += pieces.at(next).size();
            ++next;
        });
        // The first piece leaves one interval after the start, not at once.
        timer.start(intervalMs);
    }
};

// Cuts the body into pieces of size bytes, the last one holding what remains; 300000 bytes in
// 65536-byte pieces give four full ones and one of 37856. An empty body gives an empty list. The
// size must be positive, or the loop would not end.
QList<QByteArray> split(const QByteArray& body, int size) {
    QList<QByteArray> out;
    for (qsizetype i = 0; i < body.size(); i += size) {
        out.append(body.mid(i, size));
    }
    return out;
}

// The members are pasted in as raw JSON text, so the caller supplies quotes and commas. Unbalanced
// text is possible too: passwordNeverKeptOrLogged closes user_info early this way to add a sibling
// object.
QByteArray userInfo(const QByteArray& members) {
    return "{\"user_info\":{" + members + "}}";
}

// The pause limits are 400 ms while the whole list may take 3000 ms, so a server that goes silent
// runs into a pause limit well before the total one. The byte caps keep their defaults.
OnboardingM3uProbeTimings shortTimings() {
    OnboardingM3uProbeTimings t;
    t.open = std::chrono::milliseconds(1500);
    t.head = std::chrono::milliseconds(400);
    t.chunk = std::chrono::milliseconds(400);
    t.jsonBody = std::chrono::milliseconds(400);
    t.listBody = std::chrono::milliseconds(3000);
    return t;
}

// Gathers the result's text fields for the password search; counts and dates are left out. The
// loop goes over pointers to the optionals, so the first dereference reaches the optional and the
// second its string. A new text field in the result has to be added here to be searched.
QStringList resultTexts(const OnboardingM3uProbeResult& r) {
    QStringList out{r.title, r.message};
    for (const auto* v : {&r.host, &r.username, &r.status}) {
        if (*v) {
            out.append(**v);
        }
    }
    return out;
}

}  // namespace

// A test sets a handler on the local server, runs one probe to its end and then checks both the
// result and the requests the server logged. Functions ending in _data supply the rows for the
// test of the same name.
class TestOnboardingM3uProbe : public QObject {
    Q_OBJECT

    std::unique_ptr<ListServer> m_server;
    // Owned by the fixture because the handler that creates it returns at once, while its timer
    // goes on writing until the client closes or the pieces stop.
    std::unique_ptr<Trickle> m_trickle;

    // The service is a temporary that lives to the end of the full expression, so it outlasts the
    // run of its own task.
    OnboardingM3uProbeResult probe(const QString& link, OnboardingM3uProbeTimings t = {}) {
        return runTask(OnboardingM3uProbeService(t).probe(link));
    }

    // A panel: the account answer for player_api.php, arrays for the category actions,
    // the list for get.php.
    void panel(const QByteArray& account, const QByteArray& live = "[]",
               const QByteArray& vod = "[]", const QByteArray& series = "[]") {
        // Captures by copy: the parameters may refer to temporaries, such as the default
        // arguments, that are gone by the time a request arrives. A second call within a test
        // replaces the answers.
        m_server->setHandler([=](const ListRequest& r, auto ex) {
            if (r.path == QLatin1String("/player_api.php")) {
                // The account request has no action, so it falls through to the last branch and
                // gets the account answer. An unknown action would get it as well.
                const QString action = r.panelQuery.value(QStringLiteral("action"));
                ListServer::json(ex, action == QLatin1String("get_live_categories")     ? live
                                     : action == QLatin1String("get_vod_categories")    ? vod
                                     : action == QLatin1String("get_series_categories") ? series
                                                                                        : account);
            } else if (r.path == QLatin1String("/get.php")) {
                // The list is served whatever the query holds, so a probe that falls back to the
                // plain check succeeds with kind M3u.
                ListServer::text(ex, 200, kList);
            } else {
                ListServer::text(ex, 404, "not found");
            }
        });
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as every plain test, so request counts start
    // from zero each time.
    void init() {
        m_trickle.reset();
        m_server = std::make_unique<ListServer>();
        QVERIFY(m_server->port() != 0);
    }
    // The trickle goes first because it holds an exchange of this server and its timer may still
    // be running.
    void cleanup() {
        m_trickle.reset();
        m_server.reset();
    }

    // All rows expect no host, even those where the link names one: a refused link reports none.
    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasHost");
        QTest::newRow("empty") << ""
                               << "Link invalido" << false;
        QTest::newRow("blanks") << "   "
                                << "Link invalido" << false;
        QTest::newRow("no scheme") << "lista.exemplo/get.php?username=a"
                                   << "Link invalido" << false;
        QTest::newRow("empty host") << "http:///get.php"
                                    << "Link invalido" << false;
        QTest::newRow("not a url") << "http://exa mple/"
                                   << "Link invalido" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/lista.m3u"
                             << "Link nao suportado" << false;
        // The link has a host, so it is the scheme that gets it refused.
        QTest::newRow("file") << "file://host/etc/passwd"
                              << "Link nao suportado" << false;
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(QString, title);
        QFETCH(bool, hasHost);
        const auto r = probe(link);
        QCOMPARE(r.title, title);
        // Both titles share the kind Invalid; only the title tells a malformed link from an
        // unsupported scheme.
        QCOMPARE(r.kind, Kind::Invalid);
        QVERIFY(!r.ok);
        QCOMPARE(r.host.has_value(), hasHost);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Blanks and the line break around a pasted link are removed before it is read. With no
    // credentials in the query there is no account check, hence a single request.
    void trimmedAndPlain() {
        panel("{}");
        const auto r = probe("  " + m_server->url("/get.php?x=1") + "\n");
        QCOMPARE(r.title, QStringLiteral("Lista M3U encontrada"));
        QCOMPARE(r.message,
                 QStringLiteral("O link retornou uma lista M3U valida para importacao."));
        QCOMPARE(r.kind, Kind::M3u);
        QVERIFY(r.ok);
        QCOMPARE(r.host, std::optional(QStringLiteral("127.0.0.1")));
        QCOMPARE(m_server->requests().size(), 1);
        // The query reaches the server unchanged, unlike in the account check, which builds its
        // own.
        QCOMPARE(m_server->requests().constFirst().target, QByteArray("/get.php?x=1"));
        // No header of the probe's own on the plain fetch.
        QVERIFY(m_server->requests().constFirst().raw.header("accept") != "application/json");
    }

    // Whatever follows the last slash is replaced and the folders before it are kept. A path
    // ending in a slash just gains the name, an empty path gains a leading slash too, and a bare
    // name without a slash stays relative.
    void helpers() {
        QCOMPARE(OnboardingM3uProbeService::replaceFileName("/get.php"),
                 QStringLiteral("/player_api.php"));
        QCOMPARE(OnboardingM3uProbeService::replaceFileName(""), QStringLiteral("/player_api.php"));
        QCOMPARE(OnboardingM3uProbeService::replaceFileName("/a/b/get.php"),
                 QStringLiteral("/a/b/player_api.php"));
        QCOMPARE(OnboardingM3uProbeService::replaceFileName("/a/"),
                 QStringLiteral("/a/player_api.php"));
        QCOMPARE(OnboardingM3uProbeService::replaceFileName("/"),
                 QStringLiteral("/player_api.php"));
        QCOMPARE(OnboardingM3uProbeService::replaceFileName("a"), QStringLiteral("player_api.php"));
    }

    void intValue_data() {
        QTest::addColumn<QByteArray>("json");  // empty: absent
        QTest::addColumn<qint64>("expected");  // -999: none
        QTest::newRow("absent") << QByteArray() << qint64(-999);
        QTest::newRow("integer") << QByteArray("2") << qint64(2);
        QTest::newRow("text") << QByteArray("\"12\"") << qint64(12);
        QTest::newRow("negative text") << QByteArray("\"-3\"") << qint64(-3);
        // A real is refused even when its value is whole, while the integer 2 and the text "12"
        // are taken. The row "auth 1.0" in account_data depends on the same distinction.
        QTest::newRow("real 2.0") << QByteArray("2.0") << qint64(-999);
        QTest::newRow("text 1.5") << QByteArray("\"1.5\"") << qint64(-999);
        QTest::newRow("empty text") << QByteArray("\"\"") << qint64(-999);
        QTest::newRow("flag") << QByteArray("true") << qint64(-999);
        QTest::newRow("null") << QByteArray("null") << qint64(-999);
    }
    void intValue() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        // Two kinds of nothing are tested: an absent member is passed as a null pointer, while the
        // text null is parsed and passed as a real JSON value. Both must give no number.
        const Json value = json.isEmpty() ? Json() : Json::parse(json.toStdString());
        const auto n = OnboardingM3uProbeService::intValue(json.isEmpty() ? nullptr : &value);
        QCOMPARE(n.value_or(-999), expected);
    }

    // 1700000000 seconds after the epoch is 2023-11-14 22:13:20 UTC. The date comes back in local
    // time, so it is compared after toUTC() and the test holds in any time zone.
    void unixDate() {
        const Json when = 1700000000;
        const auto date = OnboardingM3uProbeService::unixDate(&when);
        QVERIFY(date);
        QCOMPARE(date->timeSpec(), Qt::LocalTime);
        QCOMPARE(date->toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
        // Zero and negative times count as no date, as do empty text and null.
        for (const Json& none : {Json(0), Json(""), Json("-5"), Json(nullptr)}) {
            QVERIFY(!OnboardingM3uProbeService::unixDate(&none));
        }
        QVERIFY(!OnboardingM3uProbeService::unixDate(nullptr));
    }

    // The rows have three outcomes: an active account, an account without access (still Xtream,
    // but not ok), and an answer that cannot be used, after which the plain check decides. A
    // missing status counts as active when auth is 1; a missing auth does not.
    void account_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("title");  // the plain check's when the account gives nothing
        QTest::addColumn<int>("kind");
        QTest::newRow("auth 1, Active") << userInfo("\"auth\":1,\"status\":\"Active\"")
                                        << "Lista encontrada" << int(Kind::Xtream);
        QTest::newRow("auth text 1, no status")
            << userInfo("\"auth\":\"1\"") << "Lista encontrada" << int(Kind::Xtream);
        QTest::newRow("auth 1, status null")
            << userInfo("\"auth\":1,\"status\":null") << "Lista encontrada" << int(Kind::Xtream);
        QTest::newRow("Expired") << userInfo("\"auth\":\"1\",\"status\":\"Expired\"")
                                 << "Lista sem acesso ativo" << int(Kind::Xtream);
        QTest::newRow("auth 1.0") << userInfo("\"auth\":1.0,\"status\":\"Active\"")
                                  << "Lista sem acesso ativo" << int(Kind::Xtream);
        QTest::newRow("auth true")
            << userInfo("\"auth\":true") << "Lista sem acesso ativo" << int(Kind::Xtream);
        QTest::newRow("auth 0") << userInfo("\"auth\":0") << "Lista sem acesso ativo"
                                << int(Kind::Xtream);
        QTest::newRow("no auth") << userInfo("\"status\":\"Active\"") << "Lista sem acesso ativo"
                                 << int(Kind::Xtream);
        QTest::newRow("no user_info")
            << QByteArray("{\"server_info\":{}}") << "Lista M3U encontrada" << int(Kind::M3u);
        QTest::newRow("user_info text")
            << QByteArray("{\"user_info\":\"x\"}") << "Lista M3U encontrada" << int(Kind::M3u);
        QTest::newRow("an array") << QByteArray("[1]") << "Lista M3U encontrada" << int(Kind::M3u);
        QTest::newRow("not JSON") << QByteArray("<html>") << "Lista M3U encontrada"
                                  << int(Kind::M3u);
        // The byte E9 directly before a quote is not valid UTF-8, so the whole answer is dropped
        // although user_info and auth are there.
        QTest::newRow("bad UTF-8") << QByteArray("{\"user_info\":{\"auth\":\"1\",\"x\":\"\xe9\"}}")
                                   << "Lista M3U encontrada" << int(Kind::M3u);
        // The number parses, but lies millions of years ahead. The entire account answer is given
        // up, not just the expiry, even with auth 1.
        QTest::newRow("expiry past any date")
            << userInfo("\"auth\":1,\"exp_date\":\"99999999999999\"") << "Lista M3U encontrada"
            << int(Kind::M3u);
        // Nested past the parser's limit: refused like malformed JSON, before anything is
        // built, so the plain check runs.
        QTest::newRow("user_info 100,000 deep")
            << userInfo("\"auth\":1,\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']'))
            << "Lista M3U encontrada" << int(Kind::M3u);
        // The outer object and user_info are two levels themselves, so 63 arrays make 65. The next
        // row has 62 arrays, 64 levels in all, and is accepted; the limit is therefore 64.
        QTest::newRow("one level past the limit")
            << userInfo("\"auth\":1,\"x\":" + QByteArray(63, '[') + QByteArray(63, ']'))
            << "Lista M3U encontrada" << int(Kind::M3u);
        QTest::newRow("deepest taken")
            << userInfo("\"auth\":1,\"x\":" + QByteArray(62, '[') + QByteArray(62, ']'))
            << "Lista encontrada" << int(Kind::Xtream);
    }
    void account() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, title);
        QFETCH(int, kind);
        panel(answer);
        const auto r = probe(m_server->url("/get.php?username=ana&password=pw&type=m3u_plus"));
        QCOMPARE(r.title, title);
        QCOMPARE(int(r.kind), kind);
        // Rows that fall back are ok too, because the panel serves a proper list at /get.php.
        QCOMPARE(r.ok, title != QLatin1String("Lista sem acesso ativo"));
        const bool plain = kind == int(Kind::M3u);
        QCOMPARE(m_server->requests("/get.php").size(), plain ? 1 : 0);
        // No answer in the rows holds a username, so the one in the result comes from the link.
        // The four panel requests are the account check plus three category lists, and they are
        // made even for an account without access.
        if (!plain) {
            QCOMPARE(r.username, std::optional(QStringLiteral("ana")));
            QCOMPARE(r.host, std::optional(QStringLiteral("127.0.0.1")));
            // The three category lists, one after the other.
            QCOMPARE(m_server->requests("/player_api.php").size(), 4);
        }
    }

    // A 3 MB status under the 4 MiB answer cap: the card shows its first characters only.
    void longStatusIsCut() {
        // The status is not "Active", so the account is reported as without access despite auth 1.
        // The answer itself stays under the cap and is parsed; only the stored status is
        // shortened.
        const QByteArray status(3 * 1024 * 1024, 'A');
        panel(userInfo("\"auth\":1,\"status\":\"" + status + "\""));
        const auto r = probe(m_server->url("/get.php?username=ana&password=pw"));
        QCOMPARE(r.kind, Kind::Xtream);
        QCOMPARE(r.title, QStringLiteral("Lista sem acesso ativo"));
        QCOMPARE(r.status, std::optional(QString(kMaxProbeStatusChars, QLatin1Char('A'))));
        QVERIFY(OnboardingFlowViewState::probeCardText(r).size() < 1024);
    }

    // Numbers arrive both as text and as JSON integers, and both forms must give the same kind of
    // value.
    void accountFields() {
        panel(userInfo("\"auth\":1,\"status\":\"Active\",\"exp_date\":\"1700000000\","
                       "\"max_connections\":\"2\",\"active_cons\":1"),
              "[{},{},{}]", "{\"error\":\"no categories\"}", "[]");
        const auto r = probe(m_server->url("/get.php?username=ana&password=pw"));
        QCOMPARE(r.status, std::optional(QStringLiteral("Active")));
        QCOMPARE(r.expiresAt->toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
        QCOMPARE(r.maxConnections, std::optional<qint64>(2));
        QCOMPARE(r.activeConnections, std::optional<qint64>(1));
        // The count is the length of the array, so three empty objects make 3. An empty array
        // gives a present 0, as for the series below, which differs from an absent count.
        QCOMPARE(r.liveCategoryCount, std::optional<qint64>(3));
        QVERIFY(!r.vodCategoryCount);  // not an array: only that count is absent
        QCOMPARE(r.seriesCategoryCount, std::optional<qint64>(0));
        QCOMPARE(r.message,
                 QStringLiteral("Conferimos sua lista e ela esta pronta para importacao."));
    }

    // A failing category list leaves only its own count out.
    void categoryFailure() {
        m_server->setHandler([](const ListRequest& r, auto ex) {
            const QString action = r.panelQuery.value(QStringLiteral("action"));
            // An empty action is the account request itself. Only the film categories fail here,
            // with requests before and after them succeeding, so the check also shows that the
            // sequence goes on after a failure.
            if (action == QLatin1String("get_vod_categories")) {
                ListServer::text(ex, 500, "boom");
            } else if (action.isEmpty()) {
                ListServer::json(ex, userInfo("\"auth\":1"));
            } else {
                ListServer::json(ex, "[{}]");
            }
        });
        const auto r = probe(m_server->url("/get.php?username=ana&password=pw"));
        QVERIFY(r.ok);
        QCOMPARE(r.liveCategoryCount, std::optional<qint64>(1));
        QVERIFY(!r.vodCategoryCount);
        QCOMPARE(r.seriesCategoryCount, std::optional<qint64>(1));
    }

    // The account check's requests: same server, the panel's path, the credentials alone;
    // the plain check then fetches the link as it was.
    void rewrittenRequest() {
        // An answer without user_info makes the probe run both checks, so one call shows both
        // requests.
        panel("{}");
        const QString link =
            m_server->url("/a/b/get.php?type=m3u_plus&username=ana&password=pw&output=ts#frag");
        probe(link);
        const auto account = m_server->requests("/a/b/player_api.php");
        QCOMPARE(account.size(), 1);
        // Folders are kept, while type and output are gone.
        QCOMPARE(account.constFirst().target,
                 QByteArray("/a/b/player_api.php?username=ana&password=pw"));
        QCOMPARE(account.constFirst().raw.header("accept"), QByteArray("application/json"));
        const auto plain = m_server->requests("/a/b/get.php");
        QCOMPARE(plain.size(), 1);
        // The parameters keep their order and content; the fragment is dropped, as it is never
        // part of an HTTP request.
        QCOMPARE(plain.constFirst().target,
                 QByteArray("/a/b/get.php?type=m3u_plus&username=ana&password=pw&output=ts"));
    }

    // Characters that mean something in a query reach the panel as the user's values.
    void credentialsEncoded_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // A plus in the link is read as a blank, as in form encoding, so a real plus has to be
        // written %2B, as in the next row.
        QTest::newRow("plus is a blank") << "username=ana+maria&password=a+b"
                                         << "ana maria"
                                         << "a b";
        // The username decodes to u&action=x. Put into the panel's query without encoding it
        // again, it would add an action parameter and change the request.
        QTest::newRow("encoded & = # + %") << "username=u%26action%3Dx&password=p%23q%2Br%25s%3D"
                                           << "u&action=x"
                                           << "p#q+r%s=";
        QTest::newRow("accents") << "username=jo%C3%A3o&password=%C3%A7"
                                 << QString::fromUtf8("jo\xc3\xa3o")
                                 << QString::fromUtf8("\xc3\xa7");
    }
    void credentialsEncoded() {
        QFETCH(QString, query);
        QFETCH(QString, username);
        QFETCH(QString, password);
        panel(userInfo("\"auth\":1"));
        const auto r = probe(m_server->url("/get.php?") + query);
        QVERIFY(r.ok);
        QCOMPARE(r.username, std::optional(username));
        const auto requests = m_server->requests("/player_api.php");
        QCOMPARE(requests.size(), 4);
        // The credentials must survive in all four requests, the category ones as well as the
        // account check.
        for (const ListRequest& req : requests) {
            QCOMPARE(req.panelQuery.value("username"), username);
            QCOMPARE(req.panelQuery.value("password"), password);
        }
        // Comparing the full list of keys catches a value that leaked out as an extra parameter,
        // which the value checks above would miss.
        QCOMPARE(requests.at(0).queryKeys, (QStringList{"username", "password"}));
        // Index 2 is the third request: the account check comes first, then live, then films.
        QCOMPARE(requests.at(2).queryKeys, (QStringList{"username", "password", "action"}));
        QCOMPARE(requests.at(2).panelQuery.value("action"), QStringLiteral("get_vod_categories"));
    }

    // An empty password counts as none, so the panel is never asked, though it would have accepted
    // the account.
    void skipsAccountWithoutPassword() {
        panel(userInfo("\"auth\":1"));
        const auto r = probe(m_server->url("/get.php?username=ana&password="));
        QCOMPARE(r.kind, Kind::M3u);
        QVERIFY(m_server->requests("/player_api.php").isEmpty());
    }

    void plain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("list") << 200 << kList << "Lista M3U encontrada"
                              << "O link retornou uma lista M3U valida para importacao.";
        QTest::newRow("markers in any order")
            << 200 << QByteArray("x\n#EXTINF:-1,a\n#EXTM3U\n") << "Lista M3U encontrada"
            << "O link retornou uma lista M3U valida para importacao.";
        QTest::newRow("html") << 200 << QByteArray("<html><body>ok</body></html>")
                              << "Formato nao reconhecido"
                              << "O link respondeu, mas nao parece ser uma lista M3U.";
        // The markers are matched with their case, so this otherwise well-formed list is not
        // recognised.
        QTest::newRow("lower-case markers")
            << 200 << QByteArray("#extm3u\n#extinf:-1,a\n") << "Formato nao reconhecido"
            << "O link respondeu, mas nao parece ser uma lista M3U.";
        QTest::newRow("only the head marker")
            << 200 << QByteArray("#EXTM3U\n") << "Formato nao reconhecido"
            << "O link respondeu, mas nao parece ser uma lista M3U.";
        // The body is a valid list, so the row shows that the HTTP status is judged before the
        // content.
        QTest::newRow("404") << 404 << kList << "Lista indisponivel"
                             << "O servidor respondeu HTTP 404.";
        QTest::newRow("500") << 500 << QByteArray() << "Lista indisponivel"
                             << "O servidor respondeu HTTP 500.";
        // Both markers are present, but the bytes E7 and E3 do not form valid UTF-8. That ends as
        // a failed check, not as an unrecognised format.
        QTest::newRow("latin-1") << 200 << QByteArray("#EXTM3U\n#EXTINF:-1,A\xe7\xe3o\nhttp://x\n")
                                 << "Nao foi possivel verificar"
                                 << "Confira o link e tente novamente.";
    }
    void plain() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, message);
        m_server->setHandler(
            [=](const ListRequest&, auto ex) { ListServer::text(ex, status, body); });
        const auto r = probe(m_server->url("/lista.m3u"));
        QCOMPARE(r.title, title);
        QCOMPARE(r.message, message);
        QCOMPARE(r.ok, title == QLatin1String("Lista M3U encontrada"));
        // The host is given for failures too, once the link itself was accepted.
        QCOMPARE(r.host, std::optional(QStringLiteral("127.0.0.1")));
    }

    // A long list: reading stops once past the limit and the connection is dropped, long
    // before the server would have sent the rest; markers later on are never seen.
    void longListIsCut_data() {
        QTest::addColumn<int>("markerAt");
        QTest::addColumn<bool>("recognised");
        // Offset 200000 falls in the fourth 64 KiB piece, so the probe has to read well beyond the
        // first pieces to find it.
        QTest::newRow("marker early") << 200000 << true;
        QTest::newRow("marker past what is read") << -1 << false;
    }
    void longListIsCut() {
        QFETCH(int, markerAt);
        QFETCH(bool, recognised);
        // The 8 is the length of "#EXTM3U\n", which makes the prefix exactly 300000 bytes. The
        // marker put in below is also 8 bytes, so the size does not change.
        QByteArray prefix = "#EXTM3U\n" + QByteArray(300000 - 8, 'a');
        if (markerAt > 0) {
            prefix.replace(markerAt, 8, "#EXTINF:");
        }
        // Ends in a marker that would make the second row recognised if the probe ever read this
        // far.
        const QByteArray rest = QByteArray(2000000, 'b') + "#EXTINF:-1,x\n";
        m_server->setHandler([&](const ListRequest&, std::shared_ptr<devgw::HttpExchange> ex) {
            m_trickle = std::make_unique<Trickle>();
            m_trickle->exchange = ex;
            m_trickle->pieces = split(prefix, 64 * 1024);
            m_trickle->pieces.prepend(head(200, prefix.size() + rest.size()));
            // The rest is held back: a probe that did not stop would run into the pause limit.
            m_trickle->pieces.append(rest);
            // The head, five prefix pieces and the rest make seven, so stopAfter is 6 and only the
            // rest stays unsent. The head's Content-Length still promises it.
            m_trickle->stopAfter = m_trickle->pieces.size() - 1;
            m_trickle->start(5);
        });
        const auto r = probe(m_server->url("/lista.m3u"), shortTimings());
        QCOMPARE(r.ok, recognised);
        QCOMPARE(r.title, recognised ? QStringLiteral("Lista M3U encontrada")
                                     : QStringLiteral("Formato nao reconhecido"));
        // The server learns of the close only when its events are processed, which may be after
        // the probe has returned, so the check is retried.
        QTRY_VERIFY(!m_trickle->exchange->open());
        // The prefix and head stay well below this figure; the rest alone is over 2,000,000 bytes.
        QVERIFY(m_trickle->sent < 400000);
    }

    void stalls_data() {
        QTest::addColumn<int>("piecesSent");  // of head, first part, rest
        QTest::newRow("no head") << 0;
        QTest::newRow("after the head") << 1;
        QTest::newRow("between chunks") << 2;
    }
    // The number of pieces sent becomes stopAfter, so 0, 1 or 2 of the three go out and the
    // response never completes.
    void stalls() {
        QFETCH(int, piecesSent);
        const QByteArray body = kList + QByteArray(1000, 'x');
        m_server->setHandler([&](const ListRequest&, std::shared_ptr<devgw::HttpExchange> ex) {
            m_trickle = std::make_unique<Trickle>();
            m_trickle->exchange = ex;
            // The first 20 bytes of the body already hold both markers, yet the third row must
            // still time out: an early match does not make an interrupted list valid.
            m_trickle->pieces = {head(200, body.size()), body.left(20), body.mid(20)};
            m_trickle->stopAfter = piecesSent;
            m_trickle->start(1);
        });
        const auto r = probe(m_server->url("/lista.m3u"), shortTimings());
        QCOMPARE(r.title, QStringLiteral("Tempo esgotado"));
        QCOMPARE(r.message, QStringLiteral("O servidor da lista demorou demais para responder."));
        QCOMPARE(r.host, std::optional(QStringLiteral("127.0.0.1")));
    }

    // The system picks a free port, which is then closed again, so a connection to it is refused.
    // That gives the general failure title, not the timeout one.
    void closedPort() {
        QTcpServer probePort;
        QVERIFY(probePort.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probePort.serverPort();
        probePort.close();
        const auto r = probe(QStringLiteral("http://127.0.0.1:%1/lista.m3u").arg(port));
        QCOMPARE(r.title, QStringLiteral("Nao foi possivel verificar"));
        QCOMPARE(r.kind, Kind::Invalid);
    }

    // Redirects stay on the list's own server; elsewhere they are never followed.
    void redirects() {
        // Serves a proper list, so a redirect wrongly followed would show up as success as well as
        // in its request log.
        ListServer elsewhere;
        elsewhere.setHandler([](const ListRequest&, auto ex) { ListServer::text(ex, 200, kList); });
        const QString away = elsewhere.url("/lista.m3u");
        m_server->setHandler([&](const ListRequest& r, auto ex) {
            devgw::HttpResponse moved = devgw::HttpResponse::text(302, "");
            if (r.path == QLatin1String("/here.m3u")) {
                moved.addHeader("Location", "/real.m3u");
            } else if (r.path == QLatin1String("/real.m3u")) {
                ListServer::text(ex, 200, kList);
                return;
            } else if (r.path == QLatin1String("/loop.m3u")) {
                moved.addHeader("Location", "/loop.m3u");
            } else {
                // Covers /player_api.php as well as /get.php, so the account check is sent away
                // too.
                moved.addHeader("Location", away.toUtf8());
            }
            ex->respond(moved);
        });
        auto r = probe(m_server->url("/here.m3u"));
        QCOMPARE(r.title, QStringLiteral("Lista M3U encontrada"));

        // The redirected account check gives nothing, then the plain check meets the same redirect
        // and reports the 302 itself. The other server must see neither request, since both would
        // carry the credentials.
        r = probe(m_server->url("/get.php?username=ana&password=pw"));
        QCOMPARE(r.title, QStringLiteral("Lista indisponivel"));
        QCOMPARE(r.message, QStringLiteral("O servidor respondeu HTTP 302."));
        QVERIFY(elsewhere.requests().isEmpty());

        // Empties the request log, so the count below covers the loop alone.
        m_server->clear();
        r = probe(m_server->url("/loop.m3u"));
        QCOMPARE(r.title, QStringLiteral("Lista indisponivel"));
        QCOMPARE(m_server->requests().size(), 6);  // the link and five redirects
    }

    void oversizedAccountAnswer() {
        OnboardingM3uProbeTimings t;
        t.jsonMaxBytes = 64 * 1024;
        // The JSON is valid and has auth 1, so only its size, about 200 KiB against a cap of 64
        // KiB, can send the probe on to the plain check.
        const QByteArray big =
            userInfo("\"auth\":1,\"pad\":\"" + QByteArray(200 * 1024, 'p') + "\"");
        panel(big);
        const auto r = probe(m_server->url("/get.php?username=ana&password=pw"), t);
        QCOMPARE(r.kind, Kind::M3u);
        QCOMPARE(m_server->requests("/get.php").size(), 1);
    }

    void passwordNeverKeptOrLogged() {
        const QString secret = QStringLiteral("s3gr3d0Xyz");
        // The first brace in the text closes user_info, and the braces added by userInfo close x
        // and the outer object. The answer is an active account with an extra member x beside
        // user_info.
        panel(
            userInfo("\"auth\":1,\"status\":\"Active\",\"username\":\"ana\"}"
                     ","
                     "\"x\":{\"y\":1"));
        // Must exist before the first probe, so the log of all three outcomes is captured: active
        // account, plain list and dropped connection.
        LogCapture log;
        const auto active = probe(m_server->url("/get.php?username=ana&password=") + secret);
        panel("{}");
        const auto plain = probe(m_server->url("/get.php?username=ana&password=") + secret);
        m_server->setHandler([](const ListRequest&, auto ex) { ex->drop(); });
        const auto failed = probe(m_server->url("/get.php?username=ana&password=") + secret);
        QVERIFY(active.ok);
        QCOMPARE(plain.kind, Kind::M3u);
        QCOMPARE(failed.title, QStringLiteral("Nao foi possivel verificar"));
        for (const auto& r : {active, plain, failed}) {
            QVERIFY(!resultTexts(r).join('|').contains(secret));
        }
        // Without this, an empty log would let the two checks below pass while proving nothing.
        QVERIFY(!log.joined().isEmpty());
        QVERIFY(!log.joined().contains(secret));
        // Stricter than the password check: the link's query as a whole must stay out of the log.
        QVERIFY(!log.joined().contains(QLatin1String("username=")));
    }
};

// Runs the tests with an event loop but no display, enough for sockets and timers. The moc file is
// included because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestOnboardingM3uProbe)
#include "tst_onboarding_m3u_probe.moc"
