// The Trakt answers' readers: defaults, the flag rule, numbers given as reals, wrong kinds
// failing the whole answer (kept or not), the import job's "running", and the
// reconciliation page's getters.
#include <QTest>

#include "model/trakt_import_models.h"
#include "model/trakt_reconciliation_models.h"
#include "model/trakt_status_model.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/trakt_service.h"

using namespace corvane;

namespace {

// Shortcut for the tests that pass one fixed literal; the data-driven tests call Json::parse
// themselves on the text of their row.
Json parse(const char* text) {
    return Json::parse(text);
}

// Runs a reader; "ok" or the failure's kind.
template <typename Read>
QString outcome(Read read) {
    // Only two exception types become a word. Anything else thrown inside the callable leaves this
    // function and fails the running test, so a new kind of failure cannot pass as an expected
    // one.
    try {
        read();
        return QStringLiteral("ok");
    } catch (const ApiException&) {
        // This handler stands first on purpose to watch for: were JsonTypeError derived from
        // ApiException, it would be caught here and give "api". The rows expecting "type"
        // therefore also prove that the two types are unrelated in that direction.
        return QStringLiteral("api");
    } catch (const JsonTypeError&) {
        return QStringLiteral("type");
    }
}

}  // namespace

// Qt Test runs each private slot as a test, and pairs a slot with the one of the same name plus
// "_data", which fills its table first. The test slot then runs once per row. The pairing is by
// name, so renaming one half means renaming the other; QFETCH and QTEST likewise find columns by
// their text name.
class TestTraktModels : public QObject {
    Q_OBJECT
private slots:
    void statusDefaultsAndConnection_data();
    void statusDefaultsAndConnection();
    void deviceAuthDefaults_data();
    void deviceAuthDefaults();
    void wrongKindsFailTheAnswer_data();
    void wrongKindsFailTheAnswer();
    void importStatusJob_data();
    void importStatusJob();
    void processAnswer_data();
    void processAnswer();
    void importStartNeedsAJobObject_data();
    void importStartNeedsAJobObject();
    void running_data();
    void running();
    void listSkipsNonObjectItems();
    void listSidesAndDefaults();
    void hasNext_data();
    void hasNext();
    void hasHighConfidence_data();
    void hasHighConfidence();
    void rangeOfHugeNumbersStaysDefined();
    void sendPageResult();
};

// Each row gives an answer and the four values read from it. The values streamed into a row must
// follow the order and the types of the addColumn calls.
void TestTraktModels::statusDefaultsAndConnection_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("hasConnection");
    QTest::addColumn<QString>("username");
    QTest::newRow("empty") << "{}" << false << false << false << "";
    // A null connection counts as none at all, so the optional stays empty and the answer does not
    // fail.
    QTest::newRow("null connection")
        << R"({"configured":true,"connection":null})" << true << false << false << "";
    // Here the connection object exists, so the optional is filled although its username is null;
    // the null name reads as empty text.
    QTest::newRow("null username")
        << R"({"configured":true,"connected":true,"connection":{"username":null}})" << true << true
        << true << "";
    // The null last_checked_at beside filled dates shows that a null there does not stop the rest
    // of the connection from being read.
    QTest::newRow("linked")
        << R"({"configured":true,"connected":true,"verification_url":"https://a.test/activate",
               "connection":{"username":"ana","connected_at":"2026-01-01","last_checked_at":null,
               "expires_at":"2027-01-01"}})"
        << true << true << true << "ana";
    // A flag is true only for the JSON value true. The text "true" and the number 1 both read as
    // false, with no conversion.
    QTest::newRow("text true is not a flag")
        << R"({"configured":"true","connected":1})" << false << false << false << "";
    // Unlike text and number fields, a flag of the wrong kind does not fail the answer: a list and
    // an object simply read as false.
    QTest::newRow("flag of any kind reads")
        << R"({"configured":[],"connected":{}})" << false << false << false << "";
    // The connected flag comes from its own key and is not worked out from the presence of a
    // connection, so callers can see connected true with an empty optional.
    QTest::newRow("linked without connection")
        << R"({"configured":true,"connected":true})" << true << true << false << "";
}

void TestTraktModels::statusDefaultsAndConnection() {
    QFETCH(QString, json);
    const TraktStatusModel status = TraktStatusModel::fromJson(Json::parse(json.toStdString()));
    QTEST(status.configured, "configured");
    QTEST(status.connected, "connected");
    QTEST(status.connection.has_value(), "hasConnection");
    // The optional must be tested before it is dereferenced. Without a connection a null QString
    // stands in, which Qt compares as equal to the "" held in the row.
    QTEST(status.connection ? status.connection->username : QString(), "username");
}

void TestTraktModels::deviceAuthDefaults_data() {
    // The numeric columns are qint64, so the rows wrap their literals in qint64(...): a plain int
    // would not match the type declared for the column.
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("authId");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");
    QTest::addColumn<qint64>("lifetime");
    QTest::addColumn<qint64>("interval");
    // The expected address is taken from the model's own constant, so changing the constant does
    // not break these rows; only its scheme and ending are pinned, in the test body.
    const QString fallback = QString::fromLatin1(TraktDeviceAuthModel::kDefaultVerificationUrl);
    // The lifetime falls back to 0 but the interval falls back to 5, so an answer without an
    // interval still yields a nonzero one.
    QTest::newRow("empty") << "{}" << qint64(0) << "" << fallback << qint64(0) << qint64(5);
    // Explicit nulls must give the same results as missing keys, including the fallback address
    // and the interval of 5.
    QTest::newRow("nulls") << R"({"auth_id":null,"verification_url":null,"expires_in":null,
                                  "interval_seconds":null})"
                           << qint64(0) << "" << fallback << qint64(0) << qint64(5);
    QTest::newRow("full") << R"({"auth_id":7,"username":"ana","user_code":"AB12CD34",
                                 "verification_url":"https://x.test/activate","expires_in":600,
                                 "interval_seconds":5})"
                          << qint64(7) << "AB12CD34"
                          << "https://x.test/activate" << qint64(600) << qint64(5);
    // Reals are accepted for whole-number fields and cut, not rounded: 7.9 gives 7 and 599.99
    // gives 599, where rounding would give 8 and 600.
    QTest::newRow("real interval cut") << R"({"interval_seconds":7.9,"expires_in":599.99})"
                                       << qint64(0) << "" << fallback << qint64(599) << qint64(7);
}

void TestTraktModels::deviceAuthDefaults() {
    QFETCH(QString, json);
    const TraktDeviceAuthModel auth =
        TraktDeviceAuthModel::fromJson(Json::parse(json.toStdString()));
    QTEST(auth.authId, "authId");
    QTEST(auth.userCode, "code");
    QTEST(auth.verificationUrl, "url");
    QTEST(auth.expiresInSeconds, "lifetime");
    QTEST(auth.intervalSeconds, "interval");
    // Applies to the constant, not to the row, so these two checks repeat with the same result for
    // every row.
    QVERIFY(QString::fromLatin1(TraktDeviceAuthModel::kDefaultVerificationUrl)
                .startsWith(QLatin1String("https://")));
    QVERIFY(QString::fromLatin1(TraktDeviceAuthModel::kDefaultVerificationUrl)
                .endsWith(QLatin1String("/activate")));
}

// Which reader, the answer, and whether it reads.
void TestTraktModels::wrongKindsFailTheAnswer_data() {
    // The reader column is a key that the test body maps to a fromJson call; a new key needs its
    // own branch there, since unmatched names go to the import start reader.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // Rows marked "not kept" cover keys whose value the model does not store. Their kind is still
    // checked, so dropping such a check because the value looks unused would break these rows.
    QTest::newRow("status: verification_url a number (not kept)") << "status"
                                                                  << R"({"verification_url":5})"
                                                                  << "type";
    QTest::newRow("status: connection text") << "status"
                                             << R"({"connection":"ana"})"
                                             << "type";
    // Null means no connection, but an empty list is a wrong kind and fails, so emptiness alone
    // does not excuse the value.
    QTest::newRow("status: connection list") << "status"
                                             << R"({"connection":[]})"
                                             << "type";
    QTest::newRow("status: username a number") << "status"
                                               << R"({"connection":{"username":3}})"
                                               << "type";
    QTest::newRow("status: connected_at a number (not kept)")
        << "status"
        << R"({"connection":{"connected_at":3}})"
        << "type";
    // Digits in quotes are not converted: 7 reads as an id, "7" fails the answer.
    QTest::newRow("auth: auth_id text") << "auth"
                                        << R"({"auth_id":"7"})"
                                        << "type";
    QTest::newRow("auth: username a number (not kept)") << "auth"
                                                        << R"({"username":1})"
                                                        << "type";
    QTest::newRow("auth: user_code a number") << "auth"
                                              << R"({"user_code":1234})"
                                              << "type";
    QTest::newRow("auth: interval text") << "auth"
                                         << R"({"interval_seconds":"5"})"
                                         << "type";
    QTest::newRow("job: id text (not kept)") << "job"
                                             << R"({"id":"1"})"
                                             << "type";
    QTest::newRow("job: heartbeat a number (not kept)") << "job"
                                                        << R"({"heartbeat_at":1})"
                                                        << "type";
    QTest::newRow("job: page_count text") << "job"
                                          << R"({"page_count":"3"})"
                                          << "type";
    QTest::newRow("job: status a number") << "job"
                                          << R"({"status":1})"
                                          << "type";
    // The status is read as free text and not checked against a list of known states, so an
    // unknown word is accepted.
    QTest::newRow("job: flag-like text reads") << "job"
                                               << R"({"status":"true"})"
                                               << "ok";
    // The items value itself must be a list. This is stricter than the rule for its elements,
    // where a non-object is skipped.
    QTest::newRow("list: items an object") << "list"
                                           << R"({"items":{}})"
                                           << "type";
    QTest::newRow("list: total text") << "list"
                                      << R"({"total":"45"})"
                                      << "type";
    // One bad side inside a single item fails the whole page; the item is not dropped in order to
    // save the others.
    QTest::newRow("list: local text") << "list"
                                      << R"({"items":[{"local":"x"}]})"
                                      << "type";
    QTest::newRow("list: candidate list") << "list"
                                          << R"({"items":[{"candidate":[]}]})"
                                          << "type";
    QTest::newRow("list: status a number (not kept)") << "list"
                                                      << R"({"items":[{"status":1}]})"
                                                      << "type";
    QTest::newRow("list: imdb a number") << "list"
                                         << R"({"items":[{"candidate":{"imdb_id":42}}]})"
                                         << "type";
    QTest::newRow("list: episode_title a number (not kept)")
        << "list"
        << R"({"items":[{"local":{"episode_title":1}}]})"
        << "type";
    QTest::newRow("send page: sent text") << "sendPage"
                                          << R"({"sent":"3"})"
                                          << "type";
    // An empty job object is enough for the start answer, and worker_started follows the flag
    // rule, so the text "yes" does not fail it.
    QTest::newRow("start: worker_started text reads") << "start"
                                                      << R"({"job":{},"worker_started":"yes"})"
                                                      << "ok";
}

void TestTraktModels::wrongKindsFailTheAnswer() {
    QFETCH(QString, reader);
    QFETCH(QString, json);
    // Parsing happens outside outcome(), so malformed JSON in a row would surface as an error of
    // the test and not be counted as a reader's result.
    const Json answer = Json::parse(json.toStdString());
    QString got;
    if (reader == QLatin1String("status")) {
        // The call is wrapped in a lambda so that a throw happens inside outcome()'s try block.
        // The model is discarded, since only success or the kind of failure matters here.
        got = outcome([&] { (void)TraktStatusModel::fromJson(answer); });
    } else if (reader == QLatin1String("auth")) {
        got = outcome([&] { (void)TraktDeviceAuthModel::fromJson(answer); });
    } else if (reader == QLatin1String("job")) {
        got = outcome([&] { (void)TraktImportJobModel::fromJson(answer); });
    } else if (reader == QLatin1String("list")) {
        got = outcome([&] { (void)TraktReconciliationPageModel::fromJson(answer); });
    } else if (reader == QLatin1String("sendPage")) {
        got = outcome([&] { (void)TraktReconciliationSendPageResultModel::fromJson(answer); });
    } else {
        got = outcome([&] { (void)TraktImportStartModel::fromJson(answer); });
    }
    // A reading failure is not a gateway failure: it is no ApiException.
    QTEST(got, "expected");
}

// The status answer treats a job that is not an object as no job, whatever its kind: null,
// missing, text and list all give an empty optional instead of a failure. The import start reader
// rejects such answers.
void TestTraktModels::importStatusJob_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("hasJob");
    QTest::newRow("null job") << R"({"job":null})" << false;
    QTest::newRow("no job") << "{}" << false;
    QTest::newRow("job text") << R"({"job":"x"})" << false;
    QTest::newRow("job list") << R"({"job":[]})" << false;
    // An empty object still counts as a job, made up entirely of defaults, which the test body
    // then checks one by one.
    QTest::newRow("empty job") << R"({"job":{}})" << true;
}

void TestTraktModels::importStatusJob() {
    QFETCH(QString, json);
    const std::optional<TraktImportJobModel> job =
        TraktService::readStatusJob(Json::parse(json.toStdString()));
    QTEST(job.has_value(), "hasJob");
    // The defaults can be checked only in the row that yields a job; the other rows end after the
    // has_value check.
    if (job) {
        QCOMPARE(job->status, QString());
        QCOMPARE(job->totalReceived, qint64(0));
        QCOMPARE(job->matchedCount, qint64(0));
        QCOMPARE(job->alreadyKnownCount, qint64(0));
        QCOMPARE(job->notFoundCount, qint64(0));
        // These two defaults are not blank: a job that names no position reads as type "movies",
        // page 1.
        QCOMPARE(job->currentType, QStringLiteral("movies"));
        QCOMPARE(job->currentPage, qint64(1));
        // An unknown page count stays an empty optional, which callers can tell apart from a count
        // of 0.
        QVERIFY(!job->pageCount);
        QVERIFY(!job->errorMessage);
        // Follows from the empty status: a job without a known state must not look active.
        QVERIFY(!job->running());
    }
}

// The flag and the job are read independently, so processed may be true without a job. A job that
// is not an object reads as absent, as in the status answer.
void TestTraktModels::processAnswer_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("processed");
    QTest::addColumn<bool>("hasJob");
    QTest::newRow("text true") << R"({"processed":"true"})" << false << false;
    QTest::newRow("true with job")
        << R"({"processed":true,"job":{"status":"processing"}})" << true << true;
    QTest::newRow("job null") << R"({"processed":true,"job":null})" << true << false;
    QTest::newRow("job list") << R"({"processed":true,"job":[1]})" << true << false;
    // Both values have the wrong kind, yet nothing is thrown: 1 is not the value true, and the
    // text is not a job.
    QTest::newRow("job text") << R"({"processed":1,"job":"done"})" << false << false;
}

void TestTraktModels::processAnswer() {
    QFETCH(QString, json);
    const TraktImportProcessModel process =
        TraktImportProcessModel::fromJson(Json::parse(json.toStdString()));
    QTEST(process.processed, "processed");
    QTEST(process.job.has_value(), "hasJob");
}

// Starting an import is the strict case: the job must be present and be an object. Absent, null
// and text each raise JsonTypeError, where the status and process readers would report no job.
void TestTraktModels::importStartNeedsAJobObject_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << "{}"
                            << "type";
    QTest::newRow("null") << R"({"job":null})"
                          << "type";
    QTest::newRow("text") << R"({"job":"x"})"
                          << "type";
    QTest::newRow("object") << R"({"job":{"status":"pending"}})"
                            << "ok";
}

void TestTraktModels::importStartNeedsAJobObject() {
    QFETCH(QString, json);
    const Json answer = Json::parse(json.toStdString());
    QTEST(outcome([&] { (void)TraktImportStartModel::fromJson(answer); }), "expected");
}

// Only "pending" and "processing" count as running. Finished, failed and empty states do not.
void TestTraktModels::running_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("running");
    QTest::newRow("pending") << "pending" << true;
    QTest::newRow("processing") << "processing" << true;
    QTest::newRow("done") << "done" << false;
    QTest::newRow("failed") << "failed" << false;
    QTest::newRow("empty") << "" << false;
    // The comparison is case-sensitive, so a capital letter is enough to make the job count as not
    // running.
    QTest::newRow("Processing") << "Processing" << false;
}

void TestTraktModels::running() {
    QFETCH(QString, status);
    // The job is built directly, without JSON, so the result depends on the status alone, with the
    // other fields at their defaults.
    TraktImportJobModel job;
    job.status = status;
    QTEST(job.running(), "running");
}

void TestTraktModels::listSkipsNonObjectItems() {
    const TraktReconciliationPageModel page =
        TraktReconciliationPageModel::fromJson(parse(R"({"items":[1,{"id":4},null]})"));
    // Of the three elements, 1 and null are dropped and only the object stays. This check comes
    // before the indexed reads because a failed QCOMPARE returns from the test, so items[0] is not
    // touched on an empty list.
    QCOMPARE(page.items.size(), qsizetype(1));
    QCOMPARE(page.items[0].id, qint64(4));
    // Missing sides are not an error: each equals a default-constructed model, so callers can read
    // both without testing for presence.
    QCOMPARE(page.items[0].local, TraktReconciliationLocalModel{});
    QCOMPARE(page.items[0].candidate, TraktReconciliationCandidateModel{});
    QCOMPARE(page.page, qint64(1));
    // Without page keys the answer reads as page 1 with 20 entries per page and a total of 0.
    QCOMPARE(page.pageSize, qint64(20));
    QCOMPARE(page.total, qint64(0));
}

void TestTraktModels::listSidesAndDefaults() {
    // The two sides share key names such as title and content_type but hold different values here
    // ("series" and 2019 against "movie" and 2010), as each is read from its own object. The page
    // is sent as the real 2.0 and must still read as 2.
    const TraktReconciliationPageModel page = TraktReconciliationPageModel::fromJson(parse(R"({
        "page": 2.0, "page_size": 50, "total": 45,
        "items": [{"id": 9, "status": "pending",
          "local": {"history_id": 1, "item_id": 2, "source_id": 3, "title": "Rio", "content_type":
            "series", "release_year": 2019, "season_number": 2, "episode_number": 5,
            "episode_title": "Cinco", "watched_at": "2024-03-01", "origin": "m3u"},
          "candidate": {"provider": "trakt", "title": "Rio", "content_type": "movie",
            "release_year": 2010, "tmdb_id": 812, "imdb_id": null, "match_confidence": "high"}}]
    })"));
    QCOMPARE(page.page, qint64(2));
    QCOMPARE(page.pageSize, qint64(50));
    // A reference into page.items, valid only while page is alive and its list unchanged.
    const TraktReconciliationItemModel& item = page.items.at(0);
    QCOMPARE(item.local.title, QStringLiteral("Rio"));
    // The fallback of -1 differs from the expected number, so an empty optional shows up as a
    // failed comparison and is not dereferenced.
    QCOMPARE(item.local.seasonNumber.value_or(-1), qint64(2));
    QCOMPARE(item.local.episodeNumber.value_or(-1), qint64(5));
    QCOMPARE(item.local.watchedAt.value_or(QString()), QStringLiteral("2024-03-01"));
    QCOMPARE(item.local.origin, QStringLiteral("m3u"));
    QCOMPARE(item.candidate.tmdbId.value_or(-1), qint64(812));
    // A null imdb_id leaves the optional empty, whereas a number in the same key fails the whole
    // answer.
    QVERIFY(!item.candidate.imdbId);
    QVERIFY(item.candidate.highConfidence());
}

// A next page exists only if entries remain after the current one. With 20 per page, page 1 ends
// at 20: a total of 20 leaves nothing, a total of 21 leaves one. For a total of 45, page 2 ends at
// 40 and has a successor, while page 3 would reach 60 and has none.
void TestTraktModels::hasNext_data() {
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("pageSize");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("hasNext");
    QTest::newRow("20 of 20") << qint64(1) << qint64(20) << qint64(20) << false;
    QTest::newRow("20 of 21") << qint64(1) << qint64(20) << qint64(21) << true;
    QTest::newRow("none") << qint64(1) << qint64(20) << qint64(0) << false;
    QTest::newRow("page 2 of 45") << qint64(2) << qint64(20) << qint64(45) << true;
    QTest::newRow("page 3 of 45") << qint64(3) << qint64(20) << qint64(45) << false;
}

void TestTraktModels::hasNext() {
    QFETCH(qint64, page);
    QFETCH(qint64, pageSize);
    QFETCH(qint64, total);
    TraktReconciliationPageModel model;
    model.page = page;
    model.pageSize = pageSize;
    model.total = total;
    QTEST(model.hasNext(), "hasNext");
}

// One item rated exactly "high" is enough for the page. "High" with a capital does not count, nor
// does blank text, and a page without items gives false.
void TestTraktModels::hasHighConfidence_data() {
    QTest::addColumn<QStringList>("confidences");
    QTest::addColumn<bool>("high");
    QTest::newRow("empty page") << QStringList() << false;
    QTest::newRow("High and medium") << QStringList{"High", "medium"} << false;
    QTest::newRow("blank") << QStringList{""} << false;
    QTest::newRow("one high") << QStringList{"medium", "high"} << true;
}

void TestTraktModels::hasHighConfidence() {
    QFETCH(QStringList, confidences);
    TraktReconciliationPageModel page;
    for (const QString& c : confidences) {
        TraktReconciliationItemModel item;
        // Only the confidence is set, one item per entry in the row, so nothing else in the item
        // can influence the answer.
        item.candidate.matchConfidence = c;
        page.items.append(item);
    }
    QTEST(page.hasHighConfidence(), "high");
}

// Both numbers are the largest qint64, so a plain page times page size would overflow, which is
// undefined behaviour for signed integers in C++.
void TestTraktModels::rangeOfHugeNumbersStaysDefined() {
    // Numbers the gateway sends beyond any real list must not overflow the range.
    const TraktReconciliationPageModel page = TraktReconciliationPageModel::fromJson(
        parse(R"({"page": 9223372036854775807, "page_size": 9223372036854775807, "total": 5})"));
    // The end of the range is held to the total, so it gives 5 despite the huge page size.
    QCOMPARE(page.lastShown(), qint64(5));
    QVERIFY(!page.hasNext());
    // A first entry beyond the last one is how a page past the end shows an empty range; code
    // using the two getters must allow for that order.
    QVERIFY(page.firstShown() > page.lastShown());
}

// Counts sent as reals are accepted here too, so 1.0 reads as 1, and an empty object equals a
// default-constructed result and does not fail.
void TestTraktModels::sendPageResult() {
    const auto result =
        TraktReconciliationSendPageResultModel::fromJson(parse(R"({"sent":3,"failed":1.0})"));
    QCOMPARE(result.sent, qint64(3));
    QCOMPARE(result.failed, qint64(1));
    QCOMPARE(TraktReconciliationSendPageResultModel::fromJson(parse("{}")),
             TraktReconciliationSendPageResultModel{});
}

// Generates main() with a QCoreApplication and no GUI, which is enough for tests that only read
// models. The .moc include after it is needed because a class with Q_OBJECT is declared in this
// .cpp and not in a header.
QTEST_GUILESS_MAIN(TestTraktModels)
#include "tst_trakt_models.moc"
