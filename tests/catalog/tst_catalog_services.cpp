// Every catalogue, trending, favourites and playback operation: the request body it sends
// (member order, conditional members) and how it reads the answer, against FakeGateway.

#include <QTest>
#include <functional>

#include "catalog_test_util.h"
#include "fake_gateway.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/favorite_service.h"
#include "service/gateway/playback_service.h"
#include "service/gateway/trending_service.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Handed to the services by each entry of calls(); operations() expects it back in the
// authorization header as "Bearer tok-123". The answers come from overrides, so no session has to
// be opened for it.
const QString kToken = QStringLiteral("tok-123");

// Keeps the order of the list, so the order of the answer is part of what a row checks: items 7
// and 9 read "7,9". An empty list gives an empty text, which is also what the rows with no items
// expect.
QString ids(const QList<CatalogItemModel>& items) {
    QStringList out;
    for (const auto& item : items) {
        out.append(QString::number(item.id));
    }
    return out.join(QLatin1Char(','));
}

// Writes each category as name:total in list order. A category answered without a total shows up
// as 0, so {"name": "A"} reads "A:0".
QString categoriesText(const QList<CatalogCategoryModel>& list) {
    QStringList out;
    for (const auto& c : list) {
        out.append(QStringLiteral("%1:%2").arg(c.name).arg(c.total));
    }
    return out.join(QLatin1Char(','));
}

// Gives position/duration/percent, for example "95/600/15", and adds " done" only when completed()
// holds. A record wrongly read as finished therefore changes the text, even when its three numbers
// are right.
QString progressText(const PlaybackProgressModel& p) {
    return QStringLiteral("%1/%2/%3%4")
        .arg(p.positionSeconds)
        .arg(p.durationSeconds)
        .arg(p.progressPercent)
        .arg(p.completed() ? QStringLiteral(" done") : QString());
}

// One operation of a service, run to its outcome text.
using Call = std::function<QString()>;

// Maps the name used in the "call" column to a closure. Building the map sends nothing: a request
// goes out only when a closure is invoked, so init() must have installed the gateway and the test
// must have set its override before that. Several rows share one entry and differ only in the
// answer they feed it. Assigning a name twice would silently replace the earlier closure.
QHash<QString, Call> calls() {
    QHash<QString, Call> c;
    // A factory rather than a shared object, so each invocation gets a new service. The temporary
    // lives to the end of the full expression it stands in, which includes the outcome() call that
    // runs the task to its text. Splitting such an expression into two statements would destroy
    // the service before its task has run.
    auto catalog = [] { return CatalogService(); };
    auto playback = [] { return PlaybackService(); };
    // Takes the task by value and moves it on, since a QCoro task can be moved but not copied.
    auto itemsOf = [](QCoro::Task<QList<CatalogItemModel>> task) {
        return outcome<QList<CatalogItemModel>>(std::move(task), ids);
    };

    // The baseline: no query, no category at all and both flags off. Its row expects none of the
    // four optional members in the body, not even as false or as empty text.
    c["list plain"] = [=] {
        return itemsOf(
            catalog().list(kToken, "movie", 0, "rating_desc", "", std::nullopt, false, false));
    };
    // Padding on both texts shows the trimming: "  ab  " goes out as "ab" and " Drama " as
    // "Drama". Offset 48 is the second page for the limit of 48 that the service adds itself.
    c["list every filter"] = [=] {
        return itemsOf(catalog().list(kToken, "series", 48, "title_asc", "  ab  ",
                                      QStringLiteral(" Drama "), true, true));
    };
    // A tab and spaces trim down to nothing. The row then expects the members to be left out, so
    // trimming has to come before the test for emptiness.
    c["list blank filters"] = [=] {
        return itemsOf(catalog().list(kToken, "live", 96, "year_desc", " \t ",
                                      QStringLiteral("   "), false, false));
    };
    // QString() here is a category that is present but empty, unlike the std::nullopt of "list
    // plain"; both must send no category. Only the last flag is on, which shows that each flag is
    // sent independently of the other.
    c["list empty category"] = [=] {
        return itemsOf(
            catalog().list(kToken, "movie", 0, "recent_desc", "x", QString(), false, true));
    };
    c["categories"] = [=] {
        return outcome<QList<CatalogCategoryModel>>(catalog().categories(kToken, "live"),
                                                    categoriesText);
    };
    // The names are not in alphabetical order on purpose of the check: sorting them anywhere on
    // the way would turn the expected ["B", "A"] around.
    c["reorder"] = [=] {
        return outcome<QList<CatalogCategoryModel>>(
            catalog().reorderCategories(kToken, {"B", "A"}, "movie"), categoriesText);
    };
    c["summary"] = [=] {
        return outcome<CatalogSummaryModel>(catalog().summary(kToken), [](const auto& s) {
            return QStringLiteral("%1,%2,%3").arg(s.movie).arg(s.series).arg(s.live);
        });
    };
    // A QMap is walked in ascending key order, so the text follows the ids and not the order of
    // the answer. Expectations with two posters must list the lower id first.
    auto postersText = [](const QMap<qint64, QString>& map) {
        QStringList out;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
        }
        return out.join(QLatin1Char(','));
    };
    c["posters"] = [=] {
        return outcome<QMap<qint64, QString>>(catalog().posterStatus(kToken, {3, 4}), postersText);
    };
    // An empty id list is answered without asking the gateway. Its row checks both halves: an
    // empty map and no request.
    c["posters no ids"] = [=] {
        return outcome<QMap<qint64, QString>>(catalog().posterStatus(kToken, {}), postersText);
    };
    c["similar"] = [=] { return itemsOf(catalog().similar(kToken, 5)); };
    c["detail"] = [=] {
        return outcome<CatalogDetailModel>(catalog().detail(kToken, 5), [](const auto& d) {
            return QStringLiteral("%1 sources:%2 seasons:%3")
                .arg(d.item.id)
                .arg(d.sources.size())
                .arg(d.seasons.size());
        });
    };
    // Tells "no next episode" from a failure, which outcome() reports in its own form. The
    // two-argument arg() fills label and title in one pass, so a percent sign inside the label
    // can't be taken for a placeholder.
    auto nextText = [](const std::optional<NextEpisodeModel>& next) {
        return next ? QStringLiteral("next:%1 %2 %3")
                          .arg(next->source.id)
                          .arg(next->label, next->title)
                    : QStringLiteral("none");
    };
    // The four absent values are, in order, season number, episode number, category name and group
    // title of the source being played. Title 5 and source 10 are sent in any case.
    c["next bare"] = [=] {
        return outcome<std::optional<NextEpisodeModel>>(
            catalog().nextEpisode(kToken, 5, 10, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt),
            nextText);
    };
    // Season 0 is a real value here: the member depends on the optional being set, not on the
    // number being non-zero. The texts are padded to show that they are trimmed as well.
    c["next every key"] = [=] {
        return outcome<std::optional<NextEpisodeModel>>(
            catalog().nextEpisode(kToken, 5, 10, 0, 3, QStringLiteral(" Series Drama "),
                                  QStringLiteral(" Series | X ")),
            nextText);
    };
    // Both texts are set but hold nothing once trimmed, and the episode number is absent while the
    // season is 1. Only season_number may join the two ids in the body.
    c["next blank texts"] = [=] {
        return outcome<std::optional<NextEpisodeModel>>(
            catalog().nextEpisode(kToken, 5, 10, 1, std::nullopt, QStringLiteral("  "), QString()),
            nextText);
    };
    c["trending"] = [=] {
        return outcome<QList<TrendingItemModel>>(TrendingService().list(kToken), [](const auto& l) {
            QStringList out;
            for (const auto& t : l) {
                out.append(QStringLiteral("%1:%2").arg(t.itemId).arg(t.periodLabel()));
            }
            return out.join(QLatin1Char(','));
        });
    };
    c["favorite toggle"] = [=] {
        return outcome<bool>(FavoriteService().toggle(kToken, 8), [](bool v) {
            return v ? QStringLiteral("true") : QStringLiteral("false");
        });
    };
    // Always writes two slashes, so three empty groups read "//" and an item put in the wrong
    // group moves to another side of a slash.
    c["favorite list"] = [=] {
        return outcome<FavoriteGroupsModel>(FavoriteService().list(kToken), [](const auto& g) {
            return QStringLiteral("%1/%2/%3").arg(ids(g.movies), ids(g.series), ids(g.tv));
        });
    };
    // The duration comes before the position in this signature: 600 is the length and 95 the place
    // reached. The body lists them the other way round, so swapped arguments would show in the
    // row.
    c["save progress"] = [=] {
        return outcome<PlaybackProgressModel>(playback().saveProgress(kToken, 600, 95, 9),
                                              progressText);
    };
    auto watchedText = [](const std::optional<PlaybackProgressModel>& p) {
        return p ? progressText(*p) : QStringLiteral("none");
    };
    c["watched title"] = [=] {
        return outcome<std::optional<PlaybackProgressModel>>(
            playback().setWatched(kToken, 5, false), watchedText);
    };
    // The designators must follow the declaration order of the struct, season before source. The
    // body expected by the row has source_id before season_number, so the two orders are
    // independent and neither can be read off the other.
    c["watched source and season"] = [=] {
        return outcome<std::optional<PlaybackProgressModel>>(
            playback().setWatched(kToken, 5, true, {.seasonNumber = 2, .sourceId = 12}),
            watchedText);
    };
    // Like the season of "next every key", 0 counts as given. Leaving it out would widen the
    // request from one season to the whole title.
    c["watched season zero"] = [=] {
        return outcome<std::optional<PlaybackProgressModel>>(
            playback().setWatched(kToken, 5, true, {.seasonNumber = 0}), watchedText);
    };
    // Adds the title where there is one, because ids alone can't tell which of two entries with
    // the same id was kept.
    c["continue"] = [=] {
        return outcome<QList<CatalogItemModel>>(
            playback().continueWatching(kToken), [](const auto& items) {
                QStringList out;
                for (const auto& i : items) {
                    out.append(QStringLiteral("%1%2").arg(i.id).arg(
                        i.title.isEmpty() ? QString() : ":" + i.title));
                }
                return out.join(QLatin1Char(','));
            });
    };
    auto resolvedText = [](const ContinuePlaybackModel& m) {
        return QStringLiteral("%1/%2").arg(m.item.id).arg(m.source.id);
    };
    c["resolve no source"] = [=] {
        return outcome<ContinuePlaybackModel>(playback().continueWatchingPlayback(kToken, 5),
                                              resolvedText);
    };
    // Zero and, in the next entry, a negative number are both treated as no source id: their rows
    // expect the same body as the call without one.
    c["resolve zero"] = [=] {
        return outcome<ContinuePlaybackModel>(playback().continueWatchingPlayback(kToken, 5, 0),
                                              resolvedText);
    };
    c["resolve negative"] = [=] {
        return outcome<ContinuePlaybackModel>(playback().continueWatchingPlayback(kToken, 5, -3),
                                              resolvedText);
    };
    // Asks with source 12 while the row's answer holds source 9. The expected "5/9" shows that the
    // result is taken from the answer and not filled in from the argument.
    c["resolve given"] = [=] {
        return outcome<ContinuePlaybackModel>(playback().continueWatchingPlayback(kToken, 5, 12),
                                              resolvedText);
    };
    c["remove"] = [=] { return outcomeVoid(playback().removeFromContinueWatching(kToken, 5)); };
    return c;
}

// Parsing and dumping again removes the line breaks and spaces of the table's text, so rows can be
// laid out freely and still be compared byte for byte with the body sent.
QByteArray normalised(const QString& json) {
    return QByteArray::fromStdString(Json::parse(json.toStdString()).dump());
}

// A complete progress record that is valid as it stands. Its position of 95.8 is cut to 95, not
// rounded to 96, and the null completed_at leaves it unfinished, which gives "95/600/15" without "
// done".
const QString kProgress =
    R"({"id": 1, "account_id": 1, "profile_id": 2, "item_id": 5, "source_id": 9,
        "position_seconds": 95.8, "duration_seconds": 600, "progress_percent": 15,
        "completed_at": null, "completed_by": null, "last_played_at": "2026-12-01 10:00:00"})";
// Only the members, without the outer braces, so that a row can add its own strategy member before
// closing the object.
const QString kPair = R"("item": {"id": 5}, "source": {"id": 9, "item_id": 5})";

}  // namespace

// Each row of operations_data() names a closure from calls(), the answer to feed it, and the
// request and text expected back. operations() sets the answer, runs the closure and then looks at
// what the gateway received. The second pair of slots does the same with failing answers and
// checks only the resulting text.
class TestCatalogServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void operations_data();
    void operations();
    void gatewayFailuresPassThrough_data();
    void gatewayFailuresPassThrough();

private:
    std::unique_ptr<FakeGateway> m_gateway;
};

// Qt Test runs this before every data row, so each row starts with a new gateway that has no
// overrides and no recorded requests. The checks for exactly one request, or for none, depend on
// that.
void TestCatalogServices::init() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
}

// The "dados" column is the payload that the override wraps as a successful answer. In "expected",
// {origin} stands for the gateway's address, which is known only once it runs, and "type-error" is
// the outcome for an answer of the wrong shape.
void TestCatalogServices::operations_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("dados");
    QTest::addColumn<QString>("body");  // empty: no request at all
    QTest::addColumn<QString>("expected");

    const QString catalog = QStringLiteral("catalog_service_v1");
    const QString playback = QStringLiteral("playback_service_v1");
    // The limit of 48 is not an argument of the call; the service adds it. The rows about
    // malformed items reuse this body because the request is right in all of them and only the
    // answer differs.
    const QString listBody =
        R"({"endpoint": "player_catalog_listar", "type": "movie", "limit": 48, "offset": 0,
            "sort": "rating_desc"})";
    auto row = [](const char* name, const QString& call, const QString& service,
                  const char* endpoint, const QString& dados, const QString& body,
                  const QString& expected) {
        QTest::newRow(name) << call << service << QString::fromLatin1(endpoint) << dados << body
                            << expected;
    };
    const char* list = "player_catalog_listar";
    row("list: no filters sends none", "list plain", catalog, list,
        R"({"items": [{"id": 7}, {"id": 9}]})", listBody, "7,9");
    row("list: filters trimmed, flags true", "list every filter", catalog, list, R"({"items": []})",
        R"({"endpoint": "player_catalog_listar", "type": "series", "limit": 48, "offset": 48,
            "sort": "title_asc", "q": "ab", "category": "Drama", "favorites_only": true,
            "novelties_only": true})",
        "");
    row("list: blank query and category sent as nothing", "list blank filters", catalog, list,
        R"({"items": [{"id": 1}]})",
        R"({"endpoint": "player_catalog_listar", "type": "live", "limit": 48, "offset": 96,
            "sort": "year_desc"})",
        "1");
    row("list: empty category, one flag", "list empty category", catalog, list, R"({"items": []})",
        R"({"endpoint": "player_catalog_listar", "type": "movie", "limit": 48, "offset": 0,
            "sort": "recent_desc", "q": "x", "novelties_only": true})",
        "");
    // For the listing a missing or null "items" is an error. The trending, favourites and
    // continue-watching rows below read null as an empty list instead, so the readers can't share
    // one rule.
    row("list: items missing", "list plain", catalog, list, "{}", listBody, "type-error");
    row("list: items null", "list plain", catalog, list, R"({"items": null})", listBody,
        "type-error");
    row("list: items an object", "list plain", catalog, list, R"({"items": {}})", listBody,
        "type-error");
    // The valid entry 7 is not kept when its neighbour has no id: the whole page fails, so the
    // caller never gets a partly read list.
    row("list: one bad entry fails the page", "list plain", catalog, list,
        R"({"items": [{"id": 7}, {"title": "no id"}]})", listBody, "type-error");
    row("list: entry not an object", "list plain", catalog, list, R"({"items": [7]})", listBody,
        "type-error");

    row("categories", "categories", catalog, "player_catalog_categorias",
        R"({"categories": [{"name": "B", "total": 2}, {"name": "A"}]})",
        R"({"endpoint": "player_catalog_categorias", "type": "live"})", "B:2,A:0");
    row("categories: missing", "categories", catalog, "player_catalog_categorias", "{}",
        R"({"endpoint": "player_catalog_categorias", "type": "live"})", "type-error");
    row("reorder", "reorder", catalog, "player_catalog_categorias_reordenar",
        R"({"categories": [{"name": "B", "total": 1}, {"name": "A", "total": 2}]})",
        R"({"endpoint": "player_catalog_categorias_reordenar", "type": "movie",
            "categories": ["B", "A"]})",
        "B:1,A:2");
    row("reorder: categories null", "reorder", catalog, "player_catalog_categorias_reordenar",
        R"({"categories": null})",
        R"({"endpoint": "player_catalog_categorias_reordenar", "type": "movie",
            "categories": ["B", "A"]})",
        "type-error");

    const QString summaryBody = R"({"endpoint": "player_catalog_resumo"})";
    row("summary: only movie", "summary", catalog, "player_catalog_resumo",
        R"({"summary": {"movie": 3}})", summaryBody, "3,0,0");
    // 3.9 is cut to 3, null counts as 0 and a member of another name is ignored, whatever its
    // type. Only the three known counts are converted.
    row("summary: reals, nulls, other keys", "summary", catalog, "player_catalog_resumo",
        R"({"summary": {"movie": 3.9, "series": null, "live": 2, "other": "x"}})", summaryBody,
        "3,0,2");
    // A single count may be missing, as in the "only movie" row, but the summary object itself may
    // not.
    row("summary: missing", "summary", catalog, "player_catalog_resumo", R"({"total": 4})",
        summaryBody, "type-error");
    row("summary: a count as text", "summary", catalog, "player_catalog_resumo",
        R"({"summary": {"movie": "3"}})", summaryBody, "type-error");

    const QString postersBody =
        R"({"endpoint": "player_catalog_posters_status", "item_ids": [3, 4]})";
    // Entry by entry: 3 gets /p/3.jpg; the null id is skipped; the empty address and the null
    // address for 4 are skipped; 3.7 is cut to 3 and its address replaces the first. One poster
    // remains, so the last usable entry of an id wins.
    row("posters: skips and replaces, made absolute", "posters", catalog,
        "player_catalog_posters_status",
        R"({"posters": [{"item_id": 3, "poster_url": "/p/3.jpg"},
                        {"item_id": null, "poster_url": "/x.jpg"},
                        {"item_id": 4, "poster_url": ""},
                        {"item_id": 4.2, "poster_url": null},
                        {"item_id": 3.7, "poster_url": "/p/3b.jpg"}]})",
        postersBody, "3={origin}/p/3b.jpg");
    // A relative address could never be fetched: the same rule as the listing's posters.
    row("posters: relative without a slash", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": [{"item_id": 4, "poster_url": "images/4.jpg"}]})", postersBody,
        "4={origin}/images/4.jpg");
    row("posters: absolute kept", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": [{"item_id": 3, "poster_url": "https://img.example/3.jpg"},
                        {"item_id": 4, "poster_url": "http://127.0.0.1:9/4.png"}]})",
        postersBody, "3=https://img.example/3.jpg,4=http://127.0.0.1:9/4.png");
    // Null means that no posters were found and gives an empty map. A list that is present has to
    // be well formed, as the next three rows show.
    row("posters: null is none", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": null})", postersBody, "");
    row("posters: url a number", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": [{"item_id": 3, "poster_url": 3}]})", postersBody, "type-error");
    row("posters: id as text", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": [{"item_id": "3", "poster_url": "/p.jpg"}]})", postersBody, "type-error");
    row("posters: entry not an object", "posters", catalog, "player_catalog_posters_status",
        R"({"posters": ["/p.jpg"]})", postersBody, "type-error");
    // The empty body is the sign for "no request at all". The override is still set, but nothing
    // asks for it.
    row("posters: no ids sends nothing", "posters no ids", catalog, "player_catalog_posters_status",
        R"({"posters": []})", "", "");

    const QString similarBody =
        R"({"endpoint": "player_catalog_semelhantes", "item_id": 5, "limit": 18})";
    row("similar", "similar", catalog, "player_catalog_semelhantes",
        R"({"items": [{"id": 8}, {"id": 6}]})", similarBody, "8,6");
    row("similar: items missing", "similar", catalog, "player_catalog_semelhantes", "{}",
        similarBody, "type-error");

    const QString detailBody = R"({"endpoint": "player_catalog_detalhe", "item_id": 5})";
    row("detail", "detail", catalog, "player_catalog_detalhe",
        R"({"item": {"id": 5}, "sources": [{"id": 9, "item_id": 5}],
            "seasons": [{"season_number": 1}]})",
        detailBody, "5 sources:1 seasons:1");
    // The source has an id but no item_id. One such record fails the whole detail instead of being
    // dropped from its sources.
    row("detail: bad source fails", "detail", catalog, "player_catalog_detalhe",
        R"({"item": {"id": 5}, "sources": [{"id": 9}]})", detailBody, "type-error");

    const char* next = "player_catalog_proximo_episodio";
    const QString nextBare = R"({"endpoint": "player_catalog_proximo_episodio", "item_id": 5,
                                 "source_id": 10})";
    // The answer's source is 11 while the request names 10, so the text "next:11" can only come
    // from the answer. The row also shows that the extra member source_group_matched does no harm.
    const QString nextAnswer =
        "{\"has_next\": true, \"item\": {\"id\": 5}, "
        "\"source\": {\"id\": 11, \"item_id\": 5}, \"label\": \"T1 E4\", "
        "\"title\": \"Capitulo 4\", \"source_group_matched\": false}";
    row("next: no numbers sends neither", "next bare", catalog, next, R"({"has_next": false})",
        nextBare, "none");
    row("next: every key, zero kept, texts trimmed", "next every key", catalog, next, nextAnswer,
        R"({"endpoint": "player_catalog_proximo_episodio", "item_id": 5, "source_id": 10,
            "season_number": 0, "episode_number": 3, "source_category_name": "Series Drama",
            "source_group_title": "Series | X"})",
        "next:11 T1 E4 Capitulo 4");
    row("next: blank texts not sent", "next blank texts", catalog, next, R"({})",
        R"({"endpoint": "player_catalog_proximo_episodio", "item_id": 5, "source_id": 10,
            "season_number": 1})",
        "none");
    // Item and source are both valid here, yet the result is none: only the JSON value true
    // counts, not a text that spells it.
    row("next: has_next the text true", "next bare", catalog, next,
        R"({"has_next": "true", "item": {"id": 5}, "source": {"id": 11, "item_id": 5}})", nextBare,
        "none");
    row("next: has_next null", "next bare", catalog, next, R"({"has_next": null})", nextBare,
        "none");
    // Once has_next is true the source is required. Without it the answer is an error and not
    // "none", which would look like the end of the series.
    row("next: has_next true without a source", "next bare", catalog, next,
        R"({"has_next": true, "item": {"id": 5}})", nextBare, "type-error");

    const QString trendingBody = R"({"endpoint": "player_tmdb_trending"})";
    const QString discovery = QStringLiteral("tmdb_discovery_service_v1");
    // The text uses item_id, the title's own id, and not the id of the trending entry. The second
    // entry has no period and is labelled as the weekly trend.
    row("trending", "trending", discovery, "player_tmdb_trending",
        R"({"items": [{"id": 1, "item_id": 25, "period": "day"}, {"id": 2, "item_id": 3}]})",
        trendingBody, "25:TMDb tendencia do dia,3:TMDb tendencia da semana");
    row("trending: items null", "trending", discovery, "player_tmdb_trending", R"({"items": null})",
        trendingBody, "");
    row("trending: entry without id", "trending", discovery, "player_tmdb_trending",
        R"({"items": [{"item_id": 2}]})", trendingBody, "type-error");

    const QString favorites = QStringLiteral("favorites_service_v1");
    const QString toggleBody = R"({"endpoint": "player_favorito_alternar", "item_id": 8})";
    row("toggle: now a favourite", "favorite toggle", favorites, "player_favorito_alternar",
        R"({"is_favorite": true})", toggleBody, "true");
    // The same strictness as has_next: the text "true", the number 1 and a missing member all read
    // as false, without an error.
    row("toggle: the text true", "favorite toggle", favorites, "player_favorito_alternar",
        R"({"is_favorite": "true"})", toggleBody, "false");
    row("toggle: absent", "favorite toggle", favorites, "player_favorito_alternar", "{}",
        toggleBody, "false");
    row("toggle: the number 1", "favorite toggle", favorites, "player_favorito_alternar",
        R"({"is_favorite": 1})", toggleBody, "false");
    const QString favListBody = R"({"endpoint": "player_favoritos_listar"})";
    row("favourites: null, absent, empty", "favorite list", favorites, "player_favoritos_listar",
        R"({"movies": null, "tv": []})", favListBody, "//");
    row("favourites: groups in order", "favorite list", favorites, "player_favoritos_listar",
        R"({"movies": [{"id": 3}, {"id": 1}], "series": [{"id": 70}], "tv": [{"id": 90}]})",
        favListBody, "3,1/70/90");
    row("favourites: a group not a list", "favorite list", favorites, "player_favoritos_listar",
        R"({"movies": {"id": 3}})", favListBody, "type-error");

    const QString saveBody = R"({"endpoint": "player_playback_progress_salvar", "source_id": 9,
                                 "position_seconds": 95, "duration_seconds": 600})";
    row("save progress", "save progress", playback, "player_playback_progress_salvar",
        "{\"progress\": " + kProgress + "}", saveBody, "95/600/15");
    // A save must answer with the stored record, so a missing one is an error. For the watched
    // state below, a missing record is an ordinary answer.
    row("save progress: progress missing", "save progress", playback,
        "player_playback_progress_salvar", R"({"saved": true})", saveBody, "type-error");
    row("save progress: record without profile id", "save progress", playback,
        "player_playback_progress_salvar",
        R"({"progress": {"id": 1, "account_id": 1, "item_id": 5, "source_id": 9}})", saveBody,
        "type-error");

    const char* watched = "player_watched_state_alternar";
    const QString watchedTitle = R"({"endpoint": "player_watched_state_alternar", "item_id": 5,
                                     "watched": false})";
    row("watched: title only", "watched title", playback, watched, R"({"progress": null})",
        watchedTitle, "none");
    row("watched: source then season", "watched source and season", playback, watched,
        "{\"progress\": " + kProgress + "}",
        R"({"endpoint": "player_watched_state_alternar", "item_id": 5, "watched": true,
            "source_id": 12, "season_number": 2})",
        "95/600/15");
    row("watched: season 0 is sent", "watched season zero", playback, watched, "{}",
        R"({"endpoint": "player_watched_state_alternar", "item_id": 5, "watched": true,
            "season_number": 0})",
        "none");
    // Anything but an object reads as no progress. An object, however, must be a full record:
    // {"id": 1} fails in the last row of this group.
    row("watched: progress a list is none", "watched title", playback, watched,
        R"({"progress": []})", watchedTitle, "none");
    row("watched: progress a text is none", "watched title", playback, watched,
        R"({"progress": "ok"})", watchedTitle, "none");
    row("watched: bad progress object fails", "watched title", playback, watched,
        R"({"progress": {"id": 1}})", watchedTitle, "type-error");

    const char* cont = "player_continuar_assistindo";
    const QString contBody = R"({"endpoint": "player_continuar_assistindo", "limit": 20})";
    // Id 7 comes twice and the entry with the title "first" stays, in its place before 9. Keeping
    // the last one instead would give "9,7:second" or "7:second,9".
    row("continue: first of each id kept", "continue", playback, cont,
        R"({"items": [{"id": 7, "title": "first"}, {"id": 9}, {"id": 7, "title": "second"}]})",
        contBody, "7:first,9");
    row("continue: no items", "continue", playback, cont, "{}", contBody, "");
    row("continue: items null", "continue", playback, cont, R"({"items": null})", contBody, "");
    row("continue: bad entry fails", "continue", playback, cont, R"({"items": [{"id": "7"}]})",
        contBody, "type-error");

    const char* resolve = "player_continuar_assistindo_resolver";
    const QString resolveBare =
        R"({"endpoint": "player_continuar_assistindo_resolver", "item_id": 5})";
    const QString pair = "{" + kPair + ", \"strategy\": \"last_played\"}";
    row("resolve: no source id", "resolve no source", playback, resolve, pair, resolveBare, "5/9");
    row("resolve: source id 0 not sent", "resolve zero", playback, resolve, pair, resolveBare,
        "5/9");
    row("resolve: negative not sent", "resolve negative", playback, resolve, pair, resolveBare,
        "5/9");
    row("resolve: given source id", "resolve given", playback, resolve, pair,
        R"({"endpoint": "player_continuar_assistindo_resolver", "item_id": 5,
            "continue_source_id": 12})",
        "5/9");
    row("resolve: source missing", "resolve no source", playback, resolve, R"({"item": {"id": 5}})",
        resolveBare, "type-error");
    // The strategy isn't shown in the outcome text, but it is still checked: a number in its place
    // fails an otherwise complete answer.
    row("resolve: strategy a number", "resolve no source", playback, resolve,
        "{" + kPair + ", \"strategy\": 1}", resolveBare, "type-error");

    row("remove", "remove", playback, "player_continuar_assistindo_remover", "{}",
        R"({"endpoint": "player_continuar_assistindo_remover", "item_id": 5})", "done");
}

void TestCatalogServices::operations() {
    QFETCH(QString, call);
    QFETCH(QString, service);
    QFETCH(QString, endpoint);
    QFETCH(QString, dados);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    // Addresses made absolute land on the gateway the test started.
    expected.replace(QStringLiteral("{origin}"), m_gateway->baseUrl());

    // Must come before the closure runs, since the answer is fetched during that call.
    m_gateway->setOverride(endpoint, Override::success(Json::parse(dados.toStdString())));
    const auto all = calls();
    // QHash::value() gives an empty std::function for an unknown name, and calling that throws.
    // Checking first turns a misspelt name in the table into a readable failure.
    QVERIFY2(all.contains(call), qPrintable(call));
    QCOMPARE(all.value(call)(), expected);

    const auto sent = m_gateway->requests(endpoint);
    // Counts the requests to all endpoints, not just to this one, so that a call sent elsewhere is
    // caught as well.
    if (body.isEmpty()) {
        QCOMPARE(m_gateway->requests().size(), 0);
        return;
    }
    // Exactly one request: a repeated call would fail here. It also guards the index used below,
    // because QCOMPARE leaves the function when it fails.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].service, service);
    QCOMPARE(sent[0].body, normalised(body));
    QCOMPARE(sent[0].header("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
}

// A failure can arrive with status 200, and then its own message is passed on. With 401 the
// override still says "Catalogo indisponivel.", yet "Sessao expirada." is expected, so the status
// decides the text in that case.
void TestCatalogServices::gatewayFailuresPassThrough_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("business failure of the listing")
        << "list plain"
        << "player_catalog_listar" << 200 << "api: Catalogo indisponivel.";
    QTest::newRow("expired session on a toggle")
        << "favorite toggle"
        << "player_favorito_alternar" << 401 << "api: Sessao expirada.";
    QTest::newRow("failure of a progress save")
        << "save progress"
        << "player_playback_progress_salvar" << 200 << "api: Catalogo indisponivel.";
}

void TestCatalogServices::gatewayFailuresPassThrough() {
    QFETCH(QString, call);
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    QFETCH(QString, expected);
    m_gateway->setOverride(endpoint,
                           Override::error(QStringLiteral("Catalogo indisponivel."), status));
    QCOMPARE(calls().value(call)(), expected);
}

// Runs without a GUI application: these tests need an event loop for the network but no fonts or
// images.
QTEST_GUILESS_MAIN(TestCatalogServices)
#include "tst_catalog_services.moc"
