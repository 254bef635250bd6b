// The popular shelves' readers (every key checked by type, the two required ids, the
// derived values), the service's request, and the controller's load rules against
// FakeGateway.

#include <QTest>

#include "controller/popular_controller.h"
#include "fake_gateway.h"
#include "run_task.h"
#include "service/gateway/popular_service.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kPopular = QStringLiteral("player_tmdb_populares");
const QString kOrigin = QStringLiteral("http://gw.example:8080");

// The dash keeps an unset value apart from one that is set but empty, which prints as nothing.
QString opt(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("-");
}
template <typename T>
QString optNumber(const std::optional<T>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}

// One item in a line: id, type, display title, overview, tmdb id, rating, year, poster,
// backdrop, rank.
QString itemText(const PopularItemModel& m) {
    // The title printed is the derived one, so rows can check which title wins. The TMDb id and
    // the rank are plain numbers and print 0 when the key is absent, where the optional fields
    // print a dash.
    return QStringList{QString::number(m.itemId), m.contentType,
                       m.displayTitle(),          opt(m.overview),
                       QString::number(m.tmdbId), optNumber(m.rating),
                       optNumber(m.releaseYear),  opt(m.posterUrl),
                       opt(m.backdropUrl),        QString::number(m.rankOrder)}
        .join(QLatin1Char('|'));
}

// The sections: "title/subtitle/icon[item;item]" joined by " + ", or "type-error".
QString read(const QString& dados) {
    // Only JsonTypeError becomes text. Any other exception leaves this function, so a broken
    // literal in a row cannot pass as an expected type error.
    try {
        QStringList out;
        for (const auto& s : PopularService::readSections(Json::parse(dados.toStdString()))) {
            QStringList items;
            for (const auto& item : s.items) {
                items.append(itemText(item));
            }
            // arg() with several strings replaces all the markers in one pass, so a percent sign
            // and digit inside a title would not be taken for a marker.
            out.append(QStringLiteral("%1/%2/%3[%4]")
                           .arg(s.title, s.subtitle, s.icon, items.join(QLatin1Char(';'))));
        }
        return out.join(QStringLiteral(" + "));
    } catch (const JsonTypeError&) {
        return QStringLiteral("type-error");
    }
}

// One section holding one item with the given members added to the required ids.
QString withItem(const QString& members) {
    // The marker stands right after the 9, so added members need the leading comma and no members
    // must leave nothing. With "rank_order": 2 the item ends in "item_id": 9, "rank_order": 2.
    return QStringLiteral(R"({"sections": [{"items": [{"id": 1, "item_id": 9%1}]}]})")
        .arg(members.isEmpty() ? QString() : QStringLiteral(", ") + members);
}

// An item with only its required ids: the 9 is item_id, not id, then come empty type and title, no
// overview, TMDb id 0, no rating, year or pictures, and rank 0.
const QString kBare = QStringLiteral("//[9|||-|0|-|-|-|-|0]");

// Builds one section for each count. The id runs on across sections, so counts of 2 and 1 give the
// item ids 101, 102 and then 103.
devgw::Json sectionsAnswer(const QList<int>& counts) {
    devgw::Json sections = devgw::Json::array();
    int id = 1;
    for (int count : counts) {
        devgw::Json items = devgw::Json::array();
        for (int i = 0; i < count; ++i, ++id) {
            items.push_back({{"id", id}, {"item_id", 100 + id}, {"title", "T"}});
        }
        sections.push_back({{"key", "k"}, {"title", "Shelf"}, {"items", items}});
    }
    return {{"sections", sections}};
}

}  // namespace

// All tests share one FakeGateway, made once before the first of them. The tests that load set an
// override for the operation first, then run the service or a new controller and look at the
// result or the request log.
class TestPopularData : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGateway> m_gateway;

private Q_SLOTS:
    void initTestCase() {
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
    }
    // Qt Test calls this before each test function and each data row, so no override or logged
    // request carries over. The checks that exactly one request was sent rely on it.
    void init() {
        m_gateway->clearOverrides();
        m_gateway->clearLog();
    }

    void readers_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<QString>("expected");
        AppSettings::setGatewayBaseUrl(QUrl(kOrigin + QStringLiteral("/corvane/api/")));

        // Absent, null and empty all read as no sections. A value of another type is an error, not
        // an empty list.
        QTest::newRow("sections absent") << "{}"
                                         << "";
        QTest::newRow("sections null") << R"({"sections": null})"
                                       << "";
        QTest::newRow("sections empty") << R"({"sections": []})"
                                        << "";
        QTest::newRow("sections an object") << R"({"sections": {"title": "x"}})"
                                            << "type-error";
        // The first section is good, yet the 3 after it fails the whole answer.
        QTest::newRow("a section not an object") << R"({"sections": [{"title": "a"}, 3]})"
                                                 << "type-error";
        QTest::newRow("a section null") << R"({"sections": [null]})"
                                        << "type-error";
        // Null texts read as empty, and the section is kept. The key is not part of the printed
        // form, so only the type rows below can show that it is read.
        QTest::newRow("section fields")
            << R"({"sections": [{"key": "theaters", "title": "Em cartaz", "subtitle": "Filmes",
                   "icon": "theaters", "items": []}, {"key": null, "title": null}]})"
            << "Em cartaz/Filmes/theaters[] + //[]";
        QTest::newRow("items absent or null") << R"({"sections": [{"items": null}, {}]})"
                                              << "//[] + //[]";
        QTest::newRow("items not a list") << R"({"sections": [{"items": {"id": 1}}]})"
                                          << "type-error";
        QTest::newRow("an item not an object") << R"({"sections": [{"items": ["x"]}]})"
                                               << "type-error";
        QTest::newRow("key a number") << R"({"sections": [{"key": 4}]})"
                                      << "type-error";
        QTest::newRow("title a number") << R"({"sections": [{"title": 4}]})"
                                        << "type-error";
        QTest::newRow("subtitle a list") << R"({"sections": [{"subtitle": []}]})"
                                         << "type-error";
        QTest::newRow("icon a flag") << R"({"sections": [{"icon": true}]})"
                                     << "type-error";
        // The members of refresh are checked by type but leave no trace in the printed section.
        // The 3.5 shows that a count may be a real number.
        QTest::newRow("refresh read and dropped")
            << R"({"sections": [{"title": "a", "refresh": {"last_checked_at": "2026-01-01",
                   "last_success_at": null, "matched_count": 3.5, "status": "ok",
                   "error_message": null}}]})"
            << "a//[]";
        // A refresh that is not an object is skipped, while an object with a member of the wrong
        // type fails, as the next rows show.
        QTest::newRow("refresh not an object is ignored")
            << R"({"sections": [{"title": "a", "refresh": "ontem"}, {"refresh": null},
                   {"refresh": [1]}]})"
            << "a//[] + //[] + //[]";
        QTest::newRow("refresh status a number") << R"({"sections": [{"refresh": {"status": 1}}]})"
                                                 << "type-error";
        QTest::newRow("refresh count a text")
            << R"({"sections": [{"refresh": {"matched_count": "3"}}]})"
            << "type-error";
        QTest::newRow("refresh checked time a number")
            << R"({"sections": [{"refresh": {"last_checked_at": 5}}]})"
            << "type-error";
        QTest::newRow("refresh success time a flag")
            << R"({"sections": [{"refresh": {"last_success_at": false}}]})"
            << "type-error";
        QTest::newRow("refresh message a list")
            << R"({"sections": [{"refresh": {"error_message": []}}]})"
            << "type-error";

        // Items.
        QTest::newRow("bare item") << withItem("") << kBare;
        // For each optional member null means the same as absent, hence the same expected text as
        // the bare item.
        QTest::newRow("every member null")
            << withItem(R"("shelf_key": null, "content_type": null, "title": null,
                           "catalog_title": null, "overview": null, "tmdb_id": null,
                           "tmdb_media_type": null, "rating": null, "release_year": null,
                           "poster_url": null, "backdrop_url": null, "rank_order": null,
                           "fetched_at": null)")
            << kBare;
        // The raw string needs its own delimiter because the title "Dark (2017)" contains a
        // parenthesis followed by a quote, which would end a plain one. The catalogue title wins
        // over the title, the absolute poster URL stays as it is, and the backdrop path gets the
        // gateway's origin in front.
        QTest::newRow("every member")
            << withItem(R"j("shelf_key": "tv", "content_type": "series", "title": "Dark",
                           "catalog_title": "Dark (2017)", "overview": "Tempo.",
                           "tmdb_id": 70523, "tmdb_media_type": "tv", "rating": 8.4,
                           "release_year": 2017, "poster_url": "https://img.example/p.jpg",
                           "backdrop_url": "/images/backdrop/9.jpg", "rank_order": 2,
                           "fetched_at": "2026-11-30 06:00:00")j")
            << "//[9|series|Dark (2017)|Tempo.|70523|8.4|2017|https://img.example/p.jpg|" +
                   kOrigin + "/images/backdrop/9.jpg|2]";
        // An empty catalogue title counts as missing, so the other title is shown.
        QTest::newRow("empty catalogue title gives TMDb's")
            << withItem(R"("title": "Dune", "catalog_title": "")") << "//[9||Dune|-|0|-|-|-|-|0]";
        QTest::newRow("catalogue title only")
            << withItem(R"("catalog_title": "Duna")") << "//[9||Duna|-|0|-|-|-|-|0]";
        // Integer members accept reals and drop the fraction: 9.9 gives 9 and 2020.6 gives 2020,
        // where rounding would give 10 and 2021. The rating accepts a whole number in turn.
        QTest::newRow("reals truncated")
            << R"({"sections": [{"items": [{"id": 1.5, "item_id": 9.9, "tmdb_id": 7.7,
                   "release_year": 2020.6, "rank_order": 3.2, "rating": 8}]}]})"
            << "//[9|||-|7|8|2020|-|-|3]";
        // An empty poster stays unset instead of turning into the bare origin. The backdrop has no
        // leading slash, yet it is resolved from the root of the origin and not below
        // /corvane/api/.
        QTest::newRow("relative pictures, empty poster")
            << withItem(R"("poster_url": "", "backdrop_url": "media/b.jpg")")
            << "//[9|||-|0|-|-|-|" + kOrigin + "/media/b.jpg|0]";
        // Both ids are required, so null fails just like a missing key. The printed item shows
        // only item_id, which is why id needs rows of its own.
        QTest::newRow("id missing") << R"({"sections": [{"items": [{"item_id": 9}]}]})"
                                    << "type-error";
        QTest::newRow("id null") << R"({"sections": [{"items": [{"id": null, "item_id": 9}]}]})"
                                 << "type-error";
        QTest::newRow("id a text") << R"({"sections": [{"items": [{"id": "1", "item_id": 9}]}]})"
                                   << "type-error";
        QTest::newRow("item_id missing") << R"({"sections": [{"items": [{"id": 1}]}]})"
                                         << "type-error";
        QTest::newRow("item_id a text")
            << R"({"sections": [{"items": [{"id": 1, "item_id": "9"}]}]})"
            << "type-error";
        // Each pair is a member and the JSON text put behind it unquoted, so "\"7\"" is the text
        // "7" where a number belongs. The table has the same members as the null row above, and a
        // new optional member should be added to both.
        const char* wrong[][2] = {
            {"shelf_key", "3"},       {"content_type", "1"},  {"title", "[]"},
            {"catalog_title", "{}"},  {"overview", "true"},   {"tmdb_id", "\"7\""},
            {"tmdb_media_type", "2"}, {"rating", "\"8.1\""},  {"release_year", "\"2020\""},
            {"poster_url", "1"},      {"backdrop_url", "[]"}, {"rank_order", "\"1\""},
            {"fetched_at", "0"},
        };
        for (const auto& w : wrong) {
            QTest::addRow("%s of the wrong type", w[0])
                << withItem(
                       QStringLiteral("\"%1\": %2").arg(QLatin1String(w[0]), QLatin1String(w[1])))
                << "type-error";
        }
        // Nothing is salvaged: the good item in the first section is lost with the bad one in the
        // second.
        QTest::newRow("one bad item fails the shelves")
            << R"({"sections": [{"items": [{"id": 1, "item_id": 2}]},
                   {"items": [{"id": 2, "item_id": 3, "shelf_key": 7}]}]})"
            << "type-error";
    }
    void readers() {
        QFETCH(QString, dados);
        QFETCH(QString, expected);
        // The base URL has a path on purpose. The expected pictures carry only scheme, host and
        // port, so a reader that kept the path would fail here.
        AppSettings::setGatewayBaseUrl(QUrl(kOrigin + QStringLiteral("/corvane/api/")));
        QCOMPARE(read(dados), expected);
        // This row replaced the base URL, so the fake gateway is put back in use for the tests
        // that send requests.
        m_gateway->useAsGateway();
    }

    // Title and catalogue title differ here, so the expected "Duna" shows that the catalogue one
    // is taken.
    void toCatalogItem() {
        PopularItemModel m;
        m.itemId = 12;
        m.contentType = QStringLiteral("movie");
        m.title = QStringLiteral("Dune");
        m.catalogTitle = QStringLiteral("Duna");
        m.overview = QStringLiteral("Areia.");
        m.tmdbId = 438631;
        m.rating = 7.9;
        m.releaseYear = 2021;
        m.posterUrl = QStringLiteral("http://x/p.jpg");
        m.backdropUrl = QStringLiteral("http://x/b.jpg");
        m.rankOrder = 4;
        const CatalogItemModel item = m.toCatalogItem();
        CatalogItemModel expected;
        expected.id = 12;
        expected.contentType = QStringLiteral("movie");
        expected.title = QStringLiteral("Duna");
        expected.releaseYear = 2021;
        expected.tmdbId = 438631;
        expected.tmdbRating = 7.9;
        expected.posterUrl = QStringLiteral("http://x/p.jpg");
        expected.backdropUrl = QStringLiteral("http://x/b.jpg");
        // The status and the source count are not read from any value set on the popular item. The
        // conversion supplies these constants itself.
        expected.ambiguityStatus = QStringLiteral("normal");
        expected.sourceCount = 1;
        QCOMPARE(item, expected);
        // Nothing in a popular item feeds these fields, so they must stay unset or false.
        QVERIFY(!item.categoryName && !item.firstSeenAt && !item.progressPercent);
        QVERIFY(!item.completedAt && !item.continueSourceId);
        QVERIFY(!item.isWatched && !item.isFavorite);

        // Without a catalogue title the conversion falls back to the plain one, the same rule that
        // the printed items follow.
        m.catalogTitle.clear();
        QCOMPARE(m.toCatalogItem().title, QStringLiteral("Dune"));
    }

    // The request is the operation name alone, with the bearer, on the discovery service.
    void serviceRequest() {
        // The second shelf is empty and must still be in the list, so the service returns 2
        // sections and leaves the filtering to others.
        m_gateway->setOverride(kPopular, Override::success(sectionsAnswer({2, 0})));
        const auto sections = runTask(PopularService().list(QStringLiteral("tok-9")));
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0].items.size(), 2);
        const auto requests = m_gateway->requests(kPopular);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].service, QStringLiteral("tmdb_discovery_service_v1"));
        // The whole body is compared, so any extra parameter in the request would fail.
        QCOMPARE(requests[0].json, devgw::Json::parse(R"({"endpoint": "player_tmdb_populares"})"));
        QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer tok-9"));
    }

    void controllerLoads() {
        PopularController c;
        QVERIFY(!c.loading() && !c.hasError() && c.sections().isEmpty() && !c.hasItems());
        m_gateway->setOverride(kPopular, Override::success(sectionsAnswer({3, 0})));
        // The spy has to exist before the load starts, or it would miss signals. One successful
        // load emits changed exactly twice.
        QSignalSpy changed(&c, &PopularController::changed);
        runTask(c.load(QStringLiteral("t")));
        QCOMPARE(changed.size(), 2);
        QVERIFY(!c.loading());
        QVERIFY(!c.hasError());
        QCOMPARE(c.sections().size(), 2);
        QVERIFY(c.hasItems());

        // Sections that are all empty, or none at all.
        m_gateway->setOverride(kPopular, Override::success(sectionsAnswer({0, 0})));
        // Two sections without items still count as sections, so hasItems() has to look inside
        // them and not just at the size of the list.
        runTask(c.load(QStringLiteral("t")));
        QCOMPARE(c.sections().size(), 2);
        QVERIFY(!c.hasItems());
        // An answer without the sections key is a success. It replaces the two sections held from
        // the load before and sets no error.
        m_gateway->setOverride(kPopular, Override::success(devgw::Json::object()));
        runTask(c.load(QStringLiteral("t")));
        QVERIFY(c.sections().isEmpty() && !c.hasItems() && !c.hasError());
    }

    // A failure keeps the sections read before; a malformed answer fails like any other.
    void controllerFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The gateway's own message reaches the user unchanged, while both malformed answers give
        // the one fixed text of JsonTypeError.
        QTest::newRow("gateway message") << "gateway"
                                         << "Cache popular indisponivel.";
        QTest::newRow("number under shelf_key")
            << "shelf_key" << QString::fromUtf8(JsonTypeError::kMessage);
        QTest::newRow("section not an object")
            << "section" << QString::fromUtf8(JsonTypeError::kMessage);
    }
    void controllerFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const Override failure =
            kind == QLatin1String("gateway")
                ? Override::error(QStringLiteral("Cache popular indisponivel."))
            : kind == QLatin1String("shelf_key")
                ? Override::success(devgw::Json::parse(
                      R"({"sections": [{"items": [{"id": 1, "item_id": 2, "shelf_key": 5}]}]})"))
                : Override::success(devgw::Json::parse(R"({"sections": ["tv"]})"));
        PopularController c;
        m_gateway->setOverride(kPopular, failure);
        // The three loads follow one controller through failure, success and failure. The first
        // failure finds nothing to keep, so the sections stay empty.
        runTask(c.load(QStringLiteral("t")));
        QVERIFY(!c.loading());
        QCOMPARE(c.error(), std::optional<QString>(error));
        QVERIFY(c.sections().isEmpty());

        m_gateway->setOverride(kPopular, Override::success(sectionsAnswer({1})));
        runTask(c.load(QStringLiteral("t")));
        // A successful load clears the error left by the one before.
        QVERIFY(!c.hasError());
        QCOMPARE(c.sections().size(), 1);

        m_gateway->setOverride(kPopular, failure);
        runTask(c.load(QStringLiteral("t")));
        // Error and sections are now set together: the one shelf from the second load stays, so a
        // view must not take an error to mean that there is nothing to show.
        QCOMPARE(c.error(), std::optional<QString>(error));
        QCOMPARE(c.sections().size(), 1);
        QVERIFY(c.hasItems());
    }

    // A second load while one runs returns at once and sends nothing.
    void loadWhileLoading() {
        PopularController c;
        // The held answer keeps the first load waiting for as long as the test needs.
        m_gateway->setOverride(kPopular, Override::heldBack());
        const auto first = start(c.load(QStringLiteral("t")));
        // Waits until the request has arrived. Before that, the count of 1 below could not tell
        // one request from one still on its way.
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(c.loading());
        // This finishes while the first answer is still held, so the second load does not wait for
        // the first. It must not clear the loading flag either, since that belongs to the load
        // still running.
        runTask(c.load(QStringLiteral("t")));
        QVERIFY(c.loading());
        QVERIFY(!first.done());
        QCOMPARE(m_gateway->count(kPopular), 1);
        m_gateway->releaseHeld();
        // The answer arrives through the event loop, which QTRY_VERIFY keeps running while it
        // waits. A plain QVERIFY would look too early.
        QTRY_VERIFY(first.succeeded());
        QVERIFY(!c.loading());
    }
};

// The guiless main creates a QCoreApplication, whose event loop the requests need, and requires no
// display.
QTEST_GUILESS_MAIN(TestPopularData)
#include "tst_popular_data.moc"
