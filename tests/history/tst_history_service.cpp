// The watch history client against FakeGateway: the request body ("limit" always, "q"
// trimmed and only when not empty), the readers (episode labels, lenient and strict
// members), malformed answers that fail whole, and the development gateway's own answer
// over seeded progress (newest first, the search on the title, the limit).

#include <QTest>

#include "fake_gateway.h"
#include "history_test_util.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/history_service.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "store/demo_personal_lists.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

// QTest::addColumn and QFETCH need these types known to the meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(devgw::Json)
Q_DECLARE_METATYPE(corvane::test::Override)

namespace {

const QString kToken = QStringLiteral("tok-hist");

// The temporary service lives until the end of the full expression, so it outlasts the task that
// runTask drives. A failure of the task leaves here as an exception, which failureOf relies on.
QList<HistoryEntryModel> watched(const QString& search, const QString& token = kToken) {
    return runTask(HistoryService().watched(token, search));
}

// The failure's text, or "ok".
QString failureOf(const QString& search = QString()) {
    // The prefix tells the two exception types apart, so a case pins the type along with the text.
    // Any other exception escapes and fails the test.
    try {
        watched(search);
        return QStringLiteral("ok");
    } catch (const JsonTypeError& e) {
        return QStringLiteral("type: ") + QString::fromUtf8(e.what());
    } catch (const ApiException& e) {
        return QStringLiteral("api: ") + e.message();
    }
}

}  // namespace

// All cases share one gateway, started once. Cases that set an override test the client alone, and
// the two devGateway cases set none, so that the gateway's own operation answers them.
class TestHistoryService : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    // Declared after the directories and therefore destroyed before them.
    std::unique_ptr<FakeGateway> m_gateway;

private Q_SLOTS:
    void initTestCase() {
        m_dirs = std::make_unique<TempUserDirs>();
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
    }
    // Qt Test runs this before each case and each data row. Clearing the overrides keeps a canned
    // answer from reaching the next case, and clearing the log lets the checks for exactly one
    // request hold per row.
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    // The body is compared as a whole text, so an extra member, a missing one or a limit sent as
    // text fails the row.
    void requestBody_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("body");
        QTest::newRow("no search") << ""
                                   << R"({"endpoint":"player_historico_assistidos","limit":120})";
        QTest::newRow("blanks only") << "   "
                                     << R"({"endpoint":"player_historico_assistidos","limit":120})";
        QTest::newRow("tabs and newlines")
            << "\t\n "
            << R"({"endpoint":"player_historico_assistidos","limit":120})";
        QTest::newRow("blanks around a word")
            << "  abc "
            << R"({"endpoint":"player_historico_assistidos","limit":120,"q":"abc"})";
        // Only the ends are trimmed: the two blanks between the letters must reach the gateway.
        QTest::newRow("inner blanks kept")
            << " a  b "
            << R"({"endpoint":"player_historico_assistidos","limit":120,"q":"a  b"})";
    }
    void requestBody() {
        QFETCH(QString, search);
        QFETCH(QString, body);
        // An empty list is the smallest answer the reader accepts, which leaves the request as the
        // only thing under test.
        m_gateway->setOverride(kHistoryOp, Override::success(historyAnswer(devgw::Json::array())));
        QVERIFY(watched(search).isEmpty());
        const auto requests = m_gateway->requests(kHistoryOp);
        // QCOMPARE returns from the case on a mismatch, so the indexing below is never reached
        // with an empty log.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QString::fromStdString(requests[0].json.dump()), body);
        QCOMPARE(requests[0].path, QStringLiteral("/corvane/api/playback_service_v1.php"));
        QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer tok-hist"));
    }

    // The label needs both numbers; with either one missing the raw title stands alone. With both,
    // the episode title follows them, or the raw title when the episode title is null or blank.
    // Two digits are a minimum width: season 10, episode 105 gives T10:E105.
    void displayTitle_data() {
        QTest::addColumn<devgw::Json>("source");
        QTest::addColumn<QString>("title");
        QTest::newRow("season and episode") << historySource(1, 2, "abc", "raw") << "T01:E02 - abc";
        QTest::newRow("blank episode title")
            << historySource(10, 105, "   ", "abc") << "T10:E105 - abc";
        QTest::newRow("null episode title")
            << historySource(3, 4, nullptr, "raw") << "T03:E04 - raw";
        // Two blanks follow the hyphen in the expected text, one from the separator and one from
        // the title itself. Blankness is tested on the title, but the title is not trimmed.
        QTest::newRow("episode title kept untrimmed")
            << historySource(1, 1, " Piloto ", "raw") << "T01:E01 -  Piloto ";
        QTest::newRow("season without episode") << historySource(2, nullptr, "abc", "raw") << "raw";
        QTest::newRow("episode without season") << historySource(nullptr, 5, "abc", "raw") << "raw";
        // Cut, not rounded: 2.9 becomes 2, where rounding would give 3.
        QTest::newRow("reals cut to integers")
            << historySource(2.9, 7.2, "x", "raw") << "T02:E07 - x";
        QTest::newRow("empty object") << devgw::Json::object() << "";
    }
    void displayTitle() {
        QFETCH(devgw::Json, source);
        QFETCH(QString, title);
        QCOMPARE(HistorySourceModel::fromJson(source).displayTitle(), title);
    }

    // Five entries cover the accepted shapes of a source: complete, absent, null, without an id
    // and with a null id. Their item ids run from 5 down to 1, so a dropped or reordered entry
    // shows up in the id list.
    void readsEntriesInOrder() {
        devgw::Json entries = devgw::Json::array();
        const devgw::Json episode = historySource(2.9, 3, "Volta");
        entries.push_back(historyEntry(historyItem(5, "series"), historyProgress(5), &episode));
        entries.push_back(historyEntry(historyItem(4), historyProgress(4, "2024-03-05")));
        devgw::Json nullSource = historyEntry(historyItem(3, "series"), historyProgress(3));
        // Set after building, because historyEntry can only leave the member out.
        nullSource["source"] = nullptr;
        entries.push_back(nullSource);
        devgw::Json noId = historySource(1, 1, "x");
        noId.erase("id");
        entries.push_back(historyEntry(historyItem(2, "series"), historyProgress(2), &noId));
        devgw::Json nullId = historySource(1, 2, "y");
        nullId["id"] = nullptr;
        entries.push_back(historyEntry(historyItem(1, "series"), historyProgress(1), &nullId));
        m_gateway->setOverride(kHistoryOp, Override::success(historyAnswer(entries)));

        const auto list = watched(QString());
        QCOMPARE(list.size(), 5);
        QList<qint64> ids;
        for (const auto& entry : list) {
            ids.append(entry.item.id);
        }
        QCOMPARE(ids, (QList<qint64>{5, 4, 3, 2, 1}));
        QCOMPARE(list[0].source.seasonNumber, std::optional<qint64>(2));
        QCOMPARE(list[0].source.displayTitle(), QStringLiteral("T02:E03 - Volta"));
        QCOMPARE(list[1].progress.completedAt,
                 std::optional<QString>(QStringLiteral("2024-03-05")));
        // No source at all: an empty raw title and no numbers.
        QCOMPARE(list[1].source, HistorySourceModel());
        QCOMPARE(list[2].source, HistorySourceModel());
        QCOMPARE(list[2].source.displayTitle(), QString());
        // A missing or null source id does not discard the source: its numbers and title are still
        // read.
        QCOMPARE(list[3].source.displayTitle(), QStringLiteral("T01:E01 - x"));
        QCOMPARE(list[4].source.displayTitle(), QStringLiteral("T01:E02 - y"));
    }

    // Absent, null and empty entries all mean no history and raise nothing. Any other type in that
    // place is refused, as the malformed rows show.
    void absentEntriesAreAnEmptyList_data() {
        QTest::addColumn<devgw::Json>("dados");
        QTest::newRow("no entries member") << devgw::Json::object();
        QTest::newRow("null entries") << historyAnswer(nullptr);
        QTest::newRow("empty array") << historyAnswer(devgw::Json::array());
    }
    void absentEntriesAreAnEmptyList() {
        QFETCH(devgw::Json, dados);
        m_gateway->setOverride(kHistoryOp, Override::success(dados));
        QVERIFY(watched(QString()).isEmpty());
    }

    void malformedAnswersFailWhole_data() {
        QTest::addColumn<devgw::Json>("dados");
        const devgw::Json good = historyEntry(historyItem(1), historyProgress(1));
        // The good entry comes first, so a reader that skipped bad entries would return one entry
        // and yield "ok" instead of the expected failure.
        auto withGood = [&](const devgw::Json& bad) {
            devgw::Json list = devgw::Json::array();
            list.push_back(good);
            list.push_back(bad);
            return historyAnswer(list);
        };
        auto changedSource = [](const char* key, const devgw::Json& value) {
            devgw::Json s = historySource(1, 1, "x");
            s[key] = value;
            return s;
        };
        QTest::newRow("entries an object") << historyAnswer(devgw::Json::object());
        QTest::newRow("entries a text") << historyAnswer("x");
        QTest::newRow("an entry that is a number") << withGood(5);
        devgw::Json noProgress = good;
        noProgress.erase("progress");
        QTest::newRow("an entry without progress") << withGood(noProgress);
        devgw::Json nullProgress = good;
        nullProgress["progress"] = nullptr;
        QTest::newRow("a null progress") << withGood(nullProgress);
        devgw::Json noItem = good;
        noItem.erase("item");
        QTest::newRow("an entry without item") << withGood(noItem);
        devgw::Json textSource = good;
        textSource["source"] = "x";
        QTest::newRow("a source that is a text") << withGood(textSource);
        // Leniency ends at the type: a real season number is cut to an integer and a null id is
        // accepted, but the text "2" is not converted and a text id is refused.
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, devgw::Json>>{
                 {"season_number", "2"},
                 {"episode_number", true},
                 {"id", "x"},
                 {"raw_title", 5},
                 {"episode_title", 3},
                 {"group_title", devgw::Json::array()},
                 {"logo_url", 1}}) {
            const devgw::Json source = changedSource(key, value);
            QTest::newRow(qPrintable(QStringLiteral("source %1 of a wrong type").arg(key)))
                << withGood(historyEntry(historyItem(2), historyProgress(2), &source));
        }
        devgw::Json badProgress = historyProgress(3);
        badProgress["source_id"] = "3";
        QTest::newRow("a progress its reader refuses")
            << withGood(historyEntry(historyItem(3), badProgress));
        // Unlike a source, an item cannot do without its id.
        devgw::Json badItem = historyItem(4);
        badItem.erase("id");
        QTest::newRow("an item its reader refuses")
            << withGood(historyEntry(badItem, historyProgress(4)));
    }
    void malformedAnswersFailWhole() {
        QFETCH(devgw::Json, dados);
        m_gateway->setOverride(kHistoryOp, Override::success(dados));
        // Every row expects the same fixed text, so the message does not say which member was
        // wrong. The "type: " prefix shows that the failure came from reading the answer.
        QCOMPARE(failureOf(), QStringLiteral("type: Dados inesperados retornados pelo servidor."));
    }

    void gatewayFailuresPassUnchanged_data() {
        QTest::addColumn<Override>("answer");
        QTest::addColumn<QString>("failure");
        // The gateway's own message is shown with its outer blanks trimmed. The two rows below
        // carry no message, so the client supplies a fixed text for the status.
        QTest::newRow("business error")
            << Override::error(QStringLiteral("  Perfil invalido. ")) << "api: Perfil invalido.";
        QTest::newRow("expired session")
            << Override::json(401, devgw::Json::object()) << "api: Sessao expirada.";
        QTest::newRow("server down")
            << Override::body(503, QByteArray()) << "api: Servidor indisponivel no momento.";
    }
    void gatewayFailuresPassUnchanged() {
        QFETCH(Override, answer);
        QFETCH(QString, failure);
        m_gateway->setOverride(kHistoryOp, answer);
        QCOMPARE(failureOf(), failure);
        // No retry.
        QCOMPARE(m_gateway->count(kHistoryOp), 1);
    }

    // The development gateway's own operation over the demo account's seeded lists.
    void devGatewayAnswersFromProgress() {
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
        const qint64 profile = m_gateway->demoProfileId(0);
        // Replaces the whole profile state before seeding, so progress left by another case cannot
        // add entries to the exact id list below.
        catalog.profile(store.demoAccountId(), profile) = devgw::DemoProfileState();
        devgw::seedDemoPersonalLists(catalog, store.demoAccountId(), profile, 0);
        const QString token = m_gateway->demoToken(profile);

        const auto all = watched(QString(), token);
        QList<qint64> ids;
        for (const auto& entry : all) {
            ids.append(entry.item.id);
        }
        using L = devgw::DemoPersonalLists;
        // Newest play first, whatever the zone each time was written with.
        QCOMPARE(ids, (QList<qint64>{L::kEveningOffsetMovie, L::kUtcMovie, L::kNoZoneSeries,
                                     L::kChannelWatched}));
        // The time must come back exactly as it was seeded, offset included; the client does not
        // convert it.
        QCOMPARE(all[0].progress.completedAt,
                 std::optional<QString>(QString::fromLatin1(L::kEveningOffsetTime)));
        QCOMPARE(all[2].progress.completedAt,
                 std::optional<QString>(QString::fromLatin1(L::kNoZoneTime)));
        // The channel was only started: no completion time.
        QVERIFY(!all[3].progress.completedAt);
        // The first ten characters are the label and its separator, which leaves the demo
        // catalog's episode title open.
        QCOMPARE(all[2].source.displayTitle().left(10), QStringLiteral("T01:E01 - "));

        // The search looks at the title, whatever its case.
        const QString title = all[1].item.title;
        const auto found =
            watched(QStringLiteral("  ") + title.toUpper() + QStringLiteral(" "), token);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].item.id, L::kUtcMovie);
        // A search without a match gives an empty list and does not fall back to the full one.
        QVERIFY(watched(QStringLiteral("zzz-nada"), token).isEmpty());

        // "limit" is honoured.
        QVERIFY(m_gateway->requests(kHistoryOp).last().json.contains("q"));
        // The client sends a fixed limit of 120, so a smaller one has to be posted directly. The
        // lambda is a coroutine capturing by reference; its closure lives until the end of this
        // full expression, by which time runTask has finished it.
        const auto limited = runTask([&]() -> QCoro::Task<Json> {
            Json payload = Json::object();
            payload["limit"] = 2;
            const Json dados = co_await ApiService::forService(ApiService::kPlayback)
                                   .post(kHistoryOp, payload, token);
            co_return dados;
        }());
        // Two of the four seeded entries remain.
        QCOMPARE(limited["entries"].size(), std::size_t(2));
    }

    // What the development gateway writes itself, for a play and a watched mark, carries
    // its zone and names the moment it was written.
    void devGatewayTimesCarryTheirZone() {
        auto& store = m_gateway->gateway().state<devgw::AuthStore>();
        auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
        const qint64 profile = m_gateway->demoProfileId(0);
        devgw::DemoProfileState& state = catalog.profile(store.demoAccountId(), profile);
        // Clears the profile in place; the same reference then receives the play and the mark, so
        // the answer holds only times written during this case.
        state = devgw::DemoProfileState();
        using L = devgw::DemoPersonalLists;
        const devgw::DemoItem* played = catalog.item(L::kUtcMovie);
        const devgw::DemoItem* marked = catalog.item(L::kEveningOffsetMovie);
        // Guards the pointer uses and the at(0) calls below, which need an existing item with at
        // least one source.
        QVERIFY(played && marked && !played->sourceIds.isEmpty() && !marked->sourceIds.isEmpty());
        // One second of slack on both sides allows for times written in whole seconds: a mark made
        // at 12:00:00.700 may read 12:00:00, which would fall before an exact lower bound.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        catalog.saveProgress(state, *catalog.source(played->sourceIds.at(0)), 600, 6000);
        catalog.setSourceWatched(state, *catalog.source(marked->sourceIds.at(0)), true);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

        const auto all = watched(QString(), m_gateway->demoToken(profile));
        QStringList times;
        for (const auto& entry : all) {
            // An entry without a completion time yields an empty text, which is skipped below.
            const QString completed = entry.progress.completedAt.value_or(QString());
            for (const QString& time : {entry.progress.lastPlayedAt, completed}) {
                if (!time.isEmpty()) {
                    times.append(time);
                }
            }
        }
        // Without this check an empty list would pass, since the loop below would have nothing to
        // test.
        QVERIFY2(times.size() >= 2, qPrintable(times.join(QLatin1Char('|'))));
        for (const QString& text : times) {
            QString iso = text;
            // Accepts a blank as well as a T between date and time.
            iso.replace(QLatin1Char(' '), QLatin1Char('T'));
            const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
            QVERIFY2(at.isValid(), qPrintable(text));
            // A text without a zone still parses, but as local time, so validity alone would not
            // reveal the missing zone.
            QVERIFY2(at.timeSpec() == Qt::OffsetFromUTC || at.timeSpec() == Qt::UTC,
                     qPrintable(text + QStringLiteral(": no zone")));
            // QDateTime compares instants, so 20:00 at -03:00 equals 23:00 UTC and the offset used
            // does not matter.
            QVERIFY2(at >= before && at <= after, qPrintable(text));
        }
    }
};

QTEST_MAIN(TestHistoryService)
#include "tst_history_service.moc"
