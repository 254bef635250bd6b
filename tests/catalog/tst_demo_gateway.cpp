// The real services against the development gateway's demo catalogue: listing pages,
// search, category filter, title detail with seasons, favourites, progress and the
// continue-watching row, per profile; and the pictures it draws.

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

#include <QCoroNetworkReply>

#include "catalog_test_util.h"
#include "fake_gateway.h"
#include "media/poster_painter.h"
#include "run_task.h"
#include "service/desktop/local_image_cache_service.h"
#include "service/gateway/catalog_service.h"
#include "service/gateway/favorite_service.h"
#include "service/gateway/playback_service.h"
#include "service/gateway/trending_service.h"
#include "store/auth_store.h"
#include "store/demo_catalog.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// A signed-in demo profile, issued by the gateway for each test.
QString kToken;

// Runs the task and declares var as a copy of its value, along with varError and varOpt, so a name
// can be used only once per scope. On failure QVERIFY2 reports the error and returns from the
// enclosing function, which must therefore return void. It expands to several statements, so it
// needs its own braces under an if or a loop.
#define REQUIRE_VALUE(var, task)                            \
    QString var##Error;                                     \
    auto var##Opt = tryValue(task, &var##Error);            \
    QVERIFY2(var##Opt.has_value(), qPrintable(var##Error)); \
    auto var = *var##Opt

// Fetches one listing page for the current token. It returns a value and so can't use
// REQUIRE_VALUE; a failure is logged and comes back as an empty list. An empty result therefore
// means either an empty page or a failed call, and the warning in the log tells which.
QList<CatalogItemModel> page(const QString& type, int offset, const QString& sort,
                             const QString& query = QString(),
                             std::optional<QString> category = std::nullopt, bool favorites = false,
                             bool novelties = false) {
    QString error;
    auto items = tryValue(
        CatalogService().list(kToken, type, offset, sort, query, category, favorites, novelties),
        &error);
    if (!items) {
        qWarning("listing failed: %s", qPrintable(error));
        return {};
    }
    return *items;
}

}  // namespace

// Here nothing is overridden: the services talk to the gateway's own demo data, and what one call
// stores is read back through others. The expected numbers come from the constants of DemoCatalog
// or from earlier answers, so the catalogue can grow without every test changing. A few tests
// reach into the gateway's state directly, to find special titles or to enlarge it.
class TestDemoGateway : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listingPagesByRating();
    void sortKeys_data();
    void sortKeys();
    void searchAndCategory();
    void summaryAndCategoryOrder();
    void seriesDetailWithSeasons();
    void similarAndTrending();
    void enrichmentCompletesOnTheThirdFetch();
    void seriesInTwoLists();
    void favouritesPerProfile();
    void progressContinueAndNextEpisode();
    void watchedStateOfASeason();
    void postersFoundLater();
    void picturesAreDrawn_data();
    void picturesAreDrawn();
    void titlesStayInsideThePicture_data();
    void titlesStayInsideThePicture();
    void startLineAndReadmeSayHowToSignIn_data();
    void startLineAndReadmeSayHowToSignIn();
    void noTokenIsRefused();
    void largeCatalogue();
    void extraMoviesFromTheEnvironment();
    void generationIsDeterministic();

private:
    std::unique_ptr<FakeGateway> m_gateway;
};

// Runs before each test and each data row. The new gateway starts with no favourites or progress
// from the test before, and the token has to be fetched again because it must be one that this
// gateway issued.
void TestDemoGateway::init() {
    m_gateway = std::make_unique<FakeGateway>();
    m_gateway->useAsGateway();
    kToken = m_gateway->demoToken();
}

void TestDemoGateway::listingPagesByRating() {
    const auto first = page("movie", 0, "rating_desc");
    // A full page. The arithmetic further down needs a catalogue of more than 48 and at most 96
    // movies: the second page holds the remainder and offset 96 has nothing left.
    QCOMPARE(first.size(), 48);
    for (int i = 1; i < first.size(); ++i) {
        // A movie without a rating counts as 0, so it has to come after the rated ones. Equal
        // ratings may stand in either order.
        QVERIFY(first[i - 1].tmdbRating.value_or(0) >= first[i].tmdbRating.value_or(0));
    }
    for (const auto& item : first) {
        QCOMPARE(item.contentType, QStringLiteral("movie"));
        QVERIFY(item.releaseYear.has_value());
        // The gateway sends relative picture paths; the reader put them on its origin.
        if (item.posterUrl) {
            // Posters may be absent, since some are found only later, so only those that are
            // present are checked.
            QVERIFY2(item.posterUrl->startsWith(m_gateway->baseUrl() + "/images/poster/"),
                     qPrintable(*item.posterUrl));
        }
        QVERIFY(item.backdropUrl->startsWith(m_gateway->baseUrl() + "/images/backdrop/"));
    }
    const auto second = page("movie", 48, "rating_desc");
    QCOMPARE(second.size(), devgw::DemoCatalog::kMovies - 48);
    // A set drops repeated ids. If a movie were on both pages, another would be missing and the
    // set would stay below kMovies, even with both page sizes right.
    QSet<qint64> seen;
    for (const auto& item : first + second) {
        seen.insert(item.id);
    }
    QCOMPARE(seen.size(), devgw::DemoCatalog::kMovies);  // pages never overlap
    // The loop above checks the order within the first page only; this checks it across the page
    // boundary.
    QVERIFY(first.last().tmdbRating.value_or(0) >= second.first().tmdbRating.value_or(0));
    QVERIFY(page("movie", 96, "rating_desc").isEmpty());

    // The last listing request is the one for the empty third page, hence offset 96. The limit of
    // 48 comes from the service, as page() passes none.
    const auto request = m_gateway->requests("player_catalog_listar").last();
    QCOMPARE(request.json["limit"].get<int>(), 48);
    QCOMPARE(request.json["offset"].get<int>(), 96);
}

void TestDemoGateway::sortKeys_data() {
    QTest::addColumn<QString>("sort");
    QTest::newRow("title_asc") << "title_asc";
    QTest::newRow("title_desc") << "title_desc";
    QTest::newRow("year_desc") << "year_desc";
    QTest::newRow("year_asc") << "year_asc";
    QTest::newRow("recent_desc") << "recent_desc";
}

// Checks neighbouring pairs, which is enough to prove the order of the whole list. Ties pass in
// both directions, so the order among equal titles, years or dates is left open.
void TestDemoGateway::sortKeys() {
    QFETCH(QString, sort);
    // Joining both pages before the check covers the step from item 47 to item 48, where sorting
    // each page on its own would show.
    const auto items = page("movie", 0, sort) + page("movie", 48, sort);
    QCOMPARE(items.size(), devgw::DemoCatalog::kMovies);
    for (int i = 1; i < items.size(); ++i) {
        const auto& a = items[i - 1];
        const auto& b = items[i];
        bool ordered = true;
        if (sort == "title_asc") {
            // Case is ignored, so a title in small letters isn't expected after all the capitals.
            ordered = a.title.compare(b.title, Qt::CaseInsensitive) <= 0;
        } else if (sort == "title_desc") {
            ordered = a.title.compare(b.title, Qt::CaseInsensitive) >= 0;
        } else if (sort == "year_desc") {
            ordered = a.releaseYear.value_or(0) >= b.releaseYear.value_or(0);
        } else if (sort == "year_asc") {
            ordered = a.releaseYear.value_or(0) <= b.releaseYear.value_or(0);
        } else {
            // Dates are compared as text, and a title without one counts as the empty text, which
            // sorts last in this descending order.
            ordered = a.firstSeenAt.value_or(QString()) >= b.firstSeenAt.value_or(QString());
        }
        QVERIFY2(ordered, qPrintable(QStringLiteral("%1 before %2").arg(a.title, b.title)));
    }
}

void TestDemoGateway::searchAndCategory() {
    // The query is padded and in small letters, while the titles must contain "Farol": the spaces
    // have to be trimmed and the search has to ignore case.
    const auto found = page("movie", 0, "rating_desc", QStringLiteral("  farol "));
    QVERIFY(!found.isEmpty());
    for (const auto& item : found) {
        QVERIFY2(item.title.contains(QStringLiteral("Farol")), qPrintable(item.title));
    }
    QVERIFY(page("movie", 0, "rating_desc", QStringLiteral("zzz-nothing")).isEmpty());

    REQUIRE_VALUE(categories, CatalogService().categories(kToken, "movie"));
    QVERIFY(categories.size() >= 3);
    // Any category would do. The check above, for at least three, makes this index valid.
    const CatalogCategoryModel drama = categories[1];
    const auto inCategory = page("movie", 0, "rating_desc", QString(), drama.name);
    // Compares one page with the category's total, so it holds only while that category has no
    // more than 48 movies.
    QCOMPARE(inCategory.size(), drama.total);
    for (const auto& item : inCategory) {
        QCOMPARE(item.categoryName.value_or(QString()), drama.name);
    }
    // The totals of all categories add up to the number of movies, so a movie counted under two
    // categories, or under none, would upset the sum.
    qint64 total = 0;
    for (const auto& c : categories) {
        total += c.total;
    }
    QCOMPARE(total, devgw::DemoCatalog::kMovies);

    const auto novelties = page("movie", 0, "recent_desc", QString(), std::nullopt, false, true);
    QVERIFY(!novelties.isEmpty());
    QVERIFY(novelties.size() < devgw::DemoCatalog::kMovies);

    const auto live = page("live", 0, "title_asc");
    QCOMPARE(live.size(), devgw::DemoCatalog::kLive);
    QSet<QString> liveCategories;
    for (const auto& item : live) {
        liveCategories.insert(item.categoryName.value_or(QString()));
    }
    QVERIFY(liveCategories.size() >= 3);
}

// The three counts come from the demo constants. The second half stores a new channel order and
// reads it back.
void TestDemoGateway::summaryAndCategoryOrder() {
    REQUIRE_VALUE(summary, CatalogService().summary(kToken));
    QCOMPARE(summary.movie, devgw::DemoCatalog::kMovies);
    QCOMPARE(summary.series, devgw::DemoCatalog::kSeries);
    QCOMPARE(summary.live, devgw::DemoCatalog::kLive);

    REQUIRE_VALUE(before, CatalogService().categories(kToken, "live"));
    // prepend() builds the reverse of the current order, which differs from it as long as there
    // are at least two categories.
    QStringList wanted;
    for (const auto& c : before) {
        wanted.prepend(c.name);
    }
    REQUIRE_VALUE(stored, CatalogService().reorderCategories(kToken, wanted, "live"));
    QStringList names;
    for (const auto& c : stored) {
        names.append(c.name);
    }
    QCOMPARE(names, wanted);
    // Asks again instead of relying on the answer to the reorder call: this shows that the order
    // was kept. Whole categories are compared, totals included.
    REQUIRE_VALUE(after, CatalogService().categories(kToken, "live"));
    QCOMPARE(after, stored);
}

// Follows one series from the listing to its detail and checks that seasons, sources and item
// agree with each other. A channel and an unknown id then cover the other two kinds of answer.
void TestDemoGateway::seriesDetailWithSeasons() {
    const auto series = page("series", 0, "title_asc");
    QCOMPARE(series.size(), devgw::DemoCatalog::kSeries);
    REQUIRE_VALUE(detail, CatalogService().detail(kToken, series.first().id));
    QCOMPARE(detail.item.id, series.first().id);
    QCOMPARE(detail.item.contentType, QStringLiteral("series"));
    QVERIFY(detail.detail.has_value());
    QVERIFY(detail.detail->overview.has_value());
    QVERIFY(!detail.seasons.isEmpty());
    int episodes = 0;
    for (const auto& season : detail.seasons) {
        QVERIFY(season.seasonNumber >= 1);
        QVERIFY(!season.episodes.isEmpty());
        QVERIFY(season.posterUrl->startsWith(m_gateway->baseUrl() + "/images/season/"));
        for (const auto& ep : season.episodes) {
            // value_or(-1) can't equal a season number, as those are at least 1, so an episode
            // without its season fails here.
            QCOMPARE(ep.seasonNumber.value_or(-1), season.seasonNumber);
            QVERIFY(ep.episodeTitle.has_value());
            QVERIFY(ep.thumbnailUrl->startsWith(m_gateway->baseUrl() + "/images/thumb/"));
            QVERIFY(ep.streamUrl == m_gateway->baseUrl() + "/media/movie.mp4" ||
                    ep.streamUrl == m_gateway->baseUrl() + "/media/hls/index.m3u8");
        }
        episodes += season.episodes.size();
    }
    // The sources are the same episodes as a flat list. With two seasons of 8 and 6 episodes, for
    // example, there must be 14 sources and a sourceCount of 14.
    QCOMPARE(detail.sources.size(), episodes);
    QCOMPARE(detail.item.sourceCount, episodes);
    QVERIFY(detail.contributors.size() >= 3);
    QVERIFY(!detail.contributors.first().name.isEmpty());
    // The detail may lack a poster only if the item itself has none.
    QVERIFY(detail.primaryPoster().has_value() || !detail.item.posterUrl);
    QCOMPARE(detail.primaryBackdrop().value_or(QString()),
             m_gateway->baseUrl() + QStringLiteral("/images/backdrop/%1.jpg").arg(detail.item.id));
    // The block is present even for a finished title; it just says that no further fetch is
    // needed.
    QVERIFY(detail.onDemand && !detail.onDemand->needed);

    const auto live = page("live", 0, "title_asc");
    REQUIRE_VALUE(channel, CatalogService().detail(kToken, live.first().id));
    // A channel has one source and no episodes. Its picture is a logo on the source, and its
    // stream is the live one, not a movie file.
    QCOMPARE(channel.sources.size(), 1);
    QCOMPARE(channel.sources.first().streamUrl, m_gateway->baseUrl() + "/media/live.ts");
    QVERIFY(channel.sources.first().logoUrl->startsWith(m_gateway->baseUrl() + "/images/logo/"));

    // An id outside the demo catalogue is a business error with its own message. The callback's
    // "found" would show if a detail came back instead.
    QCOMPARE(outcome<CatalogDetailModel>(CatalogService().detail(kToken, 999999),
                                         [](const auto&) { return QString("found"); }),
             QStringLiteral("api: Titulo nao encontrado."));
}

void TestDemoGateway::similarAndTrending() {
    const auto movies = page("movie", 0, "rating_desc");
    REQUIRE_VALUE(similar, CatalogService().similar(kToken, movies.first().id));
    // 18 is the limit that the service sends, so the demo data must hold at least that many other
    // movies.
    QCOMPARE(similar.size(), 18);
    for (const auto& item : similar) {
        QVERIFY(item.id != movies.first().id);
        QCOMPARE(item.contentType, QStringLiteral("movie"));
    }
    REQUIRE_VALUE(trending, TrendingService().list(kToken));
    QVERIFY(!trending.isEmpty());
    QSet<QString> labels;
    for (const auto& t : trending) {
        labels.insert(t.periodLabel());
        QVERIFY(!t.catalogTitle.isEmpty());
        QVERIFY(t.posterUrl->startsWith(m_gateway->baseUrl()));
        // The entry's own id is not the title's id. Fetching the detail through toCatalogItem()
        // and comparing titles shows that the converted item points to the right one.
        REQUIRE_VALUE(d, CatalogService().detail(kToken, t.toCatalogItem().id));
        QCOMPARE(d.item.title, t.catalogTitle);
    }
    // Exactly two labels: the demo entries must cover both the daily and the weekly trend.
    QCOMPARE(labels.size(), 2);
}

// Some titles are still being completed: their first answers ask to be fetched again after
// 5 s and lack pictures and people, which the third answer brings.
void TestDemoGateway::enrichmentCompletesOnTheThirdFetch() {
    // Reads the gateway's own state, because no answer of the services marks these titles in
    // advance. Looking at the items here isn't a detail fetch and doesn't move the count on.
    const auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
    QList<qint64> later;
    for (const auto& item : catalog.items()) {
        if (item.enrichedLater) {
            later.append(item.id);
        }
    }
    QVERIFY(later.size() >= 2);
    const qint64 id = later.first();
    // Each detail fetch counts, so the number of calls for this title matters: exactly
    // kEnrichmentFetches of them are pending and the next one is complete. An extra detail call
    // for the same id before the loop would make its last pass fail.
    for (int fetch = 1; fetch <= devgw::DemoCatalog::kEnrichmentFetches; ++fetch) {
        REQUIRE_VALUE(pending, CatalogService().detail(kToken, id));
        QVERIFY(pending.onDemand.has_value());
        QVERIFY(pending.onDemand->needed);
        QCOMPARE(pending.onDemand->retrySeconds, 5);
        QVERIFY(pending.assets.isEmpty());
        QVERIFY(pending.contributors.isEmpty());
        QVERIFY(!pending.item.backdropUrl.has_value());
        QVERIFY(!pending.primaryBackdrop().has_value());
        // The sources are there from the first answer, so the title can be played while pictures
        // and people are still awaited.
        QVERIFY(!pending.sources.isEmpty());
    }
    REQUIRE_VALUE(complete, CatalogService().detail(kToken, id));
    QVERIFY(!complete.onDemand->needed);
    QVERIFY(!complete.contributors.isEmpty());
    QCOMPARE(complete.primaryBackdrop().value_or(QString()),
             m_gateway->baseUrl() + QStringLiteral("/images/backdrop/%1.jpg").arg(id));
    QVERIFY(complete.item.backdropUrl.has_value());
    // The count is per title: another one still starts pending, and other titles never do.
    REQUIRE_VALUE(other, CatalogService().detail(kToken, later.at(1)));
    QVERIFY(other.onDemand->needed);
    // Title 1 must not be one of those completed later. It has its pictures on the very first
    // fetch.
    REQUIRE_VALUE(plain, CatalogService().detail(kToken, 1));
    QVERIFY(!plain.onDemand->needed);
    QVERIFY(!plain.assets.isEmpty());
}

// One series sits in two lists: the second holds only the first episodes, its copy of 1:1
// is already watched while the first list's is not, and two extras carry no numbers.
void TestDemoGateway::seriesInTwoLists() {
    const qint64 id = devgw::DemoCatalog::kTwoListSeriesId;
    REQUIRE_VALUE(detail, CatalogService().detail(kToken, id));
    QCOMPARE(detail.item.contentType, QStringLiteral("series"));
    QHash<QString, QList<CatalogSourceModel>> byList;
    QList<CatalogSourceModel> loose;
    for (const auto& src : detail.sources) {
        // An extra is recognised by a missing season or episode number. Those with both numbers
        // are grouped by the exact group title of their list.
        if (!src.seasonNumber || !src.episodeNumber) {
            loose.append(src);
        } else {
            byList[src.groupTitle.value_or(QString())].append(src);
        }
    }
    QCOMPARE(byList.size(), 2);
    // The two group titles differ in more than the suffix: the second has "SÉRIES" in capitals
    // with an accent. Matching has to use the text as it is, since a prefix comparison would treat
    // them as unrelated.
    const QString first = QStringLiteral("Series | ") + detail.item.title;
    const QString second = QStringLiteral("SÉRIES | %1 (Legendado)").arg(detail.item.title);
    QVERIFY(byList.contains(first));
    QVERIFY(byList.contains(second));
    // The season shows as many episodes as the first list holds, so the copies in the second list
    // don't lengthen it.
    QCOMPARE(byList.value(first).size(), detail.seasons.first().episodes.size());
    QVERIFY(byList.value(first).size() > devgw::DemoCatalog::kSecondListEpisodes);
    QCOMPARE(byList.value(second).size(), devgw::DemoCatalog::kSecondListEpisodes);
    for (const auto& src : byList.value(second)) {
        QCOMPARE(src.seasonNumber.value_or(0), 1);
        QVERIFY(src.episodeNumber.value_or(0) <= devgw::DemoCatalog::kSecondListEpisodes);
    }
    QCOMPARE(loose.size(), 2);
    // The two extras have no numbers to tell them apart, so their ids and raw titles must differ.
    QVERIFY(loose[0].id != loose[1].id);
    QVERIFY(loose[0].rawTitle != loose[1].rawTitle);
    QVERIFY(!loose[0].seasonNumber && !loose[1].seasonNumber);

    // first() is episode 1 in both groups, as the next two checks confirm. The sources of each
    // list therefore have to arrive in episode order.
    const auto firstCopy = byList.value(first).first();
    const auto secondCopy = byList.value(second).first();
    QCOMPARE(firstCopy.episodeNumber.value_or(0), 1);
    QCOMPARE(secondCopy.episodeNumber.value_or(0), 1);
    // The watched mark belongs to a source, not to an episode: one copy of 1:1 has it and the
    // other doesn't, and the series as a whole isn't watched.
    QVERIFY(!firstCopy.isWatched);
    QVERIFY(secondCopy.isWatched);
    QVERIFY(secondCopy.completedAt.has_value() && secondCopy.lastPlayedAt.has_value());
    QVERIFY(!detail.item.isWatched);
    // Watched before, not being watched: the row stays empty.
    PlaybackService playback;
    REQUIRE_VALUE(row, playback.continueWatching(kToken));
    QVERIFY(row.isEmpty());

    // The next episode stays in the list played when that list has it, else the other one.
    const auto& secondList = byList.value(second);
    REQUIRE_VALUE(next, CatalogService().nextEpisode(kToken, id, secondCopy.id, 1, 1, std::nullopt,
                                                     secondCopy.groupTitle));
    QVERIFY(next.has_value());
    // Episode 1:2 exists in both lists. Passing the group title of the copy that was played keeps
    // the answer in the second list.
    QCOMPARE(next->source.id, secondList.at(1).id);
    // The last episode of the shorter list has no successor there. The answer has to change to the
    // first list, with the same season and the episode number one higher.
    const auto third = secondList.last();
    REQUIRE_VALUE(after, CatalogService().nextEpisode(kToken, id, third.id, 1, third.episodeNumber,
                                                      std::nullopt, third.groupTitle));
    QVERIFY(after.has_value());
    QCOMPARE(after->source.groupTitle.value_or(QString()), first);
    QCOMPARE(after->source.episodeNumber.value_or(0), third.episodeNumber.value_or(0) + 1);

    // Finishing the first list's 1:1 leads the row on to its 1:2, not to the other copy.
    REQUIRE_VALUE(done, playback.saveProgress(kToken, 100, 95, firstCopy.id));
    QVERIFY(done.completed());
    REQUIRE_VALUE(resumed, playback.continueWatching(kToken));
    QCOMPARE(resumed.size(), 1);
    // The row offers the next source to play, not the finished one, so its source id is that of
    // 1:2 in the first list.
    QCOMPARE(resumed.first().continueSourceId.value_or(0), byList.value(first).at(1).id);

    // Another profile starts with the same copy watched.
    const QString other = m_gateway->demoToken(m_gateway->demoProfileId(1));
    REQUIRE_VALUE(theirs, CatalogService().detail(other, id));
    int watched = 0;
    for (const auto& src : theirs.sources) {
        watched += src.isWatched ? 1 : 0;
    }
    // Only the copy that is watched from the start counts. The 1:1 just finished belongs to the
    // first profile; if progress were shared, this would be 2.
    QCOMPARE(watched, 1);
}

// One endpoint both sets and clears the mark and answers with the new state. The first call for a
// title gives true and the second gives false, so a repeated call is not harmless.
void TestDemoGateway::favouritesPerProfile() {
    const auto movies = page("movie", 0, "rating_desc");
    const auto series = page("series", 0, "rating_desc");
    REQUIRE_VALUE(on, FavoriteService().toggle(kToken, movies[3].id));
    QVERIFY(on);
    REQUIRE_VALUE(onSeries, FavoriteService().toggle(kToken, series[0].id));
    QVERIFY(onSeries);

    // The favourites filter of the listing and the grouped favourites list must agree. The series
    // marked above stays out of this page because the type is "movie".
    const auto favourites = page("movie", 0, "rating_desc", QString(), std::nullopt, true);
    QCOMPARE(favourites.size(), 1);
    QCOMPARE(favourites.first().id, movies[3].id);
    QVERIFY(favourites.first().isFavorite);
    REQUIRE_VALUE(groups, FavoriteService().list(kToken));
    QCOMPARE(groups.movies.size(), 1);
    QCOMPARE(groups.series.size(), 1);
    QVERIFY(groups.tv.isEmpty());

    // Another profile of the same account sees none of them.
    const QString second = m_gateway->demoToken(m_gateway->demoProfileId(1));
    REQUIRE_VALUE(other, FavoriteService().list(second));
    QVERIFY(other.movies.isEmpty() && other.series.isEmpty());

    REQUIRE_VALUE(off, FavoriteService().toggle(kToken, movies[3].id));
    QVERIFY(!off);
    QVERIFY(page("movie", 0, "rating_desc", QString(), std::nullopt, true).isEmpty());
}

// One long story in which each step builds on the progress stored before it. Moving a save changes
// the order of the row, and with it the indexes checked later.
void TestDemoGateway::progressContinueAndNextEpisode() {
    PlaybackService playback;
    REQUIRE_VALUE(empty, playback.continueWatching(kToken));
    QVERIFY(empty.isEmpty());

    const auto movies = page("movie", 0, "title_asc");
    REQUIRE_VALUE(movieDetail, CatalogService().detail(kToken, movies[0].id));
    const CatalogSourceModel movieSource = movieDetail.sources.first();
    // Duration first, then position: 150 of 600 seconds gives the 25 percent checked below, which
    // is not yet completed.
    REQUIRE_VALUE(saved, playback.saveProgress(kToken, 600, 150, movieSource.id));
    QCOMPARE(saved.positionSeconds, 150);
    QCOMPARE(saved.durationSeconds, 600);
    QCOMPARE(saved.progressPercent, 25.0);
    QVERIFY(!saved.completed());
    QVERIFY(!saved.lastPlayedAt.isEmpty());

    const auto series = page("series", 0, "title_asc");
    REQUIRE_VALUE(seriesDetail, CatalogService().detail(kToken, series[0].id));
    const auto firstEpisodes = seriesDetail.seasons.first().episodes;
    // The id of an episode is the id of a source, so it can be saved like the movie's source
    // above. At 95 of 100 seconds it is completed.
    REQUIRE_VALUE(finished, playback.saveProgress(kToken, 100, 95, firstEpisodes[0].id));
    QVERIFY(finished.completed());

    // Newest first; the finished episode leads on to the next one.
    REQUIRE_VALUE(row, playback.continueWatching(kToken));
    QCOMPARE(row.size(), 2);
    QCOMPARE(row[0].id, series[0].id);
    // The series stays in the row although its last save was a finished episode, and it points to
    // the second episode. The movie at 25 percent points to the source it was stopped in.
    QCOMPARE(row[0].continueSourceId.value_or(0), firstEpisodes[1].id);
    QCOMPARE(row[1].id, movies[0].id);
    QCOMPARE(row[1].continueSourceId.value_or(0), movieSource.id);
    QCOMPARE(row[1].progressPercent.value_or(0), 25.0);

    REQUIRE_VALUE(resolved,
                  playback.continueWatchingPlayback(kToken, row[1].id, row[1].continueSourceId));
    QCOMPARE(resolved.item.id, movies[0].id);
    QCOMPARE(resolved.source.id, movieSource.id);
    // The stored position comes along with the source, so playback can go on at second 150 without
    // asking again.
    QCOMPARE(resolved.source.positionSeconds.value_or(0), 150);
    // Without a source id the gateway picks the source itself and arrives at the same next episode
    // as the row.
    REQUIRE_VALUE(resolvedSeries, playback.continueWatchingPlayback(kToken, series[0].id));
    QCOMPARE(resolvedSeries.source.id, firstEpisodes[1].id);

    // Describes the episode just played by its numbers, category and group title. The label is
    // built from the next episode: "T1 E2" is season 1, episode 2.
    REQUIRE_VALUE(next, CatalogService().nextEpisode(
                            kToken, series[0].id, firstEpisodes[0].id,
                            firstEpisodes[0].seasonNumber, firstEpisodes[0].episodeNumber,
                            firstEpisodes[0].categoryName, firstEpisodes[0].groupTitle));
    QVERIFY(next.has_value());
    QCOMPARE(next->source.id, firstEpisodes[1].id);
    QCOMPARE(next->label, QStringLiteral("T1 E2"));
    QCOMPARE(next->title, firstEpisodes[1].episodeTitle.value_or(QString()));
    // The last episode of the last season has nothing after it.
    const auto lastEpisode = seriesDetail.seasons.last().episodes.last();
    REQUIRE_VALUE(none, CatalogService().nextEpisode(
                            kToken, series[0].id, lastEpisode.id, lastEpisode.seasonNumber,
                            lastEpisode.episodeNumber, std::nullopt, std::nullopt));
    QVERIFY(!none.has_value());
    // The end of season 1 leads to season 2 when there is one.
    for (const auto& item : series) {
        REQUIRE_VALUE(d, CatalogService().detail(kToken, item.id));
        // Looks for the first series with a second season and stops after it. Series with one
        // season have no change of season to check.
        if (d.seasons.size() < 2) {
            continue;
        }
        const auto end = d.seasons[0].episodes.last();
        REQUIRE_VALUE(n,
                      CatalogService().nextEpisode(kToken, item.id, end.id, end.seasonNumber,
                                                   end.episodeNumber, std::nullopt, std::nullopt));
        QVERIFY(n.has_value());
        QCOMPARE(n->source.seasonNumber.value_or(0), 2);
        QCOMPARE(n->source.episodeNumber.value_or(0), 1);
        break;
    }

    // Takes the movie out of the row only; the entry of the series has to remain untouched.
    QCOMPARE(outcomeVoid(playback.removeFromContinueWatching(kToken, movies[0].id)),
             QStringLiteral("done"));
    REQUIRE_VALUE(afterRemove, playback.continueWatching(kToken));
    QCOMPARE(afterRemove.size(), 1);
    QCOMPARE(afterRemove[0].id, series[0].id);
    // Playing it again brings it back.
    REQUIRE_VALUE(again, playback.saveProgress(kToken, 600, 200, movieSource.id));
    Q_UNUSED(again);
    REQUIRE_VALUE(back, playback.continueWatching(kToken));
    QCOMPARE(back.first().id, movies[0].id);
}

// Marks in three scopes, from a season over a single source to the whole title, and reads the
// detail again after the wider ones. The order matters: the single episode is unmarked so that the
// last step has something left to mark.
void TestDemoGateway::watchedStateOfASeason() {
    PlaybackService playback;
    const auto series = page("series", 0, "title_asc");
    REQUIRE_VALUE(detail, CatalogService().detail(kToken, series[1].id));
    const int season = static_cast<int>(detail.seasons.first().seasonNumber);

    REQUIRE_VALUE(seasonAnswer,
                  playback.setWatched(kToken, series[1].id, true, {.seasonNumber = season}));
    // A mark on a whole season concerns many sources, so there is no single progress record to
    // answer with.
    QVERIFY(!seasonAnswer.has_value());
    REQUIRE_VALUE(afterSeason, CatalogService().detail(kToken, series[1].id));
    for (const auto& ep : afterSeason.seasons.first().episodes) {
        QVERIFY(ep.isWatched);
        QVERIFY(ep.completedAt.has_value());
    }
    // The series counts as watched only when all its seasons are. With one season the mark
    // completes the title, with two or more it doesn't.
    QCOMPARE(afterSeason.item.isWatched, afterSeason.seasons.size() == 1);

    const auto episode = afterSeason.seasons.first().episodes.first();
    // Naming one source brings back its record, now without the completed state.
    REQUIRE_VALUE(one, playback.setWatched(kToken, series[1].id, false, {.sourceId = episode.id}));
    QVERIFY(one.has_value());
    QVERIFY(!one->completed());

    REQUIRE_VALUE(title, playback.setWatched(kToken, series[1].id, true));
    Q_UNUSED(title);
    REQUIRE_VALUE(whole, CatalogService().detail(kToken, series[1].id));
    // Covers the episode unmarked just before: if it had stayed unwatched, the title couldn't
    // count as watched.
    QVERIFY(whole.item.isWatched);

    const auto movies = page("movie", 0, "title_asc");
    REQUIRE_VALUE(movie, playback.setWatched(kToken, movies[1].id, true));
    // Marking a movie by its title alone does answer with a record, unlike marking a season.
    QVERIFY(movie.has_value() && movie->completed());
    const auto listed = page("movie", 0, "title_asc");
    // Uses the same sort as the earlier page, so index 1 is still the movie that was marked.
    QVERIFY(listed[1].isWatched);
}

void TestDemoGateway::postersFoundLater() {
    // Declared first and so destroyed last: the image cache created further down is gone before
    // these folders are.
    TempUserDirs dirs;
    QList<qint64> missing;
    // Both pages are needed to find every movie without a poster, since the ones missing may lie
    // on either.
    for (const auto& item : page("movie", 0, "rating_desc") + page("movie", 48, "rating_desc")) {
        if (!item.posterUrl) {
            missing.append(item.id);
        }
    }
    QVERIFY(!missing.isEmpty());

    // The gateway itself answers full addresses, as it does for the listing's posters.
    devgw::HttpRequest raw;
    raw.method = "POST";
    raw.path = QStringLiteral("/corvane/api/catalog_service_v1.php");
    raw.headers.append({"authorization", ("Bearer " + kToken).toUtf8()});
    devgw::Json ask = devgw::Json::object();
    ask["endpoint"] = "player_catalog_posters_status";
    ask["item_ids"] = devgw::Json::array({missing.first()});
    raw.body = QByteArray::fromStdString(ask.dump());
    // Calls the gateway's handler directly, without network or service, so the address is seen
    // before the client's reader could complete it. The payload of an answer lies under "dados".
    const devgw::Json answer =
        devgw::Json::parse(m_gateway->gateway().handle(raw).body.toStdString());
    QCOMPARE(QString::fromStdString(answer["dados"]["posters"][0]["poster_url"].get<std::string>()),
             m_gateway->baseUrl() + QStringLiteral("/images/poster/%1.jpg").arg(missing.first()));

    REQUIRE_VALUE(posters, CatalogService().posterStatus(kToken, missing));
    // Every poster asked for must now be known. A skipped id would make the map smaller than the
    // list.
    QCOMPARE(posters.size(), missing.size());
    for (qint64 id : missing) {
        QCOMPARE(posters.value(id),
                 m_gateway->baseUrl() + QStringLiteral("/images/poster/%1.jpg").arg(id));
    }
    // The patched address is one the image cache fetches and the picture decodes.
    LocalImageCacheService cache;
    // The cache stores the picture and gives the path of a local file. Loading it with QImage
    // proves that picture data arrived and not an error page.
    const std::optional<QString> file =
        runTask(cache.getImage(posters.value(missing.first()), QStringLiteral("posters")));
    QVERIFY(file.has_value());
    QCOMPARE(QImage(*file).size(), QSize(342, 513));
    // The listing that lacked these posters before now has one for every movie, so the find also
    // reaches later pages and not only the status answer.
    for (const auto& item : page("movie", 0, "rating_desc") + page("movie", 48, "rating_desc")) {
        QVERIFY(item.posterUrl.has_value());
    }
}

void TestDemoGateway::picturesAreDrawn_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("poster") << "/images/poster/12.jpg" << QSize(342, 513)
                            << QByteArray("image/jpeg");
    QTest::newRow("backdrop") << "/images/backdrop/12.jpg" << QSize(1280, 720)
                              << QByteArray("image/jpeg");
    QTest::newRow("season") << "/images/season/62-1.jpg" << QSize(342, 513)
                            << QByteArray("image/jpeg");
    QTest::newRow("channel logo") << "/images/logo/80.png" << QSize(256, 256)
                                  << QByteArray("image/png");
    // An invalid QSize is the sign for a path that must be refused. The type column is then left
    // empty and isn't looked at.
    QTest::newRow("unknown title") << "/images/poster/999999.jpg" << QSize() << QByteArray();
    QTest::newRow("not a picture path") << "/images/../etc/passwd" << QSize() << QByteArray();
}

void TestDemoGateway::picturesAreDrawn() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QByteArray, type);
    QNetworkAccessManager network;
    QByteArray bytes;
    int status = 0;
    QByteArray contentType;
    // The coroutine keeps using the lambda's captured references after its first suspension, so
    // the lambda needs a name that outlives it. Invoking a temporary lambda would leave those
    // references dangling.
    auto fetch = [&]() -> QCoro::Task<void> {
        QNetworkReply* reply =
            co_await network.get(QNetworkRequest(QUrl(m_gateway->baseUrl() + path)));
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        bytes = reply->readAll();
        // The values are copied out before the reply is given up; a QNetworkReply belongs to the
        // caller once it has finished.
        reply->deleteLater();
    };
    runTask(fetch());
    if (!size.isValid()) {
        QCOMPARE(status, 404);
        return;
    }
    QCOMPARE(status, 200);
    QCOMPARE(contentType, type);
    const QImage image = QImage::fromData(bytes);
    // The size is taken from the decoded picture, so a body that isn't an image fails here even
    // with the right status and type.
    QCOMPARE(image.size(), size);
}

// The sizes cover posters, stills, portraits, logos and backdrops. The long titles force line
// breaks, and the single long word can't be broken at a space.
void TestDemoGateway::titlesStayInsideThePicture_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    const QSize poster(342, 513);
    QTest::newRow("poster, short title") << poster << QStringLiteral("Farol");
    QTest::newRow("poster, three lines")
        << poster << QStringLiteral("O Farol das Almas Perdidas no Fim do Mundo");
    QTest::newRow("poster, very long title")
        << poster
        << QStringLiteral(
               "A Longa e Demorada Viagem de Volta para Casa Depois da Guerra dos "
               "Cem Anos e Mais Alguns Dias de Chuva");
    QTest::newRow("poster, one long word")
        << poster << QStringLiteral("Supercalifragilisticoespialidoso");
    QTest::newRow("season poster") << poster << QStringLiteral("Cidade Submersa");
    QTest::newRow("episode still")
        << QSize(400, 225) << QStringLiteral("O Dia em Que a Cidade Inteira Parou de Falar");
    QTest::newRow("person") << QSize(185, 278) << QStringLiteral("Maria Aparecida dos Santos");
    QTest::newRow("channel logo") << QSize(256, 256) << QStringLiteral("Canal Noticias 24 Horas");
    QTest::newRow("backdrop") << QSize(1280, 720) << QStringLiteral("Noite Estrelada");
}

// Paints the picture and looks at each pixel, so it needs no knowledge of how the title was
// wrapped or which font size was chosen.
void TestDemoGateway::titlesStayInsideThePicture() {
    QFETCH(QSize, size);
    QFETCH(QString, title);
    devgw::PosterRequest picture;
    picture.size = size;
    picture.title = title;
    picture.subtitle = QStringLiteral("2021");
    // PNG keeps the exact colours. JPEG would blur the edges of the letters and could move
    // near-white pixels across the limit used below.
    picture.png = true;
    const QImage image = QImage::fromData(devgw::paintPoster(picture));
    QCOMPARE(image.size(), size);
    // The title is the only pure white: a card's cover crop takes up to a sixth off the top
    // and the bottom, so the title keeps clear of both and of the side edges.
    const int top = size.height() / 6;
    const int bottom = size.height() - size.height() / 6;
    const int side = size.width() / 28;
    int titlePixels = 0;
    QStringList outside;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel belongs to the title when its weakest channel is at least 250. The smoothed
            // edges of the letters fall below that and are passed over.
            if (std::min({c.red(), c.green(), c.blue()}) < 250) {
                continue;
            }
            ++titlePixels;
            if ((y < top || y >= bottom || x < side || x >= size.width() - side) &&
                outside.size() < 5) {
                outside.append(QStringLiteral("%1,%2").arg(x).arg(y));
            }
        }
    }
    // Without this a picture with no title at all would pass, as it has no white pixels outside
    // the area either.
    QVERIFY(titlePixels > 50);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char(' '))));
}

void TestDemoGateway::startLineAndReadmeSayHowToSignIn_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("echoed");
    QTest::newRow("default password") << QString() << QStringLiteral("demo1234") << true;
    // A password of one's own is not printed: the line names where it comes from.
    QTest::newRow("password from the setting")
        << QStringLiteral("segredo-local") << QStringLiteral("segredo-local") << false;
}

void TestDemoGateway::startLineAndReadmeSayHowToSignIn() {
    // The setting is the value put into the environment, and an empty one has to lead to the
    // default password. The last column says whether the line may show the password.
    QFETCH(QString, setting);
    QFETCH(QString, password);
    QFETCH(bool, echoed);
    const QByteArray name("CORVANE_DEVGATEWAY_DEMO_PASSWORD");
    // A null value means the variable wasn't set, which is different from set but empty. The
    // difference decides below between unsetting it and putting it back.
    const QByteArray before = qgetenv(name.constData());
    qputenv(name.constData(), setting.toUtf8());
    // Both the line and the store have to be made while the variable holds the row's value. It is
    // restored before the first check, because a failing QVERIFY2 leaves the function and would
    // pass the changed value on to later tests.
    const QString line = devgw::AuthStore::demoSignInLine();
    devgw::AuthStore store;
    if (before.isNull()) {
        qunsetenv(name.constData());
    } else {
        qputenv(name.constData(), before);
    }
    QVERIFY2(line.contains(QStringLiteral("\"demo\"")), qPrintable(line));
    // Checks both directions: the default must be in the line, and a password of one's own must
    // not be.
    QVERIFY2(line.contains(password) == echoed, qPrintable(line));
    QVERIFY2(line.contains(QString::fromLatin1(name)), qPrintable(line));
    // The line tells the password the store really holds.
    const devgw::DevAccount* demo = store.accountByLogin(QStringLiteral("demo"));
    QVERIFY(demo);
    QVERIFY(store.checkPassword(*demo, password));

    // The README's set-up section says the same.
    // The fixtures folder is tests/fixtures in the source tree.
    QFile readme(QDir::cleanPath(qEnvironmentVariable("CORVANE_FIXTURES") +
                                 QStringLiteral("/../../README.md")));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("## Set-up"));
    QVERIFY(start >= 0);
    // Cuts out the section up to the next heading of the same level, so a mention elsewhere in the
    // README doesn't count. The search starts one character later to get past the section's own
    // heading.
    const QString setup = text.mid(start, text.indexOf(QStringLiteral("\n## "), start + 1) - start);
    QVERIFY2(setup.contains(QStringLiteral("`demo`")), qPrintable(setup));
    // The README describes the default in both rows, so this doesn't use the row's password.
    QVERIFY2(setup.contains(QStringLiteral("`demo1234`")), qPrintable(setup));
    QVERIFY2(setup.contains(QString::fromLatin1(name)), qPrintable(setup));
}

// An empty token is refused by each of the three services with the same message. The callbacks
// return texts of their own, so an accepted call would show up in the comparison.
void TestDemoGateway::noTokenIsRefused() {
    QCOMPARE(
        outcome<QList<CatalogItemModel>>(CatalogService().list(QString(), "movie", 0, "rating_desc",
                                                               "", std::nullopt, false, false),
                                         [](const auto&) { return QString("listed"); }),
        QStringLiteral("api: Sessao expirada."));
    QCOMPARE(outcome<bool>(FavoriteService().toggle(QString(), 1),
                           [](bool) { return QString("toggled"); }),
             QStringLiteral("api: Sessao expirada."));
    QCOMPARE(outcomeVoid(PlaybackService().removeFromContinueWatching(QString(), 1)),
             QStringLiteral("api: Sessao expirada."));
}

void TestDemoGateway::largeCatalogue() {
    // A reference to the live state of the running gateway: movies added here appear in its next
    // listing without a restart.
    auto& catalog = m_gateway->gateway().state<devgw::DemoCatalog>();
    catalog.addExtraMovies(2000 - devgw::DemoCatalog::kMovies);
    QElapsedTimer timer;
    timer.start();
    QSet<qint64> ids;
    QSet<QString> titles;
    // Goes on until a page isn't full. For 2000 movies that is 41 full pages (1968 titles) and a
    // last one with 32. A failed page comes back empty and ends the loop as well, and the counts
    // below then fall short.
    for (int offset = 0;; offset += 48) {
        const auto items = page("movie", offset, "rating_desc");
        for (const auto& item : items) {
            ids.insert(item.id);
            titles.insert(item.title);
        }
        if (items.size() < 48) {
            break;
        }
    }
    // The time is only logged. No limit is checked, as it would depend on the machine.
    qDebug("2000 titles in %lld ms", static_cast<long long>(timer.elapsed()));
    QCOMPARE(ids.size(), 2000);
    // The added movies must have titles of their own, different from each other and from the demo
    // ones.
    QCOMPARE(titles.size(), 2000);
}

void TestDemoGateway::extraMoviesFromTheEnvironment() {
    // Read when the gateway first builds its catalogue.
    qputenv("CORVANE_DEVGATEWAY_EXTRA_MOVIES", "140");
    // Removes the variable whichever way the test ends, including the early return of a failed
    // check, so later gateways don't grow too.
    struct Unset {
        ~Unset() { qunsetenv("CORVANE_DEVGATEWAY_EXTRA_MOVIES"); }
    } unsetAfterwards;
    // Has to be created after the variable is set. It takes over from the gateway of init(), so
    // the token must be its own; one issued by the other gateway wouldn't do.
    FakeGateway grown;
    grown.useAsGateway();
    REQUIRE_VALUE(summary, CatalogService().summary(grown.demoToken()));
    QCOMPARE(summary.movie, devgw::DemoCatalog::kMovies + 140);
    QCOMPARE(summary.series, devgw::DemoCatalog::kSeries);
}

// Other tests rely on fixed ids, such as title 1 and kTwoListSeriesId. Two separately built
// catalogues must therefore agree, and adding movies must not shift what was there.
void TestDemoGateway::generationIsDeterministic() {
    devgw::DemoCatalog plain;
    devgw::DemoCatalog grown;
    grown.addExtraMovies(500);
    const int base =
        devgw::DemoCatalog::kMovies + devgw::DemoCatalog::kSeries + devgw::DemoCatalog::kLive;
    QCOMPARE(plain.items().size(), base);
    QCOMPARE(grown.items().size(), base + 500);
    // Compares by index, so the extras have to come after the base items. Putting them next to the
    // other movies would move the series and channels.
    for (int i = 0; i < base; ++i) {
        const auto& a = plain.items()[i];
        const auto& b = grown.items()[i];
        QCOMPARE(b.id, a.id);
        QCOMPARE(b.title, a.title);
        QCOMPARE(b.year, a.year);
        QCOMPARE(b.rating, a.rating);
        QCOMPARE(b.sourceIds, a.sourceIds);
        QCOMPARE(b.seasons.size(), a.seasons.size());
    }
    QSet<QString> titles;
    for (const auto& item : plain.items()) {
        // The type is part of the key, so a movie and a series may share a title, but two movies
        // may not.
        titles.insert(item.type + item.title);
        QVERIFY(!item.title.isEmpty());
        QVERIFY(!item.category.isEmpty());
    }
    QCOMPARE(titles.size(), base);
}

// Needs the GUI application, unlike the service tests: the gateway draws text into its pictures,
// and Qt can use fonts only when one exists.
QTEST_MAIN(TestDemoGateway)
#include "tst_demo_gateway.moc"
