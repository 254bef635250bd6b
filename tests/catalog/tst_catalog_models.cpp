// Readers of the catalogue, playback and title-detail records, and the absolute-URL rule.

#include <QJSEngine>
#include <QQmlEngine>
#include <QTest>

#include "catalog_test_util.h"
#include "model/absolute_url.h"
#include "model/catalog_category_model.h"
#include "model/catalog_detail_model.h"
#include "model/catalog_favorite_groups_model.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "model/continue_playback_model.h"
#include "model/next_episode_model.h"
#include "model/playback_progress_model.h"
#include "model/trending_item_model.h"
#include "utils/app_settings.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Expected URLs in the data rows are built from this constant, and init() configures the gateway
// from it too. The two must stay in step, or the joined-URL rows fail.
const QString kOrigin = QStringLiteral("http://127.0.0.1:8765");
// A default-constructed QVariant, for which isNull() is true. The tables use it for an absent
// input and for an optional field expected to be empty, which differs from a field expected to
// hold an empty string.
const QVariant kNull;

// Wraps the number as qint64 so that the variant holds a 64-bit integer. A bare literal such as 7
// in a QVariantMap would be stored as int instead.
QVariant whole(qint64 v) {
    return QVariant::fromValue(v);
}

// The reader's verdict on text: the model, or nothing when it refused with a type failure.
template <typename Model>
std::optional<Model> read(const QString& text) {
    // Parsing and reading both sit inside the try, but only JsonTypeError becomes an empty result.
    // An unrelated exception still leaves the function and fails the test, so it cannot pass for
    // an expected refusal.
    try {
        return Model::fromJson(parse(text));
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

// Shared body of the table-driven reader slots. QFETCH looks columns up by name and type, so these
// three lines must match readerColumns(). For a refused row the comparison of ok is the whole
// test: its empty fields map is not looked at. Accepted rows may list just the fields they are
// about, as the truncation row for items does.
template <typename Model>
void runReaderRow() {
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(QVariantMap, fields);
    const auto model = read<Model>(json);
    QCOMPARE(model.has_value(), ok);
    if (model) {
        checkFields(*model, fields);
    }
}

// Has to run before the first newRow() of a data function, because QTest needs the columns before
// it can take values. Each row then streams json, ok and fields in exactly this order.
void readerColumns() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariantMap>("fields");
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot
// with the same name without that ending, so renaming one of a pair without the other breaks the
// link. Most reader slots are one-line calls of runReaderRow() with their model type, and their
// cases live entirely in the data function. Because the class uses Q_OBJECT inside a .cpp file,
// the .moc include at the end is required.
class TestCatalogModels : public QObject {
    Q_OBJECT
private slots:
    void init();

    void absoluteUrlRule_data();
    void absoluteUrlRule();
    void absoluteUrlUsesTheGatewaySetting();

    void itemReader_data();
    void itemReader() { runReaderRow<CatalogItemModel>(); }
    void itemCopyWith();

    void sourceReader_data();
    void sourceReader() { runReaderRow<CatalogSourceModel>(); }
    void sourceCopyWith();

    void categoryReader_data();
    void categoryReader() { runReaderRow<CatalogCategoryModel>(); }

    void trendingReader_data();
    void trendingReader() { runReaderRow<TrendingItemModel>(); }
    void trendingToCatalogItem();

    void progressReader_data();
    void progressReader() { runReaderRow<PlaybackProgressModel>(); }
    void progressCompleted_data();
    void progressCompleted();

    void continuePlaybackReader_data();
    void continuePlaybackReader();
    void nextEpisodeReader_data();
    void nextEpisodeReader();

    void detailFailures_data();
    void detailFailures();
    void detailWithOnlyItem();
    void detailPartsAndDefaults();
    void detailPictureLookups();
    void favoriteGroupsReader();
    void recordsAreReadableFromQml();
};

// Qt Test calls init() before each test function and again before each data row, so a test may
// change the gateway setting without restoring it. A data function runs ahead of init() for its
// own rows, which is why the tables take their expected URLs from kOrigin and not from the
// setting.
void TestCatalogModels::init() {
    // A base URL with a path: only its scheme and authority make the origin.
    AppSettings::setGatewayBaseUrl(QUrl(kOrigin + QStringLiteral("/gateway/v1/")));
}

// Both columns are QVariant rather than QString so that a row can say "no value" as well as "some
// text".
void TestCatalogModels::absoluteUrlRule_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null") << kNull << kNull;
    // Empty text gives no URL at all. Joining it would yield the bare origin, which is not the
    // address of a picture.
    QTest::newRow("empty") << QVariant(QString()) << kNull;
    QTest::newRow("absolute path") << QVariant(QStringLiteral("/media/p/1.jpg"))
                                   << QVariant(kOrigin + QStringLiteral("/media/p/1.jpg"));
    QTest::newRow("https kept") << QVariant(QStringLiteral("https://img.example/p.jpg"))
                                << QVariant(QStringLiteral("https://img.example/p.jpg"));
    QTest::newRow("data kept") << QVariant(QStringLiteral("data:image/png;base64,AAAA"))
                               << QVariant(QStringLiteral("data:image/png;base64,AAAA"));
    // Relative values get one "/" so they cannot glue onto the port or the host.
    QTest::newRow("relative path") << QVariant(QStringLiteral("media/p/1.jpg"))
                                   << QVariant(kOrigin + QStringLiteral("/media/p/1.jpg"));
    QTest::newRow("userinfo trick") << QVariant(QStringLiteral("@other.host/x"))
                                    << QVariant(kOrigin + QStringLiteral("/@other.host/x"));
    // The first character is a space, not "/", so the value counts as relative: a slash is added
    // and the space is kept, giving "/ /a b.jpg". Trimming first would have given "/a b.jpg".
    QTest::newRow("not trimmed") << QVariant(QStringLiteral(" /a b.jpg"))
                                 << QVariant(kOrigin + QStringLiteral("/ /a b.jpg"));
    // The value already starts with "/", so it is appended as it is. The origin has supplied the
    // authority by then, so QUrl reads both slashes as path and the host stays 127.0.0.1.
    // Resolving the same text as a URL reference would have switched to the host it names.
    QTest::newRow("double slash stays a path")
        << QVariant(QStringLiteral("//evil.host/x"))
        << QVariant(kOrigin + QStringLiteral("//evil.host/x"));
}

// Hands the origin in explicitly, so these rows test the joining rule apart from the stored
// setting. The next test covers the form that takes the origin from AppSettings.
void TestCatalogModels::absoluteUrlRule() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Turns the table's variant back into the optional that absoluteUrl() takes. A null variant
    // must become nullopt and not empty text, or the "null" row would repeat the "empty" one.
    const std::optional<QString> in =
        value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
    const auto out = absoluteUrl(in, kOrigin);
    // Presence is compared before content, so a missing result fails here and the dereference
    // below is reached only when there is a value.
    QCOMPARE(out.has_value(), !expected.isNull());
    if (out) {
        QCOMPARE(*out, expected.toString());
        // The host of a joined value is always the gateway's.
        if (!value.toString().contains(QLatin1String("://")) &&
            !value.toString().startsWith(QLatin1String("data:"))) {
            QCOMPARE(QUrl(*out).host(), QStringLiteral("127.0.0.1"));
        }
    }
}

void TestCatalogModels::absoluteUrlUsesTheGatewaySetting() {
    AppSettings::setGatewayBaseUrl(QUrl(QStringLiteral("https://gw.example:9443/base")));
    QCOMPARE(absoluteUrl(QStringLiteral("/x.jpg")).value_or(QString()),
             QStringLiteral("https://gw.example:9443/x.jpg"));
}

void TestCatalogModels::itemReader_data() {
    readerColumns();
    // The id is the one key an item cannot do without. The row pins the default of the other
    // fields: text such as title becomes empty, optional values become null, sourceCount is 0,
    // ambiguityStatus is "normal" and both flags are false.
    QTest::newRow("only an id") << R"({"id": 7})" << true
                                << QVariantMap{{"id", whole(7)},
                                               {"contentType", QString()},
                                               {"title", QString()},
                                               {"releaseYear", kNull},
                                               {"tmdbId", kNull},
                                               {"tmdbRating", kNull},
                                               {"posterUrl", kNull},
                                               {"backdropUrl", kNull},
                                               {"categoryName", kNull},
                                               {"ambiguityStatus", QStringLiteral("normal")},
                                               {"sourceCount", whole(0)},
                                               {"firstSeenAt", kNull},
                                               {"progressPercent", kNull},
                                               {"completedAt", kNull},
                                               {"continueSourceId", kNull},
                                               {"isWatched", false},
                                               {"isFavorite", false}};
    // Reals are cut toward zero, not rounded or floored: 7.9 gives 7 and -12.9 gives -12, where
    // flooring would give -13. Flags count as set only for a JSON true, so the text "true" and the
    // number 1 both read as false.
    QTest::newRow("reals truncated, flags strict")
        << R"({"id": 7.9, "is_watched": "true", "source_count": 3.5, "is_favorite": 1,
              "continue_source_id": -12.9})"
        << true
        << QVariantMap{{"id", whole(7)},
                       {"isWatched", false},
                       {"sourceCount", whole(3)},
                       {"isFavorite", false},
                       {"continueSourceId", whole(-12)}};
    // Some values change on the way in and others must not. The rating 8 is read as the real 8.0
    // and the poster path gets the origin, while the https backdrop, the spaces around "Drama" and
    // the date texts stay exactly as sent.
    QTest::newRow("every field")
        << R"({"id": 12, "content_type": "series", "title": "Distrito Sete", "release_year": 2011,
              "tmdb_id": 700062, "tmdb_rating": 8, "poster_url": "/images/poster/12.jpg",
              "backdrop_url": "https://cdn.example/b.jpg", "category_name": " Drama ",
              "ambiguity_status": "ambiguous", "source_count": 13,
              "first_seen_at": "2026-11-30 08:00:00", "progress_percent": 42.5,
              "completed_at": "2026-12-01", "continue_source_id": 1044,
              "is_watched": true, "is_favorite": true})"
        << true
        << QVariantMap{{"contentType", QStringLiteral("series")},
                       {"title", QStringLiteral("Distrito Sete")},
                       {"releaseYear", whole(2011)},
                       {"tmdbId", whole(700062)},
                       {"tmdbRating", 8.0},
                       {"posterUrl", kOrigin + QStringLiteral("/images/poster/12.jpg")},
                       {"backdropUrl", QStringLiteral("https://cdn.example/b.jpg")},
                       {"categoryName", QStringLiteral(" Drama ")},
                       {"ambiguityStatus", QStringLiteral("ambiguous")},
                       {"sourceCount", whole(13)},
                       {"firstSeenAt", QStringLiteral("2026-11-30 08:00:00")},
                       {"progressPercent", 42.5},
                       {"completedAt", QStringLiteral("2026-12-01")},
                       {"continueSourceId", whole(1044)},
                       {"isWatched", true},
                       {"isFavorite", true}};
    // An explicit null on a key that has a default behaves like a missing key. The id has no
    // default, so a null there is refused in a later row.
    QTest::newRow("nulls give defaults")
        << R"({"id": 1, "ambiguity_status": null, "source_count": null, "title": null})" << true
        << QVariantMap{{"ambiguityStatus", QStringLiteral("normal")},
                       {"sourceCount", whole(0)},
                       {"title", QString()}};
    // Empty text is folded into null, so code using the item has one "no poster" state to test for
    // instead of two.
    QTest::newRow("empty poster is null")
        << R"({"id": 1, "poster_url": ""})" << true << QVariantMap{{"posterUrl", kNull}};
    QTest::newRow("relative poster joined with one slash")
        << R"({"id": 1, "poster_url": "media/p/1.jpg", "backdrop_url": "@other.host/x"})" << true
        << QVariantMap{{"posterUrl", kOrigin + QStringLiteral("/media/p/1.jpg")},
                       {"backdropUrl", kOrigin + QStringLiteral("/@other.host/x")}};
    // Flags are the lenient exception. Text and number fields of the wrong type make the reader
    // refuse the record, as the rows below show, but a flag holding an object or a list simply
    // reads as false.
    QTest::newRow("a flag of another type never fails")
        << R"({"id": 1, "is_watched": {"a": 1}, "is_favorite": [true]})" << true
        << QVariantMap{{"isWatched", false}, {"isFavorite", false}};
    // The refused rows start here. Digits inside a string are not converted to a number and a
    // number is not converted to text. Each row has a single fault, so the refusal can be put down
    // to that one key.
    QTest::newRow("id as a string") << R"({"id": "7"})" << false << QVariantMap{};
    QTest::newRow("id missing") << R"({"title": "x"})" << false << QVariantMap{};
    QTest::newRow("id null") << R"({"id": null})" << false << QVariantMap{};
    QTest::newRow("title as a number") << R"({"id": 7, "title": 5})" << false << QVariantMap{};
    QTest::newRow("year as digits")
        << R"({"id": 7, "release_year": "2001"})" << false << QVariantMap{};
    QTest::newRow("rating as text")
        << R"({"id": 7, "tmdb_rating": "8.1"})" << false << QVariantMap{};
    QTest::newRow("poster as a number")
        << R"({"id": 7, "poster_url": 3})" << false << QVariantMap{};
    QTest::newRow("content type a list")
        << R"({"id": 7, "content_type": ["movie"]})" << false << QVariantMap{};
    // The outer value must itself be an object. The list is refused even though its one element
    // would be readable alone.
    QTest::newRow("not an object") << R"([{"id": 7}])" << false << QVariantMap{};
}

void TestCatalogModels::itemCopyWith() {
    const CatalogItemModel item = CatalogItemModel::fromJson(parse(
        R"({"id": 3, "title": "T", "progress_percent": 40, "poster_url": "/a.jpg",
            "is_watched": true, "category_name": "Drama"})"));
    // In copyWith() an empty optional means "keep the current value", not "clear it". The copy
    // therefore still holds 40 percent and equals the item, and progress cannot be erased by this
    // route.
    const CatalogItemModel same = item.copyWith({.progressPercent = std::nullopt});
    QCOMPARE(same, item);
    // Designated initialisers must follow the order in which the fields are declared, so
    // isFavorite, isWatched, posterUrl and progressPercent cannot be reordered freely here. Fields
    // left out keep the item's values, which the category, title and id checks below confirm.
    const CatalogItemModel changed = item.copyWith({.isFavorite = true,
                                                    .isWatched = false,
                                                    .posterUrl = QStringLiteral("https://p/x.jpg"),
                                                    .progressPercent = 75.0});
    QCOMPARE(changed.isFavorite, true);
    QCOMPARE(changed.isWatched, false);
    QCOMPARE(changed.posterUrl.value_or(QString()), QStringLiteral("https://p/x.jpg"));
    // The fallback -1 lies outside the range of a percentage, so an absent value fails the
    // comparison with a readable number instead of being dereferenced.
    QCOMPARE(changed.progressPercent.value_or(-1), 75.0);
    QCOMPARE(changed.categoryName.value_or(QString()), QStringLiteral("Drama"));
    QCOMPARE(changed.title, QStringLiteral("T"));
    QCOMPARE(changed.id, 3);
}

void TestCatalogModels::sourceReader_data() {
    readerColumns();
    // A source needs two ids, its own and that of its item. Everything else has a default, and
    // season, episode and position are null rather than 0 when absent.
    QTest::newRow("only the ids") << R"({"id": 1, "item_id": 2})" << true
                                  << QVariantMap{
                                         {"id", whole(1)},        {"itemId", whole(2)},
                                         {"rawTitle", QString()}, {"streamUrl", QString()},
                                         {"groupTitle", kNull},   {"logoUrl", kNull},
                                         {"seasonNumber", kNull}, {"episodeNumber", kNull},
                                         {"thumbnailUrl", kNull}, {"positionSeconds", kNull},
                                         {"lastPlayedAt", kNull}, {"isWatched", false},
                                         {"isActive", false},     {"firstSeenAt", kNull}};
    // The logo and thumbnail go through the absolute-URL rule, including the added slash for
    // "thumbs/1.jpg". The stream address is deliberately left out of it: "/media/movie.mp4" must
    // come back unchanged.
    QTest::newRow("pictures absolute, stream as sent")
        << R"({"id": 1, "item_id": 2, "logo_url": "/images/logo/2.png",
              "thumbnail_url": "thumbs/1.jpg", "stream_url": "/media/movie.mp4"})"
        << true
        << QVariantMap{{"logoUrl", kOrigin + QStringLiteral("/images/logo/2.png")},
                       {"thumbnailUrl", kOrigin + QStringLiteral("/thumbs/1.jpg")},
                       {"streamUrl", QStringLiteral("/media/movie.mp4")}};
    // Season 0 is a real value and must not be mistaken for a missing season. Whole fields drop
    // their fraction (2.7 to 2, 3.9 to 3, 95.8 to 95), while progressPercent and tmdbRating stay
    // real. The text "true" leaves isActive false.
    QTest::newRow("numbers and flags")
        << R"({"id": 1, "item_id": 2.7, "season_number": 0, "episode_number": 3.9,
              "position_seconds": 95.8, "duration_seconds": 3600, "progress_percent": 50,
              "tmdb_rating": 7.25, "runtime": 42, "is_watched": true, "is_active": "true"})"
        << true
        << QVariantMap{{"itemId", whole(2)},
                       {"seasonNumber", whole(0)},
                       {"episodeNumber", whole(3)},
                       {"positionSeconds", whole(95)},
                       {"durationSeconds", whole(3600)},
                       {"progressPercent", 50.0},
                       {"tmdbRating", 7.25},
                       {"runtime", whole(42)},
                       {"isWatched", true},
                       {"isActive", false}};
    QTest::newRow("item id missing") << R"({"id": 1})" << false << QVariantMap{};
    QTest::newRow("item id as a string")
        << R"({"id": 1, "item_id": "2"})" << false << QVariantMap{};
    QTest::newRow("stream url a number")
        << R"({"id": 1, "item_id": 2, "stream_url": 5})" << false << QVariantMap{};
    QTest::newRow("position as text")
        << R"({"id": 1, "item_id": 2, "position_seconds": "9"})" << false << QVariantMap{};
}

void TestCatalogModels::sourceCopyWith() {
    const CatalogSourceModel source = CatalogSourceModel::fromJson(parse(
        R"({"id": 1, "item_id": 2, "progress_percent": 30, "completed_at": "2026-01-01",
            "position_seconds": 10, "is_active": true, "first_seen_at": "2026-02-02"})"));
    // An empty completedAt would mean "keep", so removing the date needs a separate flag. Both are
    // given here to pin which wins: clearCompletedAt beats the date passed in the same call. The
    // empty progressPercent again means "keep", so 30 remains.
    const CatalogSourceModel cleared = source.copyWith({.isWatched = false,
                                                        .progressPercent = std::nullopt,
                                                        .completedAt = QStringLiteral("2026-05-05"),
                                                        .clearCompletedAt = true});
    QVERIFY(!cleared.completedAt.has_value());
    QCOMPARE(cleared.progressPercent.value_or(-1), 30.0);
    QCOMPARE(cleared.isActive, true);
    QCOMPARE(cleared.firstSeenAt.value_or(QString()), QStringLiteral("2026-02-02"));

    // Starts again from the untouched source, not from the cleared copy, and sets the watching
    // fields together. This proves that each supplied value replaces the old one, position 600 for
    // 10 among them.
    const CatalogSourceModel watched =
        source.copyWith({.isWatched = true,
                         .progressPercent = 100.0,
                         .positionSeconds = 600,
                         .durationSeconds = 600,
                         .completedAt = QStringLiteral("2026-06-06"),
                         .lastPlayedAt = QStringLiteral("2026-06-06 10:00:00")});
    QCOMPARE(watched.isWatched, true);
    QCOMPARE(watched.progressPercent.value_or(-1), 100.0);
    QCOMPARE(watched.positionSeconds.value_or(-1), 600);
    QCOMPARE(watched.durationSeconds.value_or(-1), 600);
    QCOMPARE(watched.completedAt.value_or(QString()), QStringLiteral("2026-06-06"));
    QCOMPARE(watched.lastPlayedAt.value_or(QString()), QStringLiteral("2026-06-06 10:00:00"));

    // Setting isWatched to false has no side effects: the position of 10 seconds and the
    // completion date stay. A caller that wants the date gone must also pass clearCompletedAt.
    const CatalogSourceModel kept = source.copyWith({.isWatched = false});
    QCOMPARE(kept.positionSeconds.value_or(-1), 10);
    QCOMPARE(kept.completedAt.value_or(QString()), QStringLiteral("2026-01-01"));
}

// A category has no mandatory key, so an empty object is accepted with an empty name and a total
// of 0. A key that is present must still have the right type, as the last two rows show.
void TestCatalogModels::categoryReader_data() {
    readerColumns();
    QTest::newRow("empty object") << "{}" << true
                                  << QVariantMap{{"name", QString()}, {"total", whole(0)}};
    QTest::newRow("real total truncated")
        << R"({"name": "Acao", "total": 3.7})" << true
        << QVariantMap{{"name", QStringLiteral("Acao")}, {"total", whole(3)}};
    QTest::newRow("name a number") << R"({"name": 4, "total": 1})" << false << QVariantMap{};
    QTest::newRow("total as text") << R"({"name": "x", "total": "1"})" << false << QVariantMap{};
}

void TestCatalogModels::trendingReader_data() {
    readerColumns();
    // A complete record shared with the first row. It covers conversions as well as plain values:
    // 500025.0 must be read as a whole number, the rating 9 as a real, and the empty backdrop as
    // null.
    const QString full =
        R"({"id": 300, "period": "day", "item_id": 25, "content_type": "movie",
            "title": "Lighthouse", "catalog_title": "O Farol", "overview": "x",
            "tmdb_id": 500025.0, "tmdb_media_type": "movie", "rating": 9, "release_year": 1998,
            "poster_url": "/images/poster/25.jpg", "backdrop_url": "", "rank_order": 1,
            "fetched_at": "2026-11-30 06:00:00"})";
    QTest::newRow("every key") << full << true
                               << QVariantMap{
                                      {"period", QStringLiteral("day")},
                                      {"periodLabel", QStringLiteral("TMDb tendencia do dia")},
                                      {"itemId", whole(25)},
                                      {"contentType", QStringLiteral("movie")},
                                      {"title", QStringLiteral("Lighthouse")},
                                      {"catalogTitle", QStringLiteral("O Farol")},
                                      {"tmdbId", whole(500025)},
                                      {"rating", 9.0},
                                      {"releaseYear", whole(1998)},
                                      {"posterUrl",
                                       kOrigin + QStringLiteral("/images/poster/25.jpg")},
                                      {"backdropUrl", kNull}};
    // Without a period the entry counts as weekly. Here tmdbId falls back to 0, whereas in
    // CatalogItemModel a missing one is null.
    QTest::newRow("defaults") << R"({"id": 1, "item_id": 2})" << true
                              << QVariantMap{
                                     {"period", QStringLiteral("week")},
                                     {"periodLabel", QStringLiteral("TMDb tendencia da semana")},
                                     {"tmdbId", whole(0)},
                                     {"title", QString()},
                                     {"catalogTitle", QString()},
                                     {"rating", kNull}};
    // The period is matched with its exact case. "DAY" is neither folded to "day" nor refused, and
    // gets the weekly label like the unknown "month" in the next row.
    QTest::newRow("period in capitals reads as the week")
        << R"({"id": 1, "item_id": 2, "period": "DAY"})" << true
        << QVariantMap{{"periodLabel", QStringLiteral("TMDb tendencia da semana")}};
    QTest::newRow("unknown period reads as the week")
        << R"({"id": 1, "item_id": 2, "period": "month"})" << true
        << QVariantMap{{"periodLabel", QStringLiteral("TMDb tendencia da semana")}};
    // Here and in the rows below the reader checks keys that the expected maps above do not
    // mention. A missing id, or a rank order, overview, media type or fetch time of the wrong
    // type, refuses the whole entry.
    QTest::newRow("no id although not kept") << R"({"item_id": 2})" << false << QVariantMap{};
    QTest::newRow("no item id") << R"({"id": 2})" << false << QVariantMap{};
    QTest::newRow("rank order as text")
        << R"({"id": 1, "item_id": 2, "rank_order": "1"})" << false << QVariantMap{};
    QTest::newRow("overview a number")
        << R"({"id": 1, "item_id": 2, "overview": 1})" << false << QVariantMap{};
    QTest::newRow("media type a flag")
        << R"({"id": 1, "item_id": 2, "tmdb_media_type": true})" << false << QVariantMap{};
    QTest::newRow("fetched at a number")
        << R"({"id": 1, "item_id": 2, "fetched_at": 5})" << false << QVariantMap{};
}

void TestCatalogModels::trendingToCatalogItem() {
    // The entry has different values for its own id (1) and its item id (44), so a mix-up of the
    // two in the conversion shows at once.
    const TrendingItemModel entry = TrendingItemModel::fromJson(parse(
        R"({"id": 1, "item_id": 44, "content_type": "series", "title": "Own title",
            "tmdb_id": 9, "rating": 7.5, "release_year": 2020, "poster_url": "/p.jpg",
            "backdrop_url": "https://b/x.jpg"})"));
    const CatalogItemModel item = entry.toCatalogItem();
    QCOMPARE(item.id, 44);
    QCOMPARE(item.contentType, QStringLiteral("series"));
    QCOMPARE(item.title, QString());  // catalog_title was absent: not the entry's own title
    QCOMPARE(item.releaseYear.value_or(0), 2020);
    QCOMPARE(item.tmdbId.value_or(0), 9);
    QCOMPARE(item.tmdbRating.value_or(0), 7.5);
    // The poster was already made absolute when the entry was read, so the item must carry the
    // same URL with the origin in it exactly once.
    QCOMPARE(item.posterUrl.value_or(QString()), kOrigin + QStringLiteral("/p.jpg"));
    QCOMPARE(item.backdropUrl.value_or(QString()), QStringLiteral("https://b/x.jpg"));
    QCOMPARE(item.ambiguityStatus, QStringLiteral("normal"));
    // The conversion sets a count of one source. That is not the default of the item reader, which
    // gives 0 when the key is missing.
    QCOMPARE(item.sourceCount, 1);
    QVERIFY(!item.isWatched && !item.isFavorite);
    // Fields a trending entry has no data for must stay empty, so that the converted item does not
    // appear to have viewing progress or a category.
    QVERIFY(!item.categoryName && !item.firstSeenAt && !item.progressPercent && !item.completedAt &&
            !item.continueSourceId);
}

void TestCatalogModels::progressReader_data() {
    readerColumns();
    // The five required ids without the surrounding braces. Rows put "{" in front and append text
    // that starts with a comma and ends with "}", so each accepted row differs only in the keys it
    // is about.
    const QString ids =
        R"("id": 1, "account_id": 1, "profile_id": 1, "item_id": 5, "source_id": 9)";
    // A position of 95.8 seconds becomes 95, and a percentage of 50 becomes the real 50.0. The two
    // dates treat null differently: completedAt stays null, while lastPlayedAt becomes empty text.
    QTest::newRow("whole and real numbers")
        << "{" + ids + R"(, "position_seconds": 95.8, "duration_seconds": 600,
                          "progress_percent": 50, "completed_at": null, "completed_by": null,
                          "last_played_at": null})"
        << true << QVariantMap{{"positionSeconds", whole(95)}, {"durationSeconds", whole(600)},
                               {"progressPercent", 50.0},      {"completedAt", kNull},
                               {"lastPlayedAt", QString()},    {"completed", false}};
    // Position, duration and percentage start at zero here. In CatalogSourceModel a missing
    // position is null instead.
    QTest::newRow("only the ids") << "{" + ids + "}" << true
                                  << QVariantMap{{"positionSeconds", whole(0)},
                                                 {"durationSeconds", whole(0)},
                                                 {"progressPercent", 0.0},
                                                 {"lastPlayedAt", QString()}};
    QTest::newRow("completed")
        << "{" + ids + R"(, "completed_at": "2026-12-01 10:00:00", "completed_by": "manual",
                          "last_played_at": "2026-12-01 09:00:00"})"
        << true
        << QVariantMap{{"completed", true},
                       {"completedAt", QStringLiteral("2026-12-01 10:00:00")},
                       {"lastPlayedAt", QStringLiteral("2026-12-01 09:00:00")}};
    // The other keys are filled with acceptable values, so the missing profile id is the only
    // possible reason for the refusal.
    QTest::newRow("profile id missing")
        << R"({"id": 1, "account_id": 1, "item_id": 5, "source_id": 9, "position_seconds": 1,
              "duration_seconds": 2, "progress_percent": 3, "last_played_at": "x"})"
        << false << QVariantMap{};
    QTest::newRow("id null") << R"({"id": null, "account_id": 1, "profile_id": 1, "item_id": 5,
                                   "source_id": 9})"
                             << false << QVariantMap{};
    QTest::newRow("source id as text")
        << R"({"id": 1, "account_id": 1, "profile_id": 1, "item_id": 5, "source_id": "9"})" << false
        << QVariantMap{};
    QTest::newRow("position as text")
        << "{" + ids + R"(, "position_seconds": "95"})" << false << QVariantMap{};
    QTest::newRow("completed at a number")
        << "{" + ids + R"(, "completed_at": 1})" << false << QVariantMap{};
    QTest::newRow("completed by a flag")
        << "{" + ids + R"(, "completed_by": true})" << false << QVariantMap{};
}

void TestCatalogModels::progressCompleted_data() {
    // This column holds JSON source text, not the value itself. That is why the empty string is
    // written with its two quotation marks and null is written without any.
    QTest::addColumn<QString>("completedAt");
    QTest::addColumn<bool>("completed");
    QTest::newRow("null") << "null" << false;
    QTest::newRow("empty") << R"("")" << false;
    QTest::newRow("text") << R"("2026-01-01")" << true;
    // completed() asks only whether there is non-empty text and does not parse it as a date, so
    // "not a date" counts as completed too.
    QTest::newRow("any text") << R"("not a date")" << true;
}

void TestCatalogModels::progressCompleted() {
    QFETCH(QString, completedAt);
    QFETCH(bool, completed);
    // The row's fragment is spliced in as the last value and the object is closed after it, so the
    // real reader sees null, empty text or other text, and completed() is tested on what it
    // stored.
    const auto progress = PlaybackProgressModel::fromJson(parse(
        R"({"id": 1, "account_id": 1, "profile_id": 1, "item_id": 5, "source_id": 9,
            "completed_at": )" +
        completedAt + "}"));
    QCOMPARE(progress.completed(), completed);
}

// Uses its own columns instead of readerColumns(), because the test body checks the nested item
// and source directly and not through a map of fields.
void TestCatalogModels::continuePlaybackReader_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    // The strategy may be missing, null or text, but a number refuses the record. The item and the
    // source are both mandatory, and a null source is treated like a missing one.
    QTest::newRow("item, source, strategy")
        << R"({"item": {"id": 5}, "source": {"id": 9, "item_id": 5}, "strategy": "last"})" << true;
    QTest::newRow("strategy null") << R"({"item": {"id": 5}, "source": {"id": 9, "item_id": 5},
                                         "strategy": null})"
                                   << true;
    QTest::newRow("strategy a number")
        << R"({"item": {"id": 5}, "source": {"id": 9, "item_id": 5}, "strategy": 2})" << false;
    QTest::newRow("source missing") << R"({"item": {"id": 5}})" << false;
    QTest::newRow("source null") << R"({"item": {"id": 5}, "source": null})" << false;
    QTest::newRow("item a list") << R"({"item": [], "source": {"id": 9, "item_id": 5}})" << false;
    // A failure inside a nested record travels outward: the source lacks its item_id, so the whole
    // answer is refused instead of arriving with a half-filled source.
    QTest::newRow("bad source inside") << R"({"item": {"id": 5}, "source": {"id": 9}})" << false;
}

void TestCatalogModels::continuePlaybackReader() {
    QFETCH(QString, json);
    QFETCH(bool, ok);
    const auto model = read<ContinuePlaybackModel>(json);
    QCOMPARE(model.has_value(), ok);
    if (model) {
        // Item and source have different ids, 5 and 9, so reading one in place of the other would
        // be noticed.
        QCOMPARE(model->item.id, 5);
        QCOMPARE(model->source.id, 9);
        QCOMPARE(model->source.itemId, 5);
    }
}

void TestCatalogModels::nextEpisodeReader_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    // The refused rows below still fill the label and title columns with "", since each row must
    // supply a value for each column. The test body does not compare them when the model is empty.
    QTest::newRow("full") << R"({"has_next": true, "item": {"id": 5},
                                "source": {"id": 10, "item_id": 5}, "label": "T1 E2",
                                "title": "Capitulo 2", "source_group_matched": true})"
                          << true << "T1 E2"
                          << "Capitulo 2";
    // A null label or title becomes empty text rather than refusing the record. The row also
    // leaves out has_next and source_group_matched, so neither is required.
    QTest::newRow("label and title null") << R"({"item": {"id": 5}, "source": {"id": 10,
                                                "item_id": 5}, "label": null, "title": null})"
                                          << true << ""
                                          << "";
    QTest::newRow("item missing") << R"({"source": {"id": 10, "item_id": 5}})" << false << ""
                                  << "";
    QTest::newRow("label a number") << R"({"item": {"id": 5}, "source": {"id": 10,
                                          "item_id": 5}, "label": 2})"
                                    << false << ""
                                    << "";
}

void TestCatalogModels::nextEpisodeReader() {
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(QString, label);
    QFETCH(QString, title);
    const auto model = read<NextEpisodeModel>(json);
    QCOMPARE(model.has_value(), ok);
    if (model) {
        QCOMPARE(model->label, label);
        QCOMPARE(model->title, title);
        QCOMPARE(model->source.id, 10);
    }
}

// Each row has exactly one fault, placed at different depths. A second fault in a row would let it
// pass even if the intended check were gone.
void TestCatalogModels::detailFailures_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("no item") << R"({"sources": []})";
    QTest::newRow("item not an object") << R"({"item": 5})";
    QTest::newRow("item without id") << R"({"item": {"title": "x"}})";
    QTest::newRow("asset without id")
        << R"({"item": {"id": 1}, "assets": [{"asset_type": "poster", "cache_url": "/p.jpg"}]})";
    QTest::newRow("asset not an object") << R"({"item": {"id": 1}, "assets": ["poster"]})";
    // An object where a list belongs is refused, while null in the same place gives an empty list,
    // as detailWithOnlyItem() shows.
    QTest::newRow("assets an object") << R"({"item": {"id": 1}, "assets": {}})";
    QTest::newRow("source without item id") << R"({"item": {"id": 1}, "sources": [{"id": 2}]})";
    // The fault lies two lists deep, in an episode within a season. Even there it refuses the
    // whole title, and the bad episode is not skipped.
    QTest::newRow("episode without id")
        << R"({"item": {"id": 1}, "seasons": [{"season_number": 1, "episodes": [{"item_id": 1}]}]})";
    QTest::newRow("detail a list") << R"({"item": {"id": 1}, "detail": []})";
    QTest::newRow("genres a list") << R"({"item": {"id": 1}, "detail": {"genres": ["Drama"]}})";
    QTest::newRow("director a number") << R"({"item": {"id": 1}, "detail": {"director": 3}})";
    QTest::newRow("contributor name a number")
        << R"({"item": {"id": 1}, "contributors": [{"name": 3}]})";
    QTest::newRow("season overview a number")
        << R"({"item": {"id": 1}, "seasons": [{"overview": 3}]})";
    // Values inside "queued" are checked for type, so text is refused. A null value there is
    // allowed, as the accepted record in detailPartsAndDefaults() shows.
    QTest::newRow("queued value as text")
        << R"({"item": {"id": 1}, "on_demand": {"queued": {"images": "2"}}})";
    QTest::newRow("on demand a flag") << R"({"item": {"id": 1}, "on_demand": true})";
    QTest::newRow("retry seconds as text")
        << R"({"item": {"id": 1}, "on_demand": {"retry_seconds": "8"}})";
}

void TestCatalogModels::detailFailures() {
    QFETCH(QString, json);
    QVERIFY(!read<CatalogDetailModel>(json).has_value());
}

void TestCatalogModels::detailWithOnlyItem() {
    const auto model = read<CatalogDetailModel>(R"({"item": {"id": 4}})");
    QVERIFY(model);
    QCOMPARE(model->item.id, 4);
    // An absent detail or on-demand part is an empty optional, not an object full of defaults, so
    // code using the model must test it before dereferencing.
    QVERIFY(!model->detail && !model->onDemand);
    QVERIFY(model->assets.isEmpty() && model->contributors.isEmpty() && model->sources.isEmpty() &&
            model->seasons.isEmpty());
    // Explicit nulls must end in the same state as missing keys: empty optionals for the single
    // parts and empty lists for the collections.
    const auto nulls = read<CatalogDetailModel>(
        R"({"item": {"id": 4}, "detail": null, "on_demand": null, "assets": null,
            "sources": null})");
    QVERIFY(nulls && !nulls->detail && !nulls->onDemand && nulls->assets.isEmpty());
}

void TestCatalogModels::detailPartsAndDefaults() {
    const auto model = read<CatalogDetailModel>(R"({
        "item": {"id": 4},
        "detail": {},
        "contributors": [{"entity_type": "person", "entity_tmdb_id": 77.6, "name": "Lia",
                          "role": "cast", "character_name": "Nina",
                          "profile_url": "/images/person/1.jpg"}, {}],
        "sources": [{"id": 11, "item_id": 4}, {"id": 10, "item_id": 4}],
        "seasons": [{"name": "Temporada 1", "episodes": null,
                     "poster_url": "/images/person/1.jpg"},
                    {"season_number": 2.9, "episodes": [{"id": 12, "item_id": 4}]}],
        "on_demand": {"queued": {"images": 1, "metadata": null}, "needed": "true",
                      "started": "anything", "retry_seconds": 2.9}
    })");
    // These checks come first because QVERIFY leaves the function on failure. Otherwise the
    // dereferences below would act on an empty optional.
    QVERIFY(model);
    QVERIFY(model->detail);
    // The record sends "detail" as an empty object, which counts as present, unlike null. Inside
    // it the title defaults to empty text and the remaining fields to null.
    QCOMPARE(model->detail->title, QString());
    QVERIFY(!model->detail->originalTitle && !model->detail->overview &&
            !model->detail->releaseYear && !model->detail->runtime && !model->detail->genres &&
            !model->detail->certification);

    QCOMPARE(model->contributors.size(), 2);
    // The contributor's 77.6 is cut to 77, as with the whole numbers in the other records.
    QCOMPARE(model->contributors[0].entityTmdbId.value_or(0), 77);
    // A person's picture path stays as sent; a season's same path is put on the origin.
    QCOMPARE(model->contributors[0].profileUrl.value_or(QString()),
             QStringLiteral("/images/person/1.jpg"));
    QCOMPARE(model->seasons[0].posterUrl.value_or(QString()),
             kOrigin + QStringLiteral("/images/person/1.jpg"));
    // The second contributor is an empty object. It is kept in the list with empty texts, since
    // contributors have no mandatory key, in contrast to assets, sources and episodes.
    QCOMPARE(model->contributors[1].name, QString());
    QCOMPARE(model->contributors[1].role, QString());

    QCOMPARE(model->sources.size(), 2);
    // The record lists source 11 before source 10, so sorting by id would be caught here.
    QCOMPARE(model->sources[0].id, 11);  // answer order
    // The first season has no number and a null episode list, and reads as season 0 with no
    // episodes. The second sends 2.9, which is cut to 2.
    QCOMPARE(model->seasons[0].seasonNumber, 0);
    QVERIFY(model->seasons[0].episodes.isEmpty());
    QCOMPARE(model->seasons[1].seasonNumber, 2);
    QCOMPARE(model->seasons[1].episodes.size(), 1);

    QVERIFY(model->onDemand);
    // The flag was sent as the text "true", so it reads as false here too. The fractional wait of
    // 2.9 seconds becomes 2.
    QCOMPARE(model->onDemand->needed, false);
    QCOMPARE(model->onDemand->retrySeconds, 2);
    const auto fallback =
        read<CatalogDetailModel>(R"({"item": {"id": 4}, "on_demand": {"needed": true}})");
    QVERIFY(fallback && fallback->onDemand);
    QCOMPARE(fallback->onDemand->needed, true);
    // Without retry_seconds the reader supplies 8. The number sent in the record above takes
    // precedence over this default.
    QCOMPARE(fallback->onDemand->retrySeconds, 8);
}

// Covers how primaryPoster() and primaryBackdrop() choose a picture. Expected results are
// optionals, because "no picture" and "a picture with an empty address" are different outcomes.
void TestCatalogModels::detailPictureLookups() {
    struct Case {
        const char* name;
        const char* json;
        std::optional<QString> poster;
        std::optional<QString> backdrop;
    };
    // In these cases a cached address is put on the origin and preferred over the remote one,
    // which is returned unchanged. An asset with neither is passed over. The poster falls back to
    // the item's own, but the backdrop does not: the item's "/b.jpg" is ignored in the fourth
    // case. A banner replaces a missing backdrop, and a real backdrop wins even when listed after
    // it. An empty cache address still counts as present, so the result is empty text and not the
    // item's "/i.jpg".
    const QList<Case> cases = {
        {"relative poster on the origin",
         R"({"item": {"id": 1}, "assets": [{"id": 1, "asset_type": "poster",
             "cache_url": "/images/poster/1.jpg", "remote_url": "https://r/p.jpg"}]})",
         kOrigin + QStringLiteral("/images/poster/1.jpg"), std::nullopt},
        {"remote only, unchanged",
         R"({"item": {"id": 1}, "assets": [{"id": 1, "asset_type": "poster",
             "remote_url": "/relative/remote.jpg"}]})",
         QStringLiteral("/relative/remote.jpg"), std::nullopt},
        {"first poster without urls skipped",
         R"({"item": {"id": 1}, "assets": [{"id": 1, "asset_type": "poster"},
             {"id": 2, "asset_type": "poster", "cache_url": "https://c/2.jpg"}]})",
         QStringLiteral("https://c/2.jpg"), std::nullopt},
        {"no poster asset falls back to the item",
         R"({"item": {"id": 1, "poster_url": "/i.jpg", "backdrop_url": "/b.jpg"}, "assets": []})",
         kOrigin + QStringLiteral("/i.jpg"), std::nullopt},
        {"type is case-sensitive",
         R"({"item": {"id": 1}, "assets": [{"id": 1, "asset_type": "Poster",
             "cache_url": "https://c/1.jpg"}, {"id": 2, "asset_type": "BACKDROP",
             "cache_url": "https://c/2.jpg"}]})",
         std::nullopt, std::nullopt},
        {"banner when no backdrop",
         R"({"item": {"id": 1, "backdrop_url": "/b.jpg"}, "assets": [{"id": 3,
             "asset_type": "banner", "remote_url": "https://r/banner.jpg"}]})",
         std::nullopt, QStringLiteral("https://r/banner.jpg")},
        {"backdrop before banner",
         R"({"item": {"id": 1}, "assets": [{"id": 3, "asset_type": "banner",
             "remote_url": "https://r/banner.jpg"}, {"id": 4, "asset_type": "backdrop",
             "cache_url": "/bd.jpg"}]})",
         std::nullopt, kOrigin + QStringLiteral("/bd.jpg")},
        {"empty cache url counts as present",
         R"({"item": {"id": 1, "poster_url": "/i.jpg"}, "assets": [{"id": 1,
             "asset_type": "poster", "cache_url": "", "remote_url": ""}]})",
         QString(), std::nullopt},
    };
    // The cases share one test slot, so the first failing one ends the loop. Each check therefore
    // carries the case name in its message.
    for (const Case& c : cases) {
        const auto model = read<CatalogDetailModel>(QString::fromUtf8(c.json));
        QVERIFY2(model, c.name);
        QVERIFY2(
            model->primaryPoster() == c.poster,
            qPrintable(QStringLiteral("%1: poster %2")
                           .arg(QLatin1String(c.name), model->primaryPoster().value_or("<none>"))));
        QVERIFY2(model->primaryBackdrop() == c.backdrop,
                 qPrintable(
                     QStringLiteral("%1: backdrop %2")
                         .arg(QLatin1String(c.name), model->primaryBackdrop().value_or("<none>"))));
    }
}

void TestCatalogModels::favoriteGroupsReader() {
    // Null, an empty list and the missing "series" key all have to give an empty group.
    const auto empty = read<FavoriteGroupsModel>(R"({"movies": null, "tv": []})");
    QVERIFY(empty);
    QVERIFY(empty->movies.isEmpty() && empty->series.isEmpty() && empty->tv.isEmpty());
    const auto some = read<FavoriteGroupsModel>(
        R"({"movies": [{"id": 3}, {"id": 1}], "series": [{"id": 70}], "tv": [{"id": 90}]})");
    QVERIFY(some);
    QCOMPARE(some->movies.size(), 2);
    // The first movie is the one sent first, id 3 before id 1, so groups keep the order of the
    // answer.
    QCOMPARE(some->movies[0].id, 3);
    QCOMPARE(some->series[0].id, 70);
    QCOMPARE(some->tv[0].id, 90);
    // One unreadable entry refuses the whole set of groups. Neither a movie without an id, nor
    // text in place of a list, nor a bare number as an entry is skipped or turned into an empty
    // group.
    QVERIFY(!read<FavoriteGroupsModel>(R"({"movies": [{"title": "no id"}]})"));
    QVERIFY(!read<FavoriteGroupsModel>(R"({"tv": "none"})"));
    QVERIFY(!read<FavoriteGroupsModel>(R"({"series": [3]})"));
}

void TestCatalogModels::recordsAreReadableFromQml() {
    // Cards bind these records' properties; optional fields read as null when absent.
    const auto detail = CatalogDetailModel::fromJson(parse(
        R"({"item": {"id": 7, "title": "O Farol", "release_year": 2001, "is_favorite": true},
            "sources": [{"id": 9, "item_id": 7, "stream_url": "http://s/x.mp4"}]})"));
    QQmlEngine engine;
    // The strict comparison with null matters: an undefined property would give false, so the test
    // tells a missing rating exposed as null from a property that does not exist. Joining the
    // values into one text lets a single comparison cover them all.
    QJSValue fn = engine.evaluate(QStringLiteral(
        "(function(d) { return [d.item.title, d.item.releaseYear, d.item.tmdbRating === null,"
        " d.item.isFavorite, d.sources.length, d.sources[0].streamUrl].join('|'); })"));
    // If the script did not compile, evaluate() would return an error value, which is not
    // callable, so the mistake shows here and not as a confusing result later.
    QVERIFY(fn.isCallable());
    const QJSValue result = fn.call({engine.toScriptValue(detail)});
    // An exception thrown inside the function comes back as an error value, for example when a
    // nested property is undefined. Checking it first puts the script's own message in the report.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    // In order: the title, the year, the rating being null, the favorite flag, one source and that
    // source's stream address.
    QCOMPARE(result.toString(), QStringLiteral("O Farol|2001|true|true|1|http://s/x.mp4"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The QML engine above is used
// only to run script, without any visual items.
QTEST_GUILESS_MAIN(TestCatalogModels)
#include "tst_catalog_models.moc"
