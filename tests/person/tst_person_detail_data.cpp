// The person answer, read through PersonService against the development gateway on
// loopback: the reader's rules as a table of answers, the request body, the demo people,
// and PersonDetailController's load, retry and notifications.

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "controller/person_detail_controller.h"
#include "fake_gateway.h"
#include "model/person_detail_model.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "service/gateway/person_service.h"
#include "store/demo_catalog.h"
#include "store/demo_people.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The operation name serves as the override key, as the filter on the gateway's request log, and
// as the "endpoint" value that requestBody() expects in the body.
const QString kPersonOp = QStringLiteral("player_person_detalhe");

devgw::Json parse(const QString& text) {
    return devgw::Json::parse(text.toStdString());
}

// The quotes keep an empty value apart from a missing one: an empty string reads '' while no value
// reads none, so credit.character='' and credit.job=none are different verdicts in the table.
QString opt(const std::optional<QString>& v) {
    return v ? QStringLiteral("'%1'").arg(*v) : QStringLiteral("none");
}

// Floating values get three fixed decimals and integers none, so the text also tells the type: a
// popularity of 12 reads 12.000, a release year of 1999 reads 1999.
template <typename T>
QString optNumber(const std::optional<T>& v) {
    if (!v) {
        return QStringLiteral("none");
    }
    if constexpr (std::is_floating_point_v<T>) {
        return QString::number(*v, 'f', 3);
    } else {
        return QString::number(*v);
    }
}

// One field of a record, as text, by a short key; "ORIGIN" stands for the gateway's origin.
QString field(const PersonDetailModel& m, const QString& key) {
    // The three keys without a dot are answered first; the dotted keys below split into a prefix
    // and the rest.
    if (key == QLatin1String("person")) {
        return m.person ? QStringLiteral("yes") : QStringLiteral("none");
    }
    // The order is images, catalogue credits, TMDB credits, so 1/0/0 means a single image and
    // nothing else.
    if (key == QLatin1String("lists")) {
        return QStringLiteral("%1/%2/%3")
            .arg(m.images.size())
            .arg(m.credits.size())
            .arg(m.tmdbCredits.size());
    }
    if (key == QLatin1String("queued")) {
        return m.queued ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (key.startsWith(QLatin1String("person."))) {
        // A marker text instead of reading the empty optional: a row that wrongly expects a person
        // fails with a readable difference rather than undefined behaviour.
        if (!m.person) {
            return QStringLiteral("<no person>");
        }
        const PersonModel& p = *m.person;
        // 7 is the length of "person."; each prefix below has its own length here, and a changed
        // prefix needs its number changed with it.
        const QString f = key.mid(7);
        if (f == QLatin1String("name"))
            return p.name;
        if (f == QLatin1String("aka"))
            return p.alsoKnownAs.join(QLatin1Char('|'));
        if (f == QLatin1String("biography"))
            return opt(p.biography);
        if (f == QLatin1String("birthday"))
            return opt(p.birthday);
        if (f == QLatin1String("department"))
            return opt(p.knownForDepartment);
        if (f == QLatin1String("place"))
            return opt(p.placeOfBirth);
        if (f == QLatin1String("popularity"))
            return optNumber(p.popularity);
        if (f == QLatin1String("profileUrl"))
            return opt(p.profileUrl);
    }
    // The list groups look at the first element alone, so a table row that checks fields needs its
    // interesting entry in front.
    if (key.startsWith(QLatin1String("image."))) {
        if (m.images.isEmpty()) {
            return QStringLiteral("<no image>");
        }
        const PersonImageModel& i = m.images.first();
        const QString f = key.mid(6);
        if (f == QLatin1String("remote"))
            return opt(i.remoteUrl);
        if (f == QLatin1String("public"))
            return opt(i.publicUrl);
        if (f == QLatin1String("primary"))
            return i.isPrimary ? "true" : "false";
    }
    if (key.startsWith(QLatin1String("credit."))) {
        if (m.credits.isEmpty()) {
            return QStringLiteral("<no credit>");
        }
        const PersonCatalogCreditModel& c = m.credits.first();
        const QString f = key.mid(7);
        if (f == QLatin1String("item"))
            return QStringLiteral("%1 %2").arg(c.item.id).arg(c.item.title);
        if (f == QLatin1String("role"))
            return c.role;
        if (f == QLatin1String("job"))
            return opt(c.job);
        if (f == QLatin1String("character"))
            return opt(c.characterName);
        if (f == QLatin1String("poster"))
            return opt(c.item.posterUrl);
    }
    if (key.startsWith(QLatin1String("tmdb."))) {
        if (m.tmdbCredits.isEmpty()) {
            return QStringLiteral("<no tmdb credit>");
        }
        const PersonTmdbCreditModel& t = m.tmdbCredits.first();
        const QString f = key.mid(5);
        if (f == QLatin1String("mediaType"))
            return t.mediaType;
        if (f == QLatin1String("title"))
            return t.title;
        if (f == QLatin1String("poster"))
            return opt(t.posterUrl);
        if (f == QLatin1String("year"))
            return optNumber(t.releaseYear);
        if (f == QLatin1String("rating"))
            return optNumber(t.rating);
        if (f == QLatin1String("role"))
            return t.role;
        if (f == QLatin1String("character"))
            return opt(t.character);
    }
    // A known prefix with an unknown rest also falls through to here, so a misspelt key in the
    // table shows up as a mismatch and not as a pass.
    return QStringLiteral("<unknown key %1>").arg(key);
}

// Short JSON pieces for the table.
const char* const kPerson =
    "\"person\": {\"id\": 1, \"tmdb_person_id\": 77, \"name\": \"Lia Prado\"";

}  // namespace

// One gateway serves all the tests and is the only state they share. Each test sets the answer it
// needs as an override, or leaves the demo answer in place, and init() takes both overrides and
// log back to empty before the next one.
class TestPersonDetailData : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;

    // The service's verdict on an answer: the record, or the failure's message.
    std::variant<PersonDetailModel, QString> readAnswer(const devgw::Json& dados) {
        // The override replaces the demo answer for this operation, so the token and the id 77 in
        // the call have no bearing on which person is read.
        m_gateway->setOverride(kPersonOp, Override::success(dados));
        try {
            return runTask(PersonService().detail(m_gateway->demoToken(), 77));
        } catch (const ApiException& e) {
            // The two prefixes keep the failures apart for reader(): an error raised as
            // ApiException is not the same verdict as an answer of the wrong shape. Another kind
            // of exception is not caught and does not become a verdict.
            return QStringLiteral("api: ") + e.message();
        } catch (const JsonTypeError& e) {
            return QStringLiteral("type: ") + QString::fromStdString(e.detail());
        }
    }

private Q_SLOTS:
    // Runs once before the other slots, so the gateway exists and is in use when init() and the
    // first service call need it.
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
    }

    // Qt Test calls this before each test function and also before each row of a table. Without it
    // an override from one row would answer the next, and the count of one request in
    // requestBody() would include the reader rows.
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    // Rows with ok false leave "expect" empty, because reader() returns before it looks at that
    // column.
    void reader_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<bool>("ok");
        // "key=value" pairs, ";" between them.
        QTest::addColumn<QString>("expect");

        // Missing keys are not errors at the top level: no person, three empty lists and queued
        // false.
        QTest::newRow("empty dados is a success with nothing")
            << "{}" << true << "person=none;lists=0/0/0;queued=false";
        // A person of the wrong type counts as no person and does not stop the reading of the
        // images, whereas a person that is an object is checked strictly, as later rows show.
        QTest::newRow("person a list: no person, the rest read")
            << R"({"person": [1, 2], "images": [{"id": 3, "remote_url": "http://a/b.jpg"}]})"
            << true << "person=none;lists=1/0/0;image.remote='http://a/b.jpg'";
        QTest::newRow("person a text: no person")
            << R"({"person": "Lia", "queued": true})" << true << "person=none;queued=true";
        // kPerson leaves the person object open, so in these rows the first closing brace ends the
        // person and the second ends the whole answer. Of the six names the two blank ones and the
        // null drop out; " Lia " keeps its spaces, 7 and 7.5 turn into text, and the join gives "
        // Lia |7|7.5".
        QTest::newRow("alternative names: blanks out, numbers as text, untrimmed")
            << QString(R"({%1, "also_known_as": ["  ", " Lia ", 7, "", 7.5, null]}})").arg(kPerson)
            << true << "person.aka= Lia |7|7.5";
        QTest::newRow("alternative names not a list")
            << QString(R"({%1, "also_known_as": "Lia"}})").arg(kPerson) << false << "";
        // A whole number written as 1999.0 is accepted for an integer field. The missing media
        // type and title come out as empty strings, not as none, hence nothing after their equals
        // signs.
        QTest::newRow("release year 1999.0 gives 1999, null rating none")
            << R"({"tmdb_credits": [{"tmdb_id": 5, "release_year": 1999.0, "rating": null}]})"
            << true << "tmdb.year=1999;tmdb.rating=none;tmdb.mediaType=;tmdb.title=";
        // An integer is accepted for a floating field; field() then prints it with its three
        // decimals.
        QTest::newRow("popularity 12 gives 12.0")
            << QString(R"({%1, "popularity": 12}})").arg(kPerson) << true
            << "person.popularity=12.000;person.name=Lia Prado;person.biography=none";
        // For this URL an empty string means no value, unlike the character name further down,
        // where it stays an empty string.
        QTest::newRow("empty profile url gives none")
            << QString(R"({%1, "profile_url": ""}})").arg(kPerson) << true
            << "person.profileUrl=none";
        QTest::newRow("relative profile url goes on the gateway's origin")
            << QString(R"({%1, "profile_url": "/media/p/1.jpg"}})").arg(kPerson) << true
            << "person.profileUrl='ORIGIN/media/p/1.jpg'";
        QTest::newRow("profile url with a scheme stays")
            << QString("{%1, \"profile_url\": \"https://img.example/p.jpg\"}}").arg(kPerson) << true
            << "person.profileUrl='https://img.example/p.jpg'";
        // Only the JSON value true sets queued; the text "true" and the number 1 give false and no
        // error.
        QTest::newRow("queued the text true gives false")
            << R"({"queued": "true"})" << true << "queued=false";
        QTest::newRow("queued 1 gives false") << R"({"queued": 1})" << true << "queued=false";
        // Null is treated like a missing key, while the object in the next row is a type error.
        QTest::newRow("null images give an empty list")
            << R"({"images": null, "credits": null})" << true << "lists=0/0/0";
        QTest::newRow("images an object fails") << R"({"images": {"id": 1}})" << false << "";
        // The id is required even though field() has no key to show it; the row can only be seen
        // by its failure.
        QTest::newRow("an image without id fails")
            << R"({"images": [{"remote_url": "http://a/b.jpg"}]})" << false << "";
        QTest::newRow("an image that is not an object fails")
            << R"({"images": [7]})" << false << "";
        // p/1.jpg has no leading slash, yet the expected URL has one after the origin, just as for
        // /media/p/1.jpg above. The "yes" gives false without an error, the same rule as for
        // queued.
        QTest::newRow("image urls made absolute, primary only for true")
            << R"({"images": [{"id": 1, "public_url": "p/1.jpg", "is_primary": "yes"}]})" << true
            << "image.public='ORIGIN/p/1.jpg';image.remote=none;image.primary=false";
        // No key of field() shows the external ids, so the row proves only that none of the five
        // value types makes the reading fail.
        QTest::newRow("external ids of any type never fail")
            << R"({"external_ids": {"imdb_id": "nm1", "x": 7, "y": null, "z": [1], "w": {}}})"
            << true << "lists=0/0/0";
        QTest::newRow("external ids not an object are ignored")
            << R"({"external_ids": "nm1", "queued": true})" << true << "queued=true";
        QTest::newRow("a credit whose item is not an object fails")
            << R"({"credits": [{"item": 5, "role": "cast"}]})" << false << "";
        QTest::newRow("a credit without item fails")
            << R"({"credits": [{"role": "cast"}]})" << false << "";
        // The null job is none while the empty character name stays as an empty string, and the
        // item's relative poster gets the origin like the person's picture.
        QTest::newRow("a catalogue credit read whole")
            << R"({"credits": [{"item": {"id": 4, "title": "O Eco", "poster_url": "/p/4.jpg"},
                    "role": "director", "job": null, "character_name": "", "sort_order": 2}]})"
            << true
            << "credit.item=4 O Eco;credit.role=director;credit.job=none;credit.character='';"
               "credit.poster='ORIGIN/p/4.jpg'";
        // The key does not reach the record, but its type is still checked, so a wrong type there
        // fails the whole answer.
        QTest::newRow("a wrong type in a dropped person key fails")
            << QString(R"({%1, "gender": "f"}})").arg(kPerson) << false << "";
        // Once the person is an object its TMDB id is mandatory; the answer fails instead of
        // falling back to no person.
        QTest::newRow("a person without its TMDB id fails")
            << R"({"person": {"id": 1, "name": "Lia"}})" << false << "";
        QTest::newRow("a wrong type in a kept person key fails")
            << QString(R"({%1, "biography": 5}})").arg(kPerson) << false << "";
        QTest::newRow("a TMDB credit without its id fails")
            << R"({"tmdb_credits": [{"title": "X"}]})" << false << "";
        QTest::newRow("a TMDB credit's dropped backdrop is still checked")
            << R"({"tmdb_credits": [{"tmdb_id": 5, "backdrop_url": 3}]})" << false << "";
        QTest::newRow("a dropped sort order of text fails")
            << R"({"credits": [{"item": {"id": 4}, "sort_order": "1"}]})" << false << "";
        // A rating of 0 is a real value and reads 0.000, where the null rating above reads none.
        // The row also carries the vote count, popularity and backdrop with right types, which
        // must pass.
        QTest::newRow("a TMDB credit read whole")
            << R"({"tmdb_credits": [{"tmdb_id": 5, "media_type": "tv", "title": "Mares", )"
               R"("poster_url": "https://i.example/x.jpg", "release_year": 2004, )"
               R"("rating": 0, "role": "cast", "character": "Nina", "vote_count": 3, )"
               R"("popularity": 1.5, "backdrop_url": "/b.jpg"}]})"
            << true
            << "tmdb.mediaType=tv;tmdb.title=Mares;tmdb.poster='https://i.example/x.jpg';"
               "tmdb.year=2004;tmdb.rating=0.000;tmdb.role=cast;tmdb.character='Nina'";
    }

    // Each row goes through the service to a record or a message; failing rows are checked by the
    // message's prefix, the others by comparing field() with each pair of the expectation.
    void reader() {
        QFETCH(QString, dados);
        QFETCH(bool, ok);
        QFETCH(QString, expect);
        const auto outcome = readAnswer(parse(dados));
        // A text is prepared for both outcomes, so that QVERIFY2 has something to print when a row
        // that should fail was read.
        const QString failure = std::holds_alternative<QString>(outcome)
                                    ? std::get<QString>(outcome)
                                    : QStringLiteral("the answer was read");
        if (!ok) {
            // The prefix is required, so a row that fails with an ApiException does not count as
            // the expected type error.
            QVERIFY2(failure.startsWith(QLatin1String("type: ")), qPrintable(failure));
            return;
        }
        QVERIFY2(std::holds_alternative<PersonDetailModel>(outcome), qPrintable(failure));
        const auto& model = std::get<PersonDetailModel>(outcome);
        // The split on ";" means that no expected value can contain one.
        for (const QString& pair : expect.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            // The key ends at the first "=" and everything after it is the value, so further
            // equals signs survive and "tmdb.title=" wants an empty text.
            QString want = pair.section(QLatin1Char('='), 1, -1);
            // The origin is known only at run time, so the table holds a placeholder that is
            // swapped here before the comparison.
            want.replace(QLatin1String("ORIGIN"), m_gateway->baseUrl());
            QCOMPARE(field(model, key), want);
        }
    }

    // The body is exactly the operation and the id, as a JSON integer, on the person path.
    void requestBody() {
        const QString token = m_gateway->demoToken();
        const auto record = runTask(PersonService().detail(token, 100003));
        QVERIFY(record.person.has_value());
        // No override is set, so the demo answer is used; one call must make one request, which
        // holds only because init() emptied the log.
        QCOMPARE(m_gateway->count(kPersonOp), 1);
        const LoggedRequest request = m_gateway->requests(kPersonOp).first();
        QCOMPARE(request.path, QStringLiteral("/corvane/api/person_service_v1.php"));
        // The comparison is on the text itself, so the order of the keys, the lack of spaces and
        // the unquoted number are all part of what is checked.
        QCOMPARE(QString::fromUtf8(request.body),
                 QStringLiteral(R"({"endpoint":"player_person_detalhe","tmdb_person_id":100003})"));
        QCOMPARE(request.header("authorization"), ("Bearer " + token).toUtf8());
    }

    // Every demo person answers with the parts the page shows; an unknown id is an error.
    void demoPeople() {
        // The names are compared with the gateway's own catalogue object, so the test follows the
        // demo data when people are added.
        const auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
        const QString token = m_gateway->demoToken();
        // Tallies over all the people; they are checked after the loop, since no single person has
        // to show each case.
        int withCredits = 0, queued = 0, withoutProfile = 0, zeroRatings = 0, withoutYear = 0,
            series = 0, films = 0;
        for (int person = 0; person < catalog.people().size(); ++person) {
            const auto record = runTask(
                PersonService().detail(token, devgw::DemoCatalog::kPersonTmdbIdBase + person));
            QVERIFY(record.person.has_value());
            QCOMPARE(record.person->name, catalog.people().at(person));
            QCOMPARE(record.images.size(), 3);
            // Exactly one of the three images is primary.
            QCOMPARE(std::count_if(record.images.begin(), record.images.end(),
                                   [](const auto& i) { return i.isPrimary; }),
                     1);
            withCredits += record.credits.isEmpty() ? 0 : 1;
            queued += record.queued ? 1 : 0;
            withoutProfile += record.person->profileUrl ? 0 : 1;
            // For a queued person the biography must be present but blank, and there are no TMDB
            // credits yet. For the others the TMDB list is strictly longer than the catalogue one,
            // so it holds at least one entry.
            if (record.queued) {
                QVERIFY(record.tmdbCredits.isEmpty());
                QVERIFY(record.person->biography->trimmed().isEmpty());
            } else {
                QVERIFY(record.tmdbCredits.size() > record.credits.size());
            }
            for (const auto& credit : record.tmdbCredits) {
                // An empty optional never equals 0.0, so unrated credits are not counted as zero
                // ratings.
                zeroRatings += credit.rating == 0.0 ? 1 : 0;
                withoutYear += credit.releaseYear ? 0 : 1;
                (credit.mediaType == QLatin1String("tv") ? series : films) += 1;
            }
        }
        QVERIFY(withCredits > catalog.people().size() / 2);
        // The demo data must keep at least one example of each special case: a queued person, one
        // without a picture, a rating of zero and a credit without a year.
        QVERIFY(queued > 0 && withoutProfile > 0 && zeroRatings > 0 && withoutYear > 0);
        QVERIFY(series > 0 && films > 0);

        try {
            runTask(PersonService().detail(token, 42));
            // Reached only if the call returned a record; QFAIL then leaves the test.
            QFAIL("an unknown person was found");
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QStringLiteral("Pessoa nao encontrada."));
        }
    }

    // loadInitial does not notify; the load settles the future and keeps the record.
    void loadInitialDeliversWithoutNotifying() {
        PersonDetailController controller;
        // The spies are connected before the load starts, so no early signal can be missed.
        QSignalSpy notified(&controller, &PersonDetailController::changed);
        QSignalSpy settled(&controller, &PersonDetailController::detailFutureFinished);
        QVERIFY(!controller.detailFuture().has_value());
        controller.loadInitial(m_gateway->demoToken(), 100001);
        // The event loop has not run since the call, so the future is still running and no record
        // is there yet.
        QVERIFY(controller.detailFuture()->running());
        QVERIFY(!controller.detail().has_value());
        // QTRY_COMPARE runs the event loop while it waits, which lets the answer arrive.
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(controller.detailFuture()->state, PersonDetailFuture::State::Delivered);
        QVERIFY(controller.detail().has_value());
        QCOMPARE(*controller.detailFuture()->result, *controller.detail());
        // Checked after the future has settled, so it covers both the start of the load and its
        // end.
        QCOMPARE(notified.count(), 0);
    }

    // A retry replaces the future and notifies once; a failed load keeps the last record.
    void retryNotifiesOnceAndAFailureKeepsTheRecord() {
        PersonDetailController controller;
        QSignalSpy notified(&controller, &PersonDetailController::changed);
        QSignalSpy settled(&controller, &PersonDetailController::detailFutureFinished);
        controller.loadInitial(m_gateway->demoToken(), 100002);
        QTRY_COMPARE(settled.count(), 1);
        // A copy, so that the comparison at the end is against the record as it was before the
        // retry.
        const PersonDetailModel first = *controller.detail();

        m_gateway->setOverride(kPersonOp, Override::error(QStringLiteral("Pessoa indisponivel.")));
        controller.retry();
        // The notification comes within the call itself, before the event loop runs again.
        QCOMPARE(notified.count(), 1);
        QVERIFY(controller.detailFuture()->running());
        // The spy counts from the first load on, so the second settling makes 2, while the count
        // of notifications must stay at 1.
        QTRY_COMPARE(settled.count(), 2);
        QCOMPARE(notified.count(), 1);
        QVERIFY(controller.detailFuture()->failed());
        QCOMPARE(controller.detailFuture()->errorText, QStringLiteral("Pessoa indisponivel."));
        QCOMPARE(*controller.detail(), first);
        // The retry takes no arguments and must repeat the id given to loadInitial. The default 0
        // makes a missing id fail the comparison.
        QCOMPARE(m_gateway->requests(kPersonOp).last().json.value("tmdb_person_id", 0), 100002);
    }

    // A malformed answer fails the load with the readers' message, not a partial record.
    void malformedAnswerFailsTheLoad() {
        m_gateway->setOverride(kPersonOp, Override::success(parse(R"({"images": {}})")));
        PersonDetailController controller;
        QSignalSpy settled(&controller, &PersonDetailController::detailFutureFinished);
        controller.loadInitial(m_gateway->demoToken(), 100002);
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(controller.detailFuture()->failed());
        // The controller shows the fixed message of the type error, not the detail text that
        // readAnswer() puts in its verdict.
        QCOMPARE(controller.detailFuture()->errorText,
                 QString::fromLatin1(JsonTypeError::kMessage));
        QVERIFY(!controller.detail().has_value());
    }

    // A controller gone before its answer comes changes nothing.
    void answerAfterTheControllerIsGone() {
        Override held = Override::heldBack();
        // The override holds for one request, so the second load below gets the ordinary demo
        // answer.
        m_gateway->setOverrideOnce(kPersonOp, held);
        auto controller = std::make_unique<PersonDetailController>();
        controller->loadInitial(m_gateway->demoToken(), 100004);
        // Waits until the request has reached the gateway, so the controller is destroyed while
        // its answer is really outstanding.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        controller.reset();
        QCOMPARE(m_gateway->releaseHeld(), 1);
        // A later load of a new controller still works on the same loop.
        PersonDetailController next;
        QSignalSpy settled(&next, &PersonDetailController::detailFutureFinished);
        next.loadInitial(m_gateway->demoToken(), 100004);
        // Waiting here also runs the event loop after the release, with the first controller
        // already destroyed.
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(next.detail().has_value());
    }
};

// Builds a QCoreApplication without a GUI, which gives the event loop the requests and signal
// spies need.
QTEST_GUILESS_MAIN(TestPersonDetailData)
#include "tst_person_detail_data.moc"
