// What the hero and the series cards show, without QML: the source tiles, the fact pills,
// the type and play labels, the poster's watched and progress values, the season and
// episode card texts with their fallbacks, and what an episode's watched toggle sends.

#include <QTest>

#include "title_detail_util.h"
#include "view/title_detail/catalog_detail_helpers.h"
#include "view/title_detail/catalog_detail_hero.h"
#include "view/title_detail/catalog_detail_series_widgets.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::title_detail;

using Sources = QList<CatalogSourceModel>;

namespace {

// Ids run on from 1 across the groups and double as episode numbers, so no two sources are copies
// of one episode. The pairs {A, 2}, {B, 3} give ids 1 and 2 to A and 3 to 5 to B. List order
// follows the pairs, which the tie rule in seriesTiles depends on.
Sources labelled(const QList<std::pair<const char*, int>>& groups) {
    Sources out;
    qint64 id = 1;
    for (const auto& [group, count] : groups) {
        for (int i = 0; i < count; ++i) {
            out.append(
                src({.id = id, .season = 1, .episode = id, .group = QString::fromUtf8(group)}));
            ++id;
        }
    }
    return out;
}

// One joined string lets a single compare check the number, order and text of the tiles. An empty
// list and a lone tile with an empty title both give an empty string.
QString tileTitles(const QList<SourceTile>& tiles) {
    QStringList out;
    for (const auto& t : tiles) {
        out.append(t.title);
    }
    return out.join(QLatin1Char('|'));
}

// The season's own episodes are the fallback that seasonCardEpisodeCount turns to. Their ids start
// at 500, clear of the small ids the tests give their sources, and their episode numbers start at
// 1.
SeasonDetailModel season(qint64 number, std::optional<QString> name, int ownEpisodes) {
    SeasonDetailModel s;
    s.seasonNumber = number;
    s.name = std::move(name);
    for (int i = 0; i < ownEpisodes; ++i) {
        s.episodes.append(src({.id = 500 + i, .season = number, .episode = i + 1}));
    }
    return s;
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// it is named after. The tests share no members; pills alone touches process-wide state, the
// default locale, and has to set it back itself.
class TestCatalogDetailHeroRules : public QObject {
    Q_OBJECT
private slots:
    // A movie's first ten sources get a tile, in list order; a channel's tiles show the
    // sources' own titles without details.
    void movieTiles() {
        Sources sources;
        // Twelve sources are two more than the limit, so a last tile with id 10 proves that the
        // cut falls at the end of the list.
        for (int i = 1; i <= 12; ++i) {
            sources.append(src({.id = i, .group = QStringLiteral("Filmes | Lista %1").arg(i)}));
        }
        const auto tiles = movieSourceTiles("movie", sources, 4);
        QCOMPARE(tiles.size(), 10);
        QCOMPARE(tiles.first().title, QStringLiteral("Lista 1"));
        QCOMPARE(tiles.last().source->id, 10);
        for (const auto& t : tiles) {
            // Comparing both ways checks that id 4 is marked and that no other tile is.
            QCOMPARE(t.selected, t.source->id == 4);
            QVERIFY(t.details);
        }
        QVERIFY(!movieSourceTiles("movie", sources, std::nullopt).first().selected);

        // Both sources share one group, so only their raw titles can tell the tiles apart. The
        // first one has progress and a watched mark, so its missing details come from the type and
        // not from a lack of data.
        Sources channel{src({.id = 1,
                             .group = "Canais | Noticias",
                             .raw = "Aurora FHD",
                             .pct = 30,
                             .watched = true}),
                        src({.id = 2, .group = "Canais | Noticias", .raw = "Aurora HD (backup)"})};
        const auto live = movieSourceTiles("live", channel, 1);
        QCOMPARE(tileTitles(live), QStringLiteral("Aurora FHD|Aurora HD (backup)"));
        QVERIFY(!live.first().details);
        // An unknown type is shown as a movie: labels and details.
        QVERIFY(movieSourceTiles("documentary", channel, 1).first().details);
        // The group stays whole here, while "Filmes | Lista 1" above became "Lista 1": a tile
        // title is not simply whatever follows the bar.
        QCOMPARE(movieSourceTiles("documentary", channel, 1).first().title,
                 QStringLiteral("Canais | Noticias"));
    }

    // A QVariant column can hold a null for absent progress, which a double column could not keep
    // apart from a real 0.
    void subtitle_data() {
        QTest::addColumn<QVariant>("percent");  // null: absent
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 %") << QVariant(0.0) << false << "0% assistido";
        // 42.5 has an exact binary form, so this row tests a true half, which goes up to 43.
        QTest::newRow("rounded up") << QVariant(42.5) << false << "43% assistido";
        QTest::newRow("rounded down") << QVariant(42.4) << false << "42% assistido";
        // The watched mark wins over the percentage, so the 40 never reaches the text.
        QTest::newRow("watched at 40 %") << QVariant(40.0) << true << "Assistido";
        QTest::newRow("watched without progress") << QVariant() << true << "Assistido";
        QTest::newRow("nothing") << QVariant() << false << "";
    }
    void subtitle() {
        QFETCH(QVariant, percent);
        QFETCH(bool, watched);
        QFETCH(QString, expected);
        // The null variant becomes an empty optional, so the "nothing" row yields an empty text
        // while 0.0 still yields "0% assistido".
        const auto s =
            src({.id = 1,
                 .pct = percent.isNull() ? std::nullopt : std::optional(percent.toDouble()),
                 .watched = watched});
        QCOMPARE(sourceProgressSubtitle(s), expected);
    }

    // Labels by count, ties in the order of their first source, the first eight.
    void seriesTiles() {
        // B leads with 3, then A and C tie at 2 and keep their input order. Six labels have one
        // source each but only five places are left, so I, the last of them, drops out.
        const Sources sources = labelled({{"Series | A", 2},
                                          {"Series | B", 3},
                                          {"Series | C", 2},
                                          {"Series | D", 1},
                                          {"Series | E", 1},
                                          {"Series | F", 1},
                                          {"Series | G", 1},
                                          {"Series | H", 1},
                                          {"Series | I", 1}});
        // The selected label is passed without its "Series | " prefix, in the same short form as
        // the label field of a tile.
        const auto tiles = seriesLabelTiles(sources, QStringLiteral("C"));
        QCOMPARE(tileTitles(tiles),
                 QStringLiteral("B (3)|A (2)|C (2)|D (1)|E (1)|F (1)|G (1)|H (1)"));
        for (const auto& t : tiles) {
            // The label stays bare while the title carries the count: "C" against "C (2)".
            // Selection therefore compares labels, not titles.
            QCOMPARE(t.selected, t.label == QStringLiteral("C"));
            QVERIFY(!t.watched);
            QVERIFY(!t.details);
        }
    }

    void pills_data() {
        QTest::addColumn<QVariant>("runtime");
        QTest::addColumn<QString>("certification");
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QString>("expected");
        // A runtime of 0 counts as known and gets its pill; only an absent runtime leaves it out.
        QTest::newRow("runtime 0") << QVariant(0) << "14" << QVariant() << "2024|0 min|14";
        // An empty certification gives no pill, rather than a blank one.
        QTest::newRow("empty certification") << QVariant(95) << "" << QVariant() << "2024|95 min";
        QTest::newRow("8.46") << QVariant() << "" << QVariant(8.46) << "2024|8.5*";
        // The star marks a highlighted pill, here the rating. A whole number keeps its one
        // decimal: 7 gives "7.0".
        QTest::newRow("7") << QVariant() << "" << QVariant(7.0) << "2024|7.0*";
        QTest::newRow("8.95") << QVariant() << "L" << QVariant(8.96) << "2024|L|9.0*";
    }
    void pills() {
        QFETCH(QVariant, runtime);
        QFETCH(QString, certification);
        QFETCH(QVariant, rating);
        QFETCH(QString, expected);
        // A comma locale must not change the decimal point.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        CatalogItemModel item;
        // The item and the detail hold different years, so the 2024 in the expected texts shows
        // that the detail's year comes first.
        item.releaseYear = 1999;
        if (!rating.isNull()) {
            item.tmdbRating = rating.toDouble();
        }
        ContentDetailModel detail;
        detail.releaseYear = 2024;
        if (!runtime.isNull()) {
            detail.runtime = runtime.toLongLong();
        }
        detail.certification = certification;
        QStringList got;
        // The rating is read from the item, while runtime and certification come from the detail.
        // The expected strings also fix the order: year, runtime, certification, rating.
        for (const auto& p : heroPills(item, detail)) {
            got.append(p.value + (p.highlighted ? "*" : ""));
        }
        // The locale must be reset before the compare: a failing QCOMPARE returns from the
        // function at once, and the later tests would then run with the Brazilian locale.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    // With no detail the item's own year is used, and with no year either the list is empty. The
    // last check compares the whole pill, where pills looks only at value and highlight.
    void pillsWithoutDetail() {
        CatalogItemModel item;
        QVERIFY(heroPills(item, std::nullopt).isEmpty());
        item.releaseYear = 2001;
        const auto pills = heroPills(item, std::nullopt);
        QCOMPARE(pills.size(), 1);
        QCOMPARE(pills.first(),
                 (MetaPillData{"2001", "Ano de lancamento", "calendar_today", false}));
    }

    void playLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("expected");
        // This row and the next pin the limit: position 5 still counts as not started, 6 is the
        // first that does.
        QTest::newRow("movie at 5 s") << "movie" << QVariant(5) << false << "Assistir agora";
        QTest::newRow("movie at 6 s") << "movie" << QVariant(6) << false << "Continuar assistindo";
        // A watched movie offers a fresh start, however far its saved position is.
        QTest::newRow("movie watched") << "movie" << QVariant(600) << true << "Assistir agora";
        QTest::newRow("channel") << "live" << QVariant(600) << false << "Assistir canal";
        QTest::newRow("series new") << "series" << QVariant() << false << "Assistir episodio";
        QTest::newRow("series started")
            << "series" << QVariant(60) << false << "Continuar assistindo";
        // An unknown type takes the movie's wording but never counts as started, so 60 seconds
        // change nothing here.
        QTest::newRow("other type started") << "clip" << QVariant(60) << false << "Assistir agora";
    }
    void playLabels() {
        QFETCH(QString, type);
        QFETCH(QVariant, position);
        QFETCH(bool, watched);
        QFETCH(QString, expected);
        const auto s =
            src({.id = 1,
                 .season = 1,
                 .episode = 1,
                 .pos = position.isNull() ? std::nullopt : std::optional(position.toLongLong()),
                 .watched = watched});
        // Two steps are tested as a chain: heroStarted decides from type, list and selected
        // source, and playLabel turns that into text. A movie at 6 is started, hence "Continuar
        // assistindo".
        QCOMPARE(playLabel(type, heroStarted(type, {s}, s)), expected);
    }

    void watchedAndProgressByType() {
        const auto watched = src({.id = 1, .season = 1, .episode = 1, .pct = 100, .watched = true});
        const auto open = src({.id = 2, .season = 1, .episode = 2, .pct = 40});
        // One watched source is enough for a movie, since its sources are alternatives. A series
        // with the same two sources stays unwatched until its open episode is done.
        QVERIFY(heroWatched("movie", {open, watched}));
        QVERIFY(!heroWatched("series", {open, watched}));
        QVERIFY(heroWatched("series", {watched}));
        QVERIFY(!heroWatched("live", {watched}));
        QVERIFY(!heroWatched("clip", {watched}));
        QCOMPARE(heroPosterProgress("movie", open), std::optional<double>(40));
        QVERIFY(!heroPosterProgress("movie", std::nullopt));
        QVERIFY(!heroPosterProgress("series", open));
        QVERIFY(hasPosterWatchedAction("movie"));
        QVERIFY(hasPosterWatchedAction("series"));
        QVERIFY(!hasPosterWatchedAction("live"));
        QVERIFY(!hasPosterWatchedAction("clip"));
        // An unknown type gets the movie's panel and label, yet not its watched action, so the two
        // rules must not be merged.
        QCOMPARE(panelKind("clip"), QStringLiteral("movie"));
        QCOMPARE(panelKind("live"), QStringLiteral("live"));
        QCOMPARE(contentTypeLabel("clip"), QStringLiteral("Filme"));
        QCOMPARE(contentTypeLabel("live"), QStringLiteral("TV ao vivo"));
        QCOMPARE(watchedTooltip("movie", true), QStringLiteral("Marcar filme como nao assistido"));
        QCOMPARE(watchedTooltip("series", false), QStringLiteral("Marcar serie como assistida"));
    }

    // The choosers by type and count: a series needs two sources, the others one.
    void choosersByType() {
        CatalogItemModel item;
        item.contentType = "series";
        // Both sources are copies of season 1, episode 1. The limit of two for a series therefore
        // counts sources, not episodes, and the pair still ends up in a single tile.
        const auto one = src({.id = 1, .season = 1, .episode = 1});
        const auto two = src({.id = 2, .season = 1, .episode = 1});
        auto values = heroValues(item, std::nullopt, "T", std::nullopt, one, {one}, "Principal",
                                 std::nullopt);
        QVERIFY(values["seriesTiles"].toList().isEmpty());
        values = heroValues(item, std::nullopt, "T", std::nullopt, one, {one, two}, "Principal",
                            std::nullopt);
        QCOMPARE(values["seriesTiles"].toList().size(), 1);
        QVERIFY(values["movieTiles"].toList().isEmpty());
        item.contentType = "movie";
        values = heroValues(item, std::nullopt, "T", std::nullopt, std::nullopt, {}, std::nullopt,
                            std::nullopt);
        QVERIFY(values["movieTiles"].toList().isEmpty());
        QVERIFY(!values["canPlay"].toBool());
        QVERIFY(!values["posterPlay"].toBool());
        values = heroValues(item, std::nullopt, "T", std::nullopt, one, {one}, std::nullopt, 1);
        QCOMPARE(values["movieTiles"].toList().size(), 1);
        QVERIFY(values["posterPlay"].toBool());
        item.contentType = "live";
        // A channel can be played, but not from its poster, and it has no watched action. The same
        // source under "movie" did allow poster play.
        values = heroValues(item, std::nullopt, "T", std::nullopt, one, {one}, std::nullopt, 1);
        QVERIFY(values["canPlay"].toBool());
        QVERIFY(!values["posterPlay"].toBool());
        QVERIFY(!values["watchedAction"].toBool());
    }

    // The original title appears only where it differs from the shown title. QString treats null
    // and empty as equal, so the first compare accepts either.
    void originalTitle() {
        CatalogItemModel item;
        ContentDetailModel detail;
        detail.originalTitle = "Titulo";
        QCOMPARE(heroValues(item, detail, "Titulo", {}, {}, {}, {}, {})["originalTitle"].toString(),
                 QString());
        detail.originalTitle = "Original";
        QCOMPARE(heroValues(item, detail, "Titulo", {}, {}, {}, {}, {})["originalTitle"].toString(),
                 QStringLiteral("Original"));
    }

    // Season cards: the name and count fallbacks, and the check of a season the selected
    // list does not hold.
    void seasonCards() {
        QCOMPARE(seasonCardName(season(1, std::nullopt, 0)), QStringLiteral("Temporada 1"));
        QCOMPARE(seasonCardName(season(2, QString(), 0)), QStringLiteral("Temporada 2"));
        QCOMPARE(seasonCardName(season(2, "Especiais", 0)), QStringLiteral("Especiais"));

        const Sources sources{
            src({.id = 1, .season = 1, .episode = 1, .group = "Series | A"}),
            src({.id = 2, .season = 1, .episode = 2, .group = "Series | A"}),
            src({.id = 3, .season = 2, .episode = 1, .group = "Series | B", .watched = true}),
            src({.id = 4, .season = 2, .episode = 2, .group = "Series | B", .watched = true}),
        };
        QCOMPARE(seasonCardEpisodeCount(sources, season(1, {}, 9), "A"), 2);
        // List A has no episode of season 2, so the season's own 9 are counted and not the 2 that
        // list B holds.
        QCOMPARE(seasonCardEpisodeCount(sources, season(2, {}, 9), "A"), 9);
        QCOMPARE(seasonCardEpisodeCount(sources, season(3, {}, 0), "A"), 0);
        QVERIFY(!seasonCardWatched(sources, 1, "A"));
        // Season 2 is held only by list B: judged over every list, so its check shows.
        QVERIFY(seasonCardWatched(sources, 2, "A"));
        // No list holds season 3. A plain "all watched" test over no episodes would be true, so
        // this case needs its own answer of false.
        QVERIFY(!seasonCardWatched(sources, 3, "A"));
        const auto values = seasonCardValues({season(1, {}, 0), season(3, {}, 0)}, sources, "A", 1);
        QCOMPARE(values[0].toMap()["countText"].toString(), QStringLiteral("2 episodios"));
        QCOMPARE(values[1].toMap()["countText"].toString(), QStringLiteral("0 episodios"));
        QVERIFY(values[0].toMap()["selected"].toBool());
        // A missing map key also reads as false, so it is the true check on the first card that
        // ties this test to the key's name.
        QVERIFY(!values[1].toMap()["selected"].toBool());
        QVERIFY(!seasonCardValues({season(1, {}, 0)}, sources, "A", std::nullopt)[0]
                     .toMap()["selected"]
                     .toBool());
    }

    void episodeLabels_data() {
        QTest::addColumn<QVariant>("season");
        QTest::addColumn<QVariant>("episode");
        QTest::addColumn<QString>("label");
        QTest::newRow("T01 E03") << QVariant(1) << QVariant(3) << "T01 E03";
        // Numbers are padded to two digits but never cut: 3 becomes "03" and 105 stays whole.
        QTest::newRow("T10 E105") << QVariant(10) << QVariant(105) << "T10 E105";
        // A season without an episode number is not enough for the short label, so the raw title
        // is used.
        QTest::newRow("no episode number") << QVariant(1) << QVariant() << "Bastidores";
        QTest::newRow("no numbers") << QVariant() << QVariant() << "Bastidores";
    }
    void episodeLabels() {
        // The local variable made here hides the season() helper for the rest of the function.
        QFETCH(QVariant, season);
        QFETCH(QVariant, episode);
        QFETCH(QString, label);
        auto s =
            src({.id = 1,
                 .season = season.isNull() ? std::nullopt : std::optional(season.toLongLong()),
                 .episode = episode.isNull() ? std::nullopt : std::optional(episode.toLongLong()),
                 .raw = "Bastidores"});
        QCOMPARE(episodeCardLabel(s), label);
    }

    // Each step sets one more field on the same source, so the order matters: raw title, then
    // group, then episode title. An empty episode title or thumbnail counts as missing and leaves
    // the earlier choice in place.
    void episodeSecondLineAndPicture() {
        auto s = src({.id = 1, .group = std::nullopt, .raw = "Bastidores", .logo = "http://l"});
        QCOMPARE(episodeCardSubtitle(s), QStringLiteral("Bastidores"));
        s.groupTitle = "Series | X";
        QCOMPARE(episodeCardSubtitle(s), QStringLiteral("Series | X"));
        s.episodeTitle = "";
        QCOMPARE(episodeCardSubtitle(s), QStringLiteral("Series | X"));
        s.episodeTitle = "Capitulo 1";
        QCOMPARE(episodeCardSubtitle(s), QStringLiteral("Capitulo 1"));
        QCOMPARE(episodeCardPicture(s), QStringLiteral("http://l"));
        s.thumbnailUrl = "";
        QCOMPARE(episodeCardPicture(s), QStringLiteral("http://l"));
        s.thumbnailUrl = "http://t";
        QCOMPARE(episodeCardPicture(s), QStringLiteral("http://t"));
    }

    void episodeSelectionAndBar() {
        const auto a = src({.id = 1, .season = 1, .episode = 3, .pct = 80});
        // The copy has another id but the same season and episode, which is enough to mark the
        // card as selected.
        const auto copy = src({.id = 9, .season = 1, .episode = 3, .pct = 80, .watched = true});
        const auto loose = src({.id = 7});
        QVERIFY(episodeCardSelected(a, copy));
        QVERIFY(!episodeCardSelected(a, std::nullopt));
        QVERIFY(!episodeCardSelected(loose, src({.id = 8})));
        // The loose card has no numbers, so only its id can match: 8 fails, while 7 matches even
        // though the other source carries a season and an episode.
        QVERIFY(episodeCardSelected(loose, src({.id = 7, .season = 2, .episode = 2})));
        QVERIFY(episodeCardShowsProgress(a));
        // The bar needs progress above 0 and an unwatched source: 80 shows it, 80 with the watched
        // mark hides it, and so does 0.
        QVERIFY(!episodeCardShowsProgress(copy));
        QVERIFY(!episodeCardShowsProgress(src({.id = 1, .pct = 0})));
    }

    // Watched sends the shown copy; not watched every watched copy, in every list.
    void episodeWatchedTargets() {
        const Sources sources{
            src({.id = 1, .season = 1, .episode = 1, .group = "Series | A"}),
            src({.id = 2, .season = 1, .episode = 1, .group = "Series | B", .watched = true}),
            src({.id = 3, .season = 1, .episode = 1, .group = "Series | C", .watched = true}),
            src({.id = 4, .season = 1, .episode = 2, .group = "Series | A", .watched = true}),
            src({.id = 5, .raw = "Extra", .watched = true}),
        };
        // Source 1 is not watched itself, but takes the mark from copies 2 and 3 of the same
        // episode.
        const auto shown = withCanonicalEpisodeState(sources[0], sources);
        QVERIFY(shown.isWatched);
        // The qualifier is required, because inside the class the test slot of the same name hides
        // the free function. Id 1 is left out since its entry in the list is unwatched, whatever
        // the shown copy says, and id 4 is another episode.
        QCOMPARE(title_detail::episodeWatchedTargets(sources, shown, false), (QList<qint64>{2, 3}));
        QCOMPARE(title_detail::episodeWatchedTargets(sources, shown, true), (QList<qint64>{1}));
        // Source 5 has no season or episode, so it stands only for itself.
        QCOMPARE(title_detail::episodeWatchedTargets(sources, sources[4], false),
                 (QList<qint64>{5}));
        // Nothing watched to clear: the shown copy still goes.
        QCOMPARE(title_detail::episodeWatchedTargets({sources[0]}, sources[0], false),
                 (QList<qint64>{1}));
    }

    void episodeToggledCopy() {
        const auto s = src({.id = 1,
                            .season = 1,
                            .episode = 1,
                            .pos = 300,
                            .pct = 20,
                            .played = "2024-01-01T10:00:00",
                            .duration = 1500});
        // The timestamp passed in becomes completedAt. The percentage jumps to 100 while the
        // position stays at 300, so the two no longer agree after this toggle.
        const auto on = episodeToggled(s, true, "2024-02-02T10:00:00");
        QVERIFY(on.isWatched);
        QCOMPARE(on.progressPercent, std::optional<double>(100));
        QCOMPARE(on.completedAt, std::optional<QString>("2024-02-02T10:00:00"));
        QCOMPARE(on.positionSeconds, s.positionSeconds);
        QCOMPARE(on.durationSeconds, s.durationSeconds);
        QCOMPARE(on.lastPlayedAt, s.lastPlayedAt);
        // Starting from the toggled copy shows that the earlier completion is cleared. The "x"
        // must appear nowhere, as the time is not used when the mark is taken off.
        const auto off = episodeToggled(on, false, "x");
        QVERIFY(!off.isWatched);
        QCOMPARE(off.progressPercent, std::optional<double>(0));
        QVERIFY(!off.completedAt);
        // Un-watched starts over: the gateway resets the position too.
        QCOMPARE(off.positionSeconds, std::optional<qint64>(0));
        QCOMPARE(off.durationSeconds, s.durationSeconds);
        QCOMPARE(off.lastPlayedAt, s.lastPlayedAt);
    }
};

// The guiless main creates no GUI application, so the test runs without a display. The moc include
// must follow because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogDetailHeroRules)
#include "tst_catalog_detail_hero_rules.moc"
