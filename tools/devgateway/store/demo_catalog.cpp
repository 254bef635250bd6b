/*
 * Builds a made-up catalogue of movies, series and live channels, and computes what a profile has
 * watched in it. The constructor fills m_items and m_sources in a fixed order, and ids, titles,
 * dates and ratings follow from an entry's position or id, so that order decides the result. An
 * item lists the ids of its playable sources, and two index hashes map ids to list positions,
 * which is why entries are appended and not removed. Viewing state lives apart in a
 * DemoProfileState per profile: saveProgress and setSourceWatched change it, and the JSON methods
 * combine it with the catalogue. Appending can move the lists, so pointers from item() and
 * source() must not be kept across addExtraMovies.
 */
#include "store/demo_catalog.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace devgw {

namespace {

// All demo dates hang from one fixed day so the catalogue is the same on every start.
const QDate kAnchor(2026, 11, 30);

// The lengths matter as much as the words: 12 heads and 10 tails give the 120 combinations
// addMovie walks through, and adding or removing an entry changes most generated titles.
const char* const kMovieHeads[] = {"O Farol",  "A Fronteira", "O Segredo", "A Travessia",
                                   "O Jardim", "A Cidade",    "O Relogio", "A Ilha",
                                   "O Eco",    "A Sombra",    "O Trem",    "A Mare"};
const char* const kMovieTails[] = {"de Vidro",   "do Norte",        "em Silencio",   "das Aguas",
                                   "de Inverno", "do Esquecimento", "da Meia-Noite", "de Cobre",
                                   "sem Fim",    "Distante"};
const char* const kMovieCategories[] = {"Acao",     "Drama",   "Comedia", "Ficcao Cientifica",
                                        "Suspense", "Animacao"};
const char* const kSeriesTitles[] = {
    "Cronicas de Vale Escuro", "Distrito Sete",       "A Casa dos Ventos",   "Mares de Quartzo",
    "Linha de Frente",         "Os Guardioes do Sal", "Noites em Portobelo", "Codigo Ambar",
    "A Ultima Estacao",        "Herdeiros da Serra",  "Sinal Fraco",         "Operacao Girassol",
    "Rua das Lanternas",       "Colonia Aurora",      "O Arquivo Cinza"};
const char* const kSeriesCategories[] = {"Series Drama", "Series Comedia", "Series Suspense"};
const char* const kLiveNames[] = {"Aurora",  "Meridiano", "Horizonte", "Cascata", "Planalto",
                                  "Litoral", "Estrela",   "Vertice",   "Pampa",   "Orla"};
const char* const kLiveCategories[] = {"Noticias", "Esportes",      "Filmes 24h",
                                       "Infantil", "Documentarios", "Musica"};
// 20 first names and 10 last names make the 200 people that credits refer to by position.
const char* const kFirstNames[] = {"Aurelio", "Berenice", "Cassio",  "Dalila", "Evandro",
                                   "Fabiola", "Gaspar",   "Heloisa", "Ildo",   "Jurema",
                                   "Lauro",   "Marilia",  "Nestor",  "Odete",  "Priscila",
                                   "Quirino", "Rosalva",  "Silvano", "Tereza", "Umberto"};
const char* const kLastNames[] = {"Valcarenghi", "Tremontini", "Sobralino", "Quintaval",
                                  "Pereval",     "Oromar",     "Nascelli",  "Montebravo",
                                  "Lisandro",    "Korvath"};
const char* const kCharacters[] = {"Inspetora Lua", "Capitao Breno", "Dona Alzira",    "Teo",
                                   "Marta Vidal",   "O Estranho",    "Doutor Quental", "Nina"};
const char* const kCertifications[] = {"L", "10", "12", "14", "16", "18"};

// Takes the array by reference, so the length comes from its type and passing a plain pointer does
// not compile.
template <typename T, std::size_t N>
constexpr int count(const T (&)[N]) {
    return static_cast<int>(N);
}

// A small deterministic mix of an index into a number.
quint32 mix(quint32 x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Counts back whole days from the anchor at 08:00 UTC and then adds the minutes: 5 days and 1
// minute give 2026-11-25 08:01:00. The fixed-width form sorts as text in time order, which
// isNovelty relies on.
QString dateTimeText(int daysBeforeAnchor, int minutes) {
    const QDateTime at(kAnchor.addDays(-daysBeforeAnchor), QTime(8, 0), Qt::UTC);
    return at.addSecs(minutes * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A seeded play, written as the gateway writes its own times (with their zone).
QString playedTimeText(int daysBeforeAnchor) {
    return DemoCatalog::timeWithZone(
        QDateTime(kAnchor.addDays(-daysBeforeAnchor), QTime(8, 0), Qt::UTC));
}

// JSON strings are std::string in UTF-8, so QString values pass through here.
std::string s(const QString& text) {
    return text.toStdString();
}

}  // namespace

DemoCatalog::DemoCatalog() {
    // The people come first because addMovie and addSeries take a remainder by m_people.size(),
    // which must not be zero.
    for (int f = 0; f < count(kFirstNames); ++f) {
        for (int l = 0; l < count(kLastNames); ++l) {
            m_people.append(QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[f]),
                                                        QLatin1String(kLastNames[l])));
        }
    }
    // Movies, series and channels share one run of ids, each new item taking the last id plus one.
    // Changing one of these counts or the order of the loops shifts the ids after it, and the
    // fixed ids used below would then name other titles.
    for (int i = 0; i < kMovies; ++i) {
        addMovie(i);
    }
    for (int i = 0; i < kSeries; ++i) {
        addSeries(i);
    }
    for (int i = 0; i < kLive; ++i) {
        addLive(i);
    }
    // Added after every base title so the other titles keep their source ids.
    addSecondList(m_items[m_itemIndex.value(kTwoListSeriesId)]);
    // Runs after the second list for the same reason: source ids are handed out in order of
    // creation.
    addChooserShowcase();
    bool ok = false;
    // ok is false when the variable is unset or not a number; zero and negative values add
    // nothing, and larger ones are capped at 100000.
    const int extra = qEnvironmentVariableIntValue("CORVANE_DEVGATEWAY_EXTRA_MOVIES", &ok);
    if (ok && extra > 0) {
        addExtraMovies(qMin(extra, 100000));
    }
}

// Creates the source and links it both ways, through itemId and the item's sourceIds. The item
// passed in must be the one stored in m_items, or the link is lost with a local copy. The returned
// reference holds only until the next call, since appending may move m_sources.
DemoSource& DemoCatalog::newSource(DemoItem& item) {
    DemoSource src;
    src.id = m_nextSourceId++;
    src.itemId = item.id;
    src.category = item.category;
    src.firstSeenAt = item.firstSeenAt;
    // The size before the append is the position the new source is about to take.
    m_sourceIndex.insert(src.id, m_sources.size());
    m_sources.append(src);
    item.sourceIds.append(src.id);
    return m_sources.last();
}

void DemoCatalog::addMovie(int index) {
    DemoItem item;
    // Only the very first movie finds the list empty; extra movies are added after the channels
    // and continue from the last channel's id.
    item.id = m_items.isEmpty() ? 1 : m_items.last().id + 1;
    // The unsigned product wraps around, which is harmless here: the same id still gives the same
    // seed, and with it the same year, rating and cast.
    const quint32 seed = mix(static_cast<quint32>(item.id) * 2654435761U);
    // Walks heads and tails so the first 120 titles never repeat.
    const int combo = (index * 7) % (count(kMovieHeads) * count(kMovieTails));
    // Adding combo / 12 to the tail position shifts the tail each time the heads start over, so no
    // pair repeats within 120. Index 5 gives combo 35, head 11 and tail (2 + 35) % 10 = 7: "A Mare
    // de Cobre".
    QString title = QStringLiteral("%1 %2").arg(
        QLatin1String(kMovieHeads[combo % count(kMovieHeads)]),
        QLatin1String(kMovieTails[(combo / count(kMovieHeads) + combo) % count(kMovieTails)]));
    // Past the 120 combinations the titles start over with a number: index 120 is combo 0 in round
    // 1, "O Farol de Vidro 2".
    const int round = index / (count(kMovieHeads) * count(kMovieTails));
    if (round > 0) {
        title += QStringLiteral(" %1").arg(round + 1);
    }
    item.type = QStringLiteral("movie");
    item.title = title;
    item.originalTitle = title;
    item.category = QLatin1String(kMovieCategories[index % count(kMovieCategories)]);
    item.genres = item.category + QStringLiteral(", Aventura");
    // The remainders set the ranges: years 1975 to 2025, ratings 5.0 to 9.4 and runtimes of 85 to
    // 154 minutes. The shifts take different bits of the seed, so the values do not move in step.
    item.year = 1975 + static_cast<int>(seed % 51);
    item.rating = 5.0 + static_cast<int>((seed >> 8) % 45) / 10.0;
    item.tmdbId = 500000 + item.id;
    item.runtime = 85 + static_cast<int>((seed >> 4) % 70);
    item.hue = static_cast<int>(seed % 360);
    item.certification = QLatin1String(kCertifications[(seed >> 3) % count(kCertifications)]);
    // Dates step back 5 days per movie and start over every 24 movies; the index as minutes keeps
    // movies of the same day apart. Index 30 is 30 days back at 08:30.
    item.firstSeenAt = dateTimeText(static_cast<int>((index * 5) % 120), index);
    // Indexes 7, 17, 27 and so on within the base list; extra movies are left out. takeDetailFetch
    // acts on this flag.
    item.enrichedLater = index < kMovies && index % 10 == 7;
    item.overview = QStringLiteral(
                        "Em %1, uma busca inesperada muda a vida de quem vive a "
                        "sombra de %2.")
                        .arg(item.year)
                        .arg(title);
    // One movie is left with no credits at all, so an empty list is a case readers of credits must
    // handle.
    if (item.id != kNoPeopleMovieId) {
        item.credits.append({static_cast<int>(seed % m_people.size()), QStringLiteral("director"),
                             QString(), QString()});
        // Adding c to the seed before mixing gives a separate pick for each of the five roles,
        // still the same on every start.
        for (int c = 0; c < 5; ++c) {
            item.credits.append({static_cast<int>(mix(seed + c) % m_people.size()),
                                 QStringLiteral("cast"), QString(),
                                 QLatin1String(kCharacters[(seed + c) % count(kCharacters)])});
        }
        // Every third movie names its writer (a role the title page does not list), and
        // now and then a cast member has no TMDB id.
        if (index % 3 == 1) {
            item.credits.append({static_cast<int>(mix(seed + 11) % m_people.size()),
                                 QStringLiteral("writer"), QStringLiteral("Roteiro"), QString()});
        }
        // Position 0 is the director, so this is the third cast member. It has to stay inside the
        // block, as the list is empty for the movie without people.
        item.credits[3].withoutTmdbId = index % 9 == 4;
    }
    // Indexed before the append, when the size is still the position the item will get.
    m_itemIndex.insert(item.id, m_items.size());
    m_items.append(item);
    // From here on work goes through the stored copy, because newSource adds ids to the item it is
    // given. The reference stays good, as newSource appends to m_sources and not to m_items.
    DemoItem& stored = m_items.last();
    DemoSource& main = newSource(stored);
    main.rawTitle = QStringLiteral("%1 (%2)").arg(title).arg(item.year);
    main.groupTitle = QStringLiteral("Filmes | ") + item.category;
    main.mediaPath = QStringLiteral("/media/movie.mp4");
    main.runtime = item.runtime;
    main.rating = item.rating;
    // Every fourth movie has a second copy in another list entry, played over HLS.
    if (index % 4 == 0) {
        // This call may move m_sources, so main must not be used after it.
        DemoSource& alt = newSource(stored);
        alt.rawTitle = QStringLiteral("%1 [HD]").arg(title);
        alt.groupTitle = QStringLiteral("Filmes HD");
        alt.mediaPath = QStringLiteral("/media/hls/index.m3u8");
        alt.runtime = item.runtime;
        alt.rating = item.rating;
        // Of the movies with a second copy, indexes 0, 8 and 16 get an inactive one, while 4 and
        // 12 get an active one.
        alt.active = index % 8 != 0;
    }
}

void DemoCatalog::addSeries(int index) {
    DemoItem item;
    // Needs at least one item in the list already, which the movies provide.
    item.id = m_items.last().id + 1;
    // Other constants than for movies, so the two kinds do not follow the same seed formula.
    const quint32 seed = mix(static_cast<quint32>(item.id) * 40503U + 17);
    item.type = QStringLiteral("series");
    item.title = QLatin1String(kSeriesTitles[index % count(kSeriesTitles)]);
    item.originalTitle = item.title;
    item.category = QLatin1String(kSeriesCategories[index % count(kSeriesCategories)]);
    // Drops the first 7 characters, "Series " with its space, so "Series Drama" gives "Drama,
    // Misterio". A category without that prefix would be cut wrongly.
    item.genres = item.category.mid(7) + QStringLiteral(", Misterio");
    item.year = 2005 + static_cast<int>(seed % 21);
    item.rating = 6.0 + static_cast<int>((seed >> 8) % 35) / 10.0;
    item.tmdbId = 700000 + item.id;
    item.runtime = 40 + static_cast<int>(seed % 20);
    item.hue = static_cast<int>(seed % 360);
    item.certification = QLatin1String(kCertifications[(seed >> 3) % count(kCertifications)]);
    item.firstSeenAt = dateTimeText((index * 9) % 60, index);
    item.enrichedLater = index == 4;
    item.overview = QStringLiteral(
                        "%1 acompanha um grupo de vizinhos que guarda um segredo "
                        "antigo.")
                        .arg(item.title);
    // The first of the six is the creator, who plays no character; the other five are cast.
    for (int c = 0; c < 6; ++c) {
        item.credits.append(
            {static_cast<int>(mix(seed + 31 * c) % m_people.size()),
             c == 0 ? QStringLiteral("creator") : QStringLiteral("cast"), QString(),
             c == 0 ? QString() : QLatin1String(kCharacters[(seed + c) % count(kCharacters)])});
    }
    m_itemIndex.insert(item.id, m_items.size());
    m_items.append(item);
    DemoItem& stored = m_items.last();
    // Gives one to three seasons of four to eight episodes. Index 4 gets 1 + 1 = 2 seasons, the
    // first with 4 + 5 % 5 = 4 episodes and the second with 4 + 6 % 5 = 5.
    const int seasons = 1 + index % 3;
    for (int sn = 1; sn <= seasons; ++sn) {
        DemoSeason season;
        season.number = sn;
        season.airDate = QDate(stored.year + sn - 1, 3, 1).toString(Qt::ISODate);
        season.overview = QStringLiteral("Temporada %1 de %2.").arg(sn).arg(stored.title);
        const int episodes = 4 + (index + sn) % 5;
        for (int ep = 1; ep <= episodes; ++ep) {
            // Episodes are sources of the series item, not items of their own; season and episode
            // being set is what marks them as such for sourceJson and episodeAfter.
            DemoSource& src = newSource(stored);
            src.season = sn;
            src.episode = ep;
            src.rawTitle = QStringLiteral("%1 S%2E%3")
                               .arg(stored.title)
                               .arg(sn, 2, 10, QLatin1Char('0'))
                               .arg(ep, 2, 10, QLatin1Char('0'));
            src.groupTitle = QStringLiteral("Series | ") + stored.title;
            // Ten numbers are set aside per season, so season 2 episode 3 is "Capitulo 13". With
            // at most eight episodes a season, the numbers do not collide.
            src.episodeTitle = QStringLiteral("Capitulo %1").arg((sn - 1) * 10 + ep);
            src.overview = QStringLiteral("Episodio %1 da temporada %2.").arg(ep).arg(sn);
            // Weekly from the first of March: episode 3 airs on the 15th.
            src.airDate =
                QDate(stored.year + sn - 1, 3, 1).addDays(7 * (ep - 1)).toString(Qt::ISODate);
            src.runtime = stored.runtime;
            src.tmdbEpisodeId = 9000000 + src.id;
            // Steps through 6.5 to 9.4 by source id: id 100 gives 700 % 30 = 10, so 7.5.
            src.rating = 6.5 + ((src.id * 7) % 30) / 10.0;
            // Odd episodes play over HLS and even ones as a plain file, so one season exercises
            // both.
            src.mediaPath = ep % 2 == 0 ? QStringLiteral("/media/movie.mp4")
                                        : QStringLiteral("/media/hls/index.m3u8");
            // The season lists only these first sources; copies added later by addSecondList or
            // addChooserShowcase are found through the item's sourceIds alone.
            season.episodeIds.append(src.id);
        }
        stored.seasons.append(season);
    }
}

void DemoCatalog::addLive(int index) {
    DemoItem item;
    item.id = m_items.last().id + 1;
    const quint32 seed = mix(static_cast<quint32>(item.id) * 97U + 5);
    item.type = QStringLiteral("live");
    item.category = QLatin1String(kLiveCategories[index % count(kLiveCategories)]);
    // Names repeat after 10 and categories after 6. Index 10 takes name 0 and category 4 and gets
    // a number, "Aurora Documentarios 2".
    item.title = QStringLiteral("%1 %2").arg(QLatin1String(kLiveNames[index % count(kLiveNames)]),
                                             item.category);
    if (index >= count(kLiveNames)) {
        item.title += QStringLiteral(" %1").arg(index / count(kLiveNames) + 1);
    }
    item.originalTitle = item.title;
    item.hue = static_cast<int>(seed % 360);
    item.firstSeenAt = dateTimeText((index * 3) % 90, index);
    item.overview = QStringLiteral("Programacao continua do canal %1.").arg(item.title);
    m_itemIndex.insert(item.id, m_items.size());
    m_items.append(item);
    DemoSource& src = newSource(m_items.last());
    src.rawTitle = item.title + QStringLiteral(" FHD");
    src.groupTitle = QStringLiteral("Canais | ") + item.category;
    // The .ts ending is also how sourceJson tells a live channel, so another kind of address here
    // would lose the logo.
    src.mediaPath = QStringLiteral("/media/live.ts");
}

void DemoCatalog::addSecondList(DemoItem& series) {
    // seedProfile finds this list by its "SÉRIES" prefix, accent and capitals included; the first
    // list starts with "Series" and does not match.
    const QString list = QStringLiteral("SÉRIES | %1 (Legendado)").arg(series.title);
    // A copy of the ids, because newSource adds to series.sourceIds while the loop runs.
    const QList<qint64> firstList = series.sourceIds;
    for (qint64 id : firstList) {
        // Copied by value, since the newSource call below may move the list the pointer leads
        // into.
        const DemoSource copy = *source(id);
        if (copy.season != 1 || copy.episode.value_or(0) > kSecondListEpisodes) {
            continue;
        }
        DemoSource& src = newSource(series);
        // The assignment overwrites the whole source, its new id included, so the id is saved
        // before and put back after. Without that, m_sourceIndex would lead to a source carrying
        // the id of another.
        const qint64 newId = src.id;
        src = copy;
        src.id = newId;
        src.rawTitle = copy.rawTitle + QStringLiteral(" LEG");
        src.groupTitle = list;
        src.tmdbEpisodeId = 9000000 + newId;
    }
    // The two extras have no season or episode, so episodesInOrder puts them first, episodeAfter
    // skips them and sourceJson gives them no thumbnail. itemWatched still counts them.
    const char* const extras[] = {"Bastidores", "Entrevistas"};
    for (const char* extra : extras) {
        DemoSource& src = newSource(series);
        src.rawTitle = QStringLiteral("%1 - %2").arg(series.title, QLatin1String(extra));
        src.groupTitle = QStringLiteral("Series | ") + series.title;
        src.overview = QStringLiteral("%1 de %2.").arg(QLatin1String(extra), series.title);
        src.runtime = 12;
        src.mediaPath = QStringLiteral("/media/movie.mp4");
    }
}

void DemoCatalog::addChooserShowcase() {
    // An id not in m_itemIndex would give position 0 and change the first movie without notice, so
    // the fixed ids used in this method must belong to the base catalogue.
    DemoItem& movie = m_items[m_itemIndex.value(kManySourcesMovieId)];
    const char* const movieLists[] = {"Filmes HD",          "Filmes | 4K",       "Filmes | Dublado",
                                      "Filmes | Legendado", "Filmes FHD",        "Filmes | Cinema",
                                      "Filmes | Classicos", "Filmes | Estreias", "Filmes | Acervo",
                                      "Filmes | Maratona",  "Filmes | Premiados"};
    // Taken as a copy before the loop for the same reason as in addSecondList; the eleven new
    // sources start from it and change list, title and media path.
    const DemoSource movieMain = *source(movie.sourceIds.value(0));
    for (const char* list : movieLists) {
        DemoSource& src = newSource(movie);
        const qint64 id = src.id;
        src = movieMain;
        src.id = id;
        src.groupTitle = QLatin1String(list);
        src.rawTitle = QStringLiteral("%1 [%2]").arg(movie.title, QLatin1String(list));
        src.mediaPath = id % 2 == 0 ? QStringLiteral("/media/movie.mp4")
                                    : QStringLiteral("/media/hls/index.m3u8");
    }

    // Eight more lists holding a few of the first season's episodes: 2, 3, 2, then ones.
    DemoItem& series = m_items[m_itemIndex.value(kManyListsSeriesId)];
    // Holds only the ids from before the loop, so a new list is copied from the first one and not
    // from lists added a moment ago.
    const QList<qint64> firstList = series.sourceIds;
    // One entry per added list, so kManyListsSeriesLists - 1 must not exceed these eight.
    const int copies[] = {2, 3, 2, 1, 1, 1, 1, 1};
    for (int list = 0; list < kManyListsSeriesLists - 1; ++list) {
        // The first list counts as A, so the letters run from B to I, and the raw titles below
        // match them with L2 to L9.
        const QString group = QStringLiteral("Series | Lista %1").arg(QChar(u'B' + list));
        for (qint64 baseId : firstList) {
            const DemoSource base = *source(baseId);
            // Keeps the first episodes of season 1: with copies[1] = 3, list C gets episodes 1 to
            // 3.
            if (base.season != 1 || base.episode.value_or(0) > copies[list]) {
                continue;
            }
            DemoSource& src = newSource(series);
            const qint64 id = src.id;
            src = base;
            src.id = id;
            src.groupTitle = group;
            src.rawTitle = base.rawTitle + QStringLiteral(" L%1").arg(list + 2);
            src.tmdbEpisodeId = 9000000 + id;
        }
    }
    if (!series.seasons.isEmpty()) {
        series.seasons.last().unnamed = true;
    }

    // Only the season entries go; the episode sources stay and keep their season and episode
    // numbers.
    m_items[m_itemIndex.value(kSeasonsPendingSeriesId)].seasons.clear();

    // Two more sources beside the one from addLive make three. They share its media path and
    // differ in raw title only.
    DemoItem& channel = m_items[m_itemIndex.value(kThreeQualitiesChannelId)];
    const DemoSource channelMain = *source(channel.sourceIds.value(0));
    const char* const qualities[] = {" HD (backup)", " SD"};
    for (const char* quality : qualities) {
        DemoSource& src = newSource(channel);
        const qint64 id = src.id;
        src = channelMain;
        src.id = id;
        src.rawTitle = channel.title + QLatin1String(quality);
    }
}

// What every new profile has already watched: the second list's copy of the two-list
// series' first episode, not its first list's. Kept out of the continue-watching row.
void DemoCatalog::seedProfile(DemoProfileState& state) const {
    // Works on the state passed in and leaves the catalogue alone; profile() calls it once, when
    // the state is created.
    const DemoItem* series = item(kTwoListSeriesId);
    if (!series) {
        return;
    }
    for (qint64 id : series->sourceIds) {
        const DemoSource* src = source(id);
        if (src->season == 1 && src->episode == 1 && src->groupTitle.startsWith(u"SÉRIES")) {
            DemoProgress& p = state.progress[src->id];
            // Any id other than 0 makes saveProgress and setSourceWatched keep this entry's id
            // instead of giving it a new one.
            p.id = 1000000 + src->id;
            p.itemId = src->itemId;
            p.sourceId = src->id;
            // Runtimes are in minutes, while progress is kept in seconds.
            p.duration = src->runtime * 60;
            p.position = p.duration;
            p.percent = 100.0;
            p.lastPlayedAt = playedTimeText(2);
            p.completedAt = p.lastPlayedAt;
            p.completedBy = QStringLiteral("manual");
            state.hiddenFromContinue.insert(src->itemId);
        }
    }
    // 40 % into the third copy of the many-sources movie, kept out of the row as well.
    if (const DemoItem* movie = item(kManySourcesMovieId)) {
        if (const DemoSource* src = source(movie->sourceIds.value(2))) {
            DemoProgress& p = state.progress[src->id];
            p.id = 1000000 + src->id;
            p.itemId = src->itemId;
            p.sourceId = src->id;
            p.duration = src->runtime * 60;
            // Multiplied before dividing to stay exact in whole numbers: 100 minutes are 6000 s,
            // and 6000 * 2 / 5 = 2400 s.
            p.position = p.duration * 2 / 5;
            p.percent = 40.0;
            p.lastPlayedAt = playedTimeText(3);
            state.hiddenFromContinue.insert(src->itemId);
        }
    }
}

// True for an item's first kEnrichmentFetches fetches and false afterwards. The call itself
// counts, so make it once per fetch; the count belongs to the catalogue and is shared by all
// profiles.
bool DemoCatalog::takeDetailFetch(const DemoItem& item) {
    if (!item.enrichedLater) {
        return false;
    }
    return ++m_detailFetches[item.id] <= kEnrichmentFetches;
}

void DemoCatalog::addExtraMovies(int count) {
    // Extra titles are generated past the base list, so the base stays the same.
    for (int i = 0; i < count; ++i) {
        // Starts after the extras of earlier calls: 10 and then 5 movies use offsets 0 to 9 and 10
        // to 14, so titles carry on instead of starting over.
        addMovie(kMovies + m_extraMovies + i);
    }
    m_extraMovies += count;
}

const DemoItem* DemoCatalog::item(qint64 id) const {
    auto it = m_itemIndex.constFind(id);
    return it == m_itemIndex.cend() ? nullptr : &m_items[*it];
}

const DemoSource* DemoCatalog::source(qint64 id) const {
    auto it = m_sourceIndex.constFind(id);
    return it == m_sourceIndex.cend() ? nullptr : &m_sources[*it];
}

QStringList DemoCatalog::categories(qint64 accountId, const QString& type) const {
    // The defaults are the type's categories in order of first appearance in the catalogue.
    QStringList defaults;
    for (const DemoItem& item : m_items) {
        if (item.type == type && !defaults.contains(item.category)) {
            defaults.append(item.category);
        }
    }
    const QStringList stored =
        m_categoryOrder.value(QStringLiteral("%1|%2").arg(accountId).arg(type));
    QStringList out;
    // The stored order comes first, without names the catalogue lacks and without repeats, and the
    // rest follow in default order. Defaults Acao, Drama, Comedia with a stored order of Comedia,
    // X, Acao give Comedia, Acao, Drama.
    for (const QString& name : stored) {
        if (defaults.contains(name) && !out.contains(name)) {
            out.append(name);
        }
    }
    for (const QString& name : defaults) {
        if (!out.contains(name)) {
            out.append(name);
        }
    }
    return out;
}

void DemoCatalog::setCategoryOrder(qint64 accountId, const QString& type,
                                   const QStringList& order) {
    // Stored as given, since categories() filters on reading. The key must be built the same way
    // there, or the order is not found.
    m_categoryOrder.insert(QStringLiteral("%1|%2").arg(accountId).arg(type), order);
}

DemoProfileState& DemoCatalog::profile(qint64 accountId, qint64 profileId) {
    // Account 2 with profile 3 becomes 2000003. Profile ids have to stay below 1000000, or two
    // pairs could share a key.
    const qint64 key = accountId * 1000000 + profileId;
    auto it = m_profiles.find(key);
    if (it == m_profiles.end()) {
        // A profile is created and seeded on first use, so asking for an unknown one does not
        // fail.
        it = m_profiles.insert(key, DemoProfileState());
        seedProfile(*it);
    }
    return *it;
}

bool DemoCatalog::posterPending(qint64 itemId) const {
    // Item ids divisible by 11, such as 11 and 22, have no poster until they are in
    // m_postersFound; itemJson sends null meanwhile.
    return itemId % 11 == 0 && !m_postersFound.contains(itemId);
}

bool DemoCatalog::isNovelty(const DemoItem& item) const {
    // Measured from the fixed anchor and not from today, so the same items are new on every start.
    // The text comparison works because both sides come from dateTimeText, and the limit itself
    // still counts.
    const QString limit = dateTimeText(kNoveltyDays, 0);
    return item.firstSeenAt >= limit;
}

QString DemoCatalog::nowText() {
    return timeWithZone(QDateTime::currentDateTime());
}

QString DemoCatalog::timeWithZone(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The sign is written separately, so the parts come from the absolute offset; a negative one
    // would put minus signs inside the numbers. -10800 s gives -03:00 and 19800 s gives +05:30.
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool DemoCatalog::itemWatched(const DemoItem& item, const DemoProfileState& state) const {
    if (item.type == QLatin1String("live") || item.sourceIds.isEmpty()) {
        return false;
    }
    if (item.type == QLatin1String("movie")) {
        // One finished copy is enough for a movie, since its sources are the same film.
        for (qint64 id : item.sourceIds) {
            const auto it = state.progress.constFind(id);
            if (it != state.progress.cend() && it->completedAt) {
                return true;
            }
        }
        return false;
    }
    // A series needs every source completed, which includes the copies in further lists and the
    // extras, not just one copy per episode.
    for (qint64 id : item.sourceIds) {
        const auto it = state.progress.constFind(id);
        if (it == state.progress.cend() || !it->completedAt) {
            return false;
        }
    }
    return true;
}

std::optional<double> DemoCatalog::itemProgress(const DemoItem& item,
                                                const DemoProfileState& state) const {
    const DemoProgress* latest = nullptr;
    for (qint64 id : item.sourceIds) {
        const auto it = state.progress.constFind(id);
        // The sequence number decides and not the time text, which has whole seconds only and
        // could tie.
        if (it != state.progress.cend() && (!latest || it->sequence > latest->sequence)) {
            latest = &*it;
        }
    }
    if (!latest) {
        return std::nullopt;
    }
    // A source marked unwatched keeps its entry, so the result can be 0 rather than empty; empty
    // means no source has an entry.
    return latest->percent;
}

Json DemoCatalog::itemJson(const DemoItem& item, const DemoProfileState& state) const {
    Json j = Json::object();
    j["id"] = item.id;
    j["content_type"] = s(item.type);
    j["title"] = s(item.title);
    // Zero stands for unknown and is sent as null. Both sides are wrapped in Json because the
    // conditional operator needs one common type.
    j["release_year"] = item.year > 0 ? Json(item.year) : Json(nullptr);
    j["tmdb_id"] = item.tmdbId > 0 ? Json(item.tmdbId) : Json(nullptr);
    j["tmdb_rating"] = item.rating > 0 ? Json(item.rating) : Json(nullptr);
    const bool live = item.type == QLatin1String("live");
    if (posterPending(item.id)) {
        j["poster_url"] = nullptr;
    } else {
        j["poster_url"] = s(QStringLiteral("/images/poster/%1.jpg").arg(item.id));
    }
    j["backdrop_url"] =
        live ? Json(nullptr) : Json(s(QStringLiteral("/images/backdrop/%1.jpg").arg(item.id)));
    j["category_name"] = s(item.category);
    j["ambiguity_status"] = "normal";
    j["source_count"] = item.sourceIds.size();
    j["first_seen_at"] = s(item.firstSeenAt);
    const auto percent = itemProgress(item, state);
    j["progress_percent"] = percent ? Json(*percent) : Json(nullptr);
    const bool watched = itemWatched(item, state);
    j["completed_at"] = nullptr;
    // A partly watched series keeps null here, even when some episodes are complete. Otherwise the
    // first completed source in list order gives the time, which need not be the latest.
    if (watched) {
        for (qint64 id : item.sourceIds) {
            const auto it = state.progress.constFind(id);
            if (it != state.progress.cend() && it->completedAt) {
                j["completed_at"] = s(*it->completedAt);
                break;
            }
        }
    }
    j["continue_source_id"] = nullptr;
    j["is_watched"] = watched;
    j["is_favorite"] = state.favorites.contains(item.id);
    return j;
}

Json DemoCatalog::sourceJson(const DemoSource& src, const DemoProfileState& state,
                             const QString& origin) const {
    const auto progress = state.progress.constFind(src.id);
    // Guards each use of progress below, as the end iterator must not be read.
    const bool has = progress != state.progress.cend();
    Json j = Json::object();
    j["id"] = src.id;
    j["item_id"] = src.itemId;
    j["raw_title"] = s(src.rawTitle);
    j["group_title"] = s(src.groupTitle);
    j["category_name"] = s(src.category);
    // A source carries no type of its own, so the media path tells live channels apart, and a
    // season number tells episodes.
    const bool live = src.mediaPath.endsWith(QLatin1String(".ts"));
    j["logo_url"] =
        live ? Json(s(QStringLiteral("/images/logo/%1.png").arg(src.itemId))) : Json(nullptr);
    // The stream address is made absolute with the origin, while the image paths stay relative.
    j["stream_url"] = s(origin + src.mediaPath);
    j["season_number"] = src.season ? Json(*src.season) : Json(nullptr);
    j["episode_number"] = src.episode ? Json(*src.episode) : Json(nullptr);
    j["episode_title"] = src.episodeTitle.isEmpty() ? Json(nullptr) : Json(s(src.episodeTitle));
    const bool episode = src.season.has_value();
    j["thumbnail_url"] =
        episode ? Json(s(QStringLiteral("/images/thumb/%1.jpg").arg(src.id))) : Json(nullptr);
    j["thumbnail_source"] = episode ? Json("tmdb") : Json(nullptr);
    j["overview"] = src.overview.isEmpty() ? Json(nullptr) : Json(s(src.overview));
    j["air_date"] = src.airDate.isEmpty() ? Json(nullptr) : Json(s(src.airDate));
    j["runtime"] = src.runtime > 0 ? Json(src.runtime) : Json(nullptr);
    j["tmdb_episode_id"] = src.tmdbEpisodeId > 0 ? Json(src.tmdbEpisodeId) : Json(nullptr);
    j["tmdb_rating"] = src.rating > 0 ? Json(src.rating) : Json(nullptr);
    j["position_seconds"] = has ? Json(progress->position) : Json(nullptr);
    j["duration_seconds"] = has ? Json(progress->duration) : Json(nullptr);
    j["progress_percent"] = has ? Json(progress->percent) : Json(nullptr);
    j["completed_at"] =
        has && progress->completedAt ? Json(s(*progress->completedAt)) : Json(nullptr);
    j["last_played_at"] =
        has && !progress->lastPlayedAt.isEmpty() ? Json(s(progress->lastPlayedAt)) : Json(nullptr);
    j["is_watched"] = has && progress->completedAt.has_value();
    j["is_active"] = src.active;
    j["first_seen_at"] = s(src.firstSeenAt);
    return j;
}

Json DemoCatalog::progressJson(const DemoProgress& p, qint64 accountId, qint64 profileId) const {
    Json j = Json::object();
    j["id"] = p.id;
    // Both ids come from the caller, which must pass the pair whose state holds this entry.
    j["account_id"] = accountId;
    j["profile_id"] = profileId;
    j["item_id"] = p.itemId;
    j["source_id"] = p.sourceId;
    j["position_seconds"] = p.position;
    j["duration_seconds"] = p.duration;
    j["progress_percent"] = p.percent;
    j["completed_at"] = p.completedAt ? Json(s(*p.completedAt)) : Json(nullptr);
    j["completed_by"] = p.completedBy.isEmpty() ? Json(nullptr) : Json(s(p.completedBy));
    j["last_played_at"] = p.lastPlayedAt.isEmpty() ? Json(nullptr) : Json(s(p.lastPlayedAt));
    return j;
}

DemoProgress& DemoCatalog::saveProgress(DemoProfileState& state, const DemoSource& source,
                                        qint64 position, qint64 duration) {
    // operator[] creates the entry on the first play, and an id of 0 shows that it is new.
    DemoProgress& p = state.progress[source.id];
    if (p.id == 0) {
        p.id = m_nextProgressId++;
    }
    p.itemId = source.itemId;
    p.sourceId = source.id;
    p.position = std::max<qint64>(0, position);
    p.duration = std::max<qint64>(0, duration);
    // A duration of 0 gives 0 % instead of a division by zero, so such a source does not complete
    // by playing. A position past the end counts as 100 %, though the position itself is stored
    // unclamped.
    p.percent = p.duration > 0 ? qBound(0.0, 100.0 * p.position / p.duration, 100.0) : 0.0;
    // Rounded to two decimals before the test below: 1000 of 3000 s is 33.33, and 89.996 becomes
    // 90 and counts as complete.
    p.percent = std::round(p.percent * 100.0) / 100.0;
    p.lastPlayedAt = nowText();
    p.sequence = ++m_sequence;
    if (p.percent >= 90.0) {
        // Playing on past 90 % keeps the first completion time and whoever set it. Falling below
        // 90 %, as when starting again, clears both, even for a manual mark.
        if (!p.completedAt) {
            p.completedAt = p.lastPlayedAt;
            p.completedBy = QStringLiteral("progress");
        }
    } else {
        p.completedAt.reset();
        p.completedBy.clear();
    }
    // A new play brings the item back into the continue-watching row, which seeding or hiding had
    // kept it out of.
    state.hiddenFromContinue.remove(source.itemId);
    return p;
}

DemoProgress& DemoCatalog::setSourceWatched(DemoProfileState& state, const DemoSource& source,
                                            bool watched) {
    DemoProgress& p = state.progress[source.id];
    if (p.id == 0) {
        p.id = m_nextProgressId++;
        // With no play to take a length from, the runtime is used; an existing entry keeps the
        // duration it was saved with.
        p.duration = source.runtime * 60;
    }
    p.itemId = source.itemId;
    p.sourceId = source.id;
    // Makes this the latest entry for itemProgress. lastPlayedAt is left alone, as marking is not
    // playing.
    p.sequence = ++m_sequence;
    if (watched) {
        p.completedAt = nowText();
        p.completedBy = QStringLiteral("manual");
        p.percent = 100.0;
        p.position = p.duration;
    } else {
        p.completedAt.reset();
        p.completedBy.clear();
        p.percent = 0.0;
        p.position = 0;
    }
    return p;
}

QList<const DemoSource*> DemoCatalog::episodesInOrder(const DemoItem& item) const {
    QList<const DemoSource*> out;
    for (qint64 id : item.sourceIds) {
        if (const DemoSource* src = source(id)) {
            out.append(src);
        }
    }
    // The sort has to be stable: copies of one episode stay in the order they were added, so the
    // first list's copy leads, and episodeAfter falls back to it.
    std::stable_sort(out.begin(), out.end(), [](const DemoSource* a, const DemoSource* b) {
        return std::pair(a->season.value_or(0), a->episode.value_or(0)) <
               std::pair(b->season.value_or(0), b->episode.value_or(0));
    });
    return out;
}

const DemoSource* DemoCatalog::episodeAfter(const DemoItem& item, qint64 season, qint64 episode,
                                            const QString& group) const {
    const DemoSource* next = nullptr;
    for (const DemoSource* src : episodesInOrder(item)) {
        // Pairs compare the season first, so season 2 episode 1 follows the last episode of season
        // 1. Sources lacking either number are passed over.
        if (!src->season || !src->episode ||
            std::pair<qint64, qint64>(*src->season, *src->episode) <=
                std::pair<qint64, qint64>(season, episode)) {
            continue;
        }
        // The first source past the given episode fixes which episode is next. The loop then goes
        // on only through copies of that episode, looking for one in the wanted list, and stops at
        // the following episode.
        if (!next) {
            next = src;
        } else if (src->season != next->season || src->episode != next->episode) {
            break;
        }
        if (!group.isEmpty() && src->groupTitle == group) {
            return src;
        }
    }
    // Without a copy in the wanted list, or with no list given, this is the episode's first copy;
    // after the last episode it is null.
    return next;
}

}  // namespace devgw
