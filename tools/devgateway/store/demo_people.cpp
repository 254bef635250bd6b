/*
 * Builds the JSON answer for one person of the demo catalogue: the record, three pictures, the
 * catalogue credits and a filmography that runs past the catalogue. indexOf turns a TMDB person id
 * into the index that detailJson takes, and detailJson assembles its answer from the helpers above
 * it. Nearly all values come from that index by remainders, so a person keeps the same data
 * between calls while neighbouring persons show different gaps such as nulls and blanks. Nothing
 * is stored here; the profile state only passes through to the catalogue's item JSON.
 */
#include "store/demo_people.h"

#include <QStringList>

namespace devgw {

namespace {

const char* const kPlaces[] = {"Porto Alegre, Brasil",    "Lisboa, Portugal",   "Recife, Brasil",
                               "Buenos Aires, Argentina", "Curitiba, Brasil",   "Coimbra, Portugal",
                               "Belem, Brasil",           "Montevideu, Uruguai"};
// The lengths of these lists feed the remainders in filmTitle, so adding or removing an entry
// renames films throughout.
const char* const kFilmHeads[] = {"Noite",  "Vento",   "Porto",      "Estrada",  "Cinzas",
                                  "Janela", "Deserto", "Correnteza", "Labirinto"};
const char* const kFilmTails[] = {"Alta",     "do Sul",   "Vermelha", "sem Volta",
                                  "de Papel", "Submersa", "em Chamas"};
const char* const kNicknames[] = {"Lelo", "Bia", "Cacau", "Dudu", "Nenem", "Tata"};

// Takes the array by reference, so a plain pointer does not compile. The int result keeps the
// index arithmetic in int instead of mixing signed and unsigned.
template <typename T, std::size_t N>
constexpr int count(const T (&)[N]) {
    return static_cast<int>(N);
}

// toStdString yields UTF-8, the encoding nlohmann::json expects in its strings.
std::string s(const QString& text) {
    return text.toStdString();
}

// Only a truly empty text becomes null; one made of spaces is sent as it is.
Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(s(text));
}

// The department TMDB knows the person for, from the roles the person has.
QString departmentOf(const DemoCatalog& catalog, int person) {
    int directing = 0, writing = 0, acting = 0;
    for (const DemoItem& item : catalog.items()) {
        for (const DemoCredit& credit : item.credits) {
            if (credit.person != person) {
                continue;
            }
            if (credit.role == QLatin1String("director") ||
                credit.role == QLatin1String("creator")) {
                ++directing;
            } else if (credit.role == QLatin1String("writer")) {
                ++writing;
            } else {
                ++acting;
            }
        }
    }
    // Acting wins its ties and is also the answer for a person without credits: 2 directing and 2
    // acting give Acting. Directing wins a tie with writing, so 2, 2 and 1 acting give Directing.
    if (directing > acting && directing >= writing) {
        return QStringLiteral("Directing");
    }
    if (writing > acting) {
        return QStringLiteral("Writing");
    }
    return QStringLiteral("Acting");
}

Json personJson(const DemoCatalog& catalog, int person, const QString& name) {
    const qint64 tmdbId = DemoCatalog::kPersonTmdbIdBase + person;
    Json p = Json::object();
    p["id"] = 5000 + person;
    p["tmdb_person_id"] = tmdbId;
    p["name"] = s(name);
    Json aka = Json::array();
    // Splits at the first space, so "Ana Maria Silva" gives "Ana" and "Maria Silva"; a single word
    // leaves last empty.
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    const QString last = name.section(QLatin1Char(' '), 1);
    // Remainder 0 gives five entries, 1 gives one and 2 an empty array, never null. In case 0 the
    // index is a multiple of 3, so the two nicknames always differ: person 3 gets "Dudu" and
    // "Nenem".
    switch (person % 3) {
        case 0:
            // Four names and a blank one: the page shows the first three.
            aka.push_back(s(first.left(1) + QStringLiteral(". ") + last));
            aka.push_back("   ");
            aka.push_back(
                s(QLatin1String(kNicknames[person % count(kNicknames)]) + QLatin1Char(' ') + last));
            aka.push_back(s(last.toUpper()));
            aka.push_back(s(first + QStringLiteral(" \"") +
                            QLatin1String(kNicknames[(person + 1) % count(kNicknames)]) +
                            QStringLiteral("\" ") + last));
            break;
        case 1:
            aka.push_back(s(first.left(1) + QStringLiteral(". ") + last));
            break;
        default:
            break;
    }
    p["also_known_as"] = aka;
    // A biography comes in three forms: blank for person 10, null for 11, text for 12. The first
    // two tests cannot both hold, since a queued index is a multiple of 5.
    if (DemoPeople::queued(person)) {
        p["biography"] = "  ";
    } else if (person % 5 == 1) {
        p["biography"] = nullptr;
    } else {
        QString bio = QStringLiteral(
                          "%1 nasceu em %2 e comecou a carreira no teatro universitario. "
                          "Ganhou destaque com papeis intensos em producoes independentes e "
                          "hoje divide o tempo entre o cinema e as series.")
                          .arg(name, QLatin1String(kPlaces[person % count(kPlaces)]));
        if (person % 50 == 7) {
            // Markup from outside is shown as it is written.
            bio += QStringLiteral(" Conhecida como <b>a voz</b> de <i>O Farol de Vidro</i>.");
        }
        p["biography"] = s(bio);
    }
    // Days stop at 28 so that the date exists in every month. Person 13 gets 1963-02-14; the zero
    // padding keeps month and day at two digits.
    p["birthday"] = person % 6 == 5 ? Json(nullptr)
                                    : Json(s(QStringLiteral("%1-%2-%3")
                                                 .arg(1950 + person % 50)
                                                 .arg(1 + person % 12, 2, 10, QLatin1Char('0'))
                                                 .arg(1 + person % 28, 2, 10, QLatin1Char('0'))));
    p["deathday"] = nullptr;
    p["gender"] = person % 2 == 0 ? 2 : 1;
    p["homepage"] = nullptr;
    // detailJson repeats this formula under external_ids; change both together so that the two ids
    // agree.
    p["imdb_id"] = s(QStringLiteral("nm%1").arg(9000000 + person));
    p["known_for_department"] = s(departmentOf(catalog, person));
    p["place_of_birth"] =
        person % 7 == 3 ? Json(nullptr) : Json(kPlaces[(person * 3) % count(kPlaces)]);
    // Ranges from 1.5 to below 41.5, with up to three decimals: person 3 gets 1.5 + 11.1 + 0.045 =
    // 12.645.
    p["popularity"] = 1.5 + (person * 37 % 400) / 10.0 + (person % 4) * 0.015;
    p["profile_path"] = s(QStringLiteral("/p%1.jpg").arg(tmdbId));
    // A relative path, as the picture service stores it; some people have none, and the
    // page falls back to their primary picture.
    p["profile_url"] = person % 4 == 3
                           ? Json(nullptr)
                           : Json(s(QStringLiteral("/images/person/%1.jpg").arg(person)));
    p["adult"] = false;
    p["last_checked_at"] = "2026-11-30 08:00:00";
    p["expires_at"] = "2026-12-30 08:00:00";
    return p;
}

Json imagesJson(int person, const QString& origin) {
    Json images = Json::array();
    for (int n = 1; n <= 3; ++n) {
        const QString path = QStringLiteral("/person_media/photo/%1-%2.jpg").arg(person).arg(n);
        Json image = Json::object();
        // n stays below 10, so ids of different persons cannot meet: person 12 has 121 to 123.
        image["id"] = person * 10 + n;
        image["remote_url"] = s(origin + path);
        // The first picture is only on the remote server.
        image["public_url"] = n == 1 ? Json(nullptr) : Json(s(path));
        // The primary picture is neither the first in the list nor the best rated, which is the
        // third with 5.5, so a reader has to go by this flag.
        image["is_primary"] = n == 2;
        image["width"] = 400;
        image["height"] = 600;
        image["aspect_ratio"] = 0.667;
        image["vote_average"] = 5.2 + n / 10.0;
        image["vote_count"] = 3 * n;
        image["file_path"] = s(QStringLiteral("/f%1-%2.jpg").arg(person).arg(n));
        image["selection_source"] = "tmdb";
        image["status"] = "ready";
        images.push_back(image);
    }
    return images;
}

// Poster, year and rating arrive as Json so that null can pass through unchanged. A year that is
// not null must be a number, because get<int> throws on other types.
Json tmdbCreditJson(qint64 tmdbId, const QString& mediaType, const QString& title,
                    const Json& posterUrl, const Json& year, const Json& rating,
                    const DemoCredit& credit) {
    Json t = Json::object();
    t["tmdb_id"] = tmdbId;
    t["media_type"] = s(mediaType);
    t["title"] = s(title);
    t["original_title"] = s(title);
    t["overview"] = nullptr;
    t["date"] =
        year.is_null() ? Json(nullptr) : Json(s(QStringLiteral("%1-06-01").arg(year.get<int>())));
    t["release_year"] = year;
    t["poster_url"] = posterUrl;
    t["backdrop_url"] = nullptr;
    t["rating"] = rating;
    // A rating of 0.0 is not null and so still reports 120 votes; only a missing rating reports
    // none.
    t["vote_count"] = rating.is_null() ? 0 : 120;
    t["popularity"] = 3.25;
    t["episode_count"] = mediaType == QLatin1String("tv") ? Json(8) : Json(nullptr);
    t["role"] = s(credit.role);
    t["job"] = textOrNull(credit.job);
    t["character"] = textOrNull(credit.character);
    return t;
}

}  // namespace

std::optional<int> DemoPeople::indexOf(const DemoCatalog& catalog, qint64 tmdbPersonId) {
    const qint64 index = tmdbPersonId - DemoCatalog::kPersonTmdbIdBase;
    // The range is checked in 64 bits before the cast narrows the value. With 5 people, 100004
    // gives 4 and 100005 gives nothing.
    if (index < 0 || index >= catalog.people().size()) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

// True for 0, 10, 20 and so on. It blanks the biography, empties tmdb_credits and sets the queued
// flag, while pictures and catalogue credits are still sent.
bool DemoPeople::queued(int person) {
    return person % 10 == 0;
}

QString DemoPeople::filmTitle(int person, int k) {
    // Each step of k moves the head by 3 of 9 and the tail by 1 of 7, so a person's titles repeat
    // only after 21, beyond the 12 at most that detailJson asks for. Person 1 starts with "Janela
    // do Sul", then "Labirinto Vermelha". The index must not be negative.
    const int combo = person * 5 + k * 3;
    return QStringLiteral("%1 %2").arg(QLatin1String(kFilmHeads[combo % count(kFilmHeads)]),
                                       QLatin1String(kFilmTails[(combo / 3) % count(kFilmTails)]));
}

Json DemoPeople::detailJson(const DemoCatalog& catalog, const DemoProfileState& state, int person,
                            const QString& origin) {
    // value gives an empty name for an index out of range instead of asserting.
    const QString name = catalog.people().value(person);
    Json dados = Json::object();
    dados["person"] = personJson(catalog, person, name);
    dados["images"] = imagesJson(person, origin);

    Json credits = Json::array();
    Json tmdb = Json::array();
    DemoCredit main;  // the person's first role, for the filmography beyond the catalogue
    main.role = QStringLiteral("cast");
    bool seen = false;
    int order = 0;
    for (const DemoItem& item : catalog.items()) {
        for (const DemoCredit& credit : item.credits) {
            if (credit.person != person) {
                continue;
            }
            if (!seen) {
                main = credit;
                seen = true;
            }
            // One entry per credit, not per title: a person who directs and acts in the same film
            // appears twice, and sort_order runs on across titles.
            Json c = Json::object();
            c["item"] = catalog.itemJson(item, state);
            c["role"] = s(credit.role);
            c["job"] = textOrNull(credit.job);
            c["character_name"] = textOrNull(credit.character);
            c["sort_order"] = order++;
            credits.push_back(c);
            // Titles without a TMDB id stay in credits but are left out of the TMDB list.
            if (item.tmdbId > 0) {
                tmdb.push_back(tmdbCreditJson(
                    item.tmdbId,
                    item.type == QLatin1String("series") ? QStringLiteral("tv")
                                                         : QStringLiteral("movie"),
                    item.originalTitle,
                    Json(s(QStringLiteral("/images/poster/%1.jpg").arg(item.id))),
                    item.year > 0 ? Json(item.year) : Json(nullptr), Json(item.rating), credit));
            }
        }
    }
    dados["credits"] = std::move(credits);

    // The filmography reaches beyond the catalogue: films and series, some without a
    // year, a poster or a rating, and ratings of 0.
    const int extra = 4 + person % 9;
    for (int k = 0; k < extra; ++k) {
        const QString type = k % 3 == 0 ? QStringLiteral("tv") : QStringLiteral("movie");
        const Json year = k % 5 == 4 ? Json(nullptr) : Json(1980 + (person + 7 * k) % 45);
        const Json rating = k % 4 == 3   ? Json(0.0)
                            : k % 7 == 6 ? Json(nullptr)
                                         : Json(4.0 + ((person + k * 13) % 55) / 10.0);
        const Json poster =
            k % 6 == 5 ? Json(nullptr)
                       : Json(s(QStringLiteral("/person_media/film/%1-%2.jpg").arg(person).arg(k)));
        DemoCredit credit = main;
        // Job and role carry over from the first credit; only a cast role gets a new character for
        // each film.
        if (credit.role == QLatin1String("cast")) {
            credit.character = QStringLiteral("Personagem %1").arg(k + 1);
        }
        // k stays below 100, so the ids of two persons do not overlap: person 2 with k = 3 gives
        // 880203.
        tmdb.push_back(tmdbCreditJson(880000 + person * 100 + k, type, filmTitle(person, k), poster,
                                      year, rating, credit));
    }
    dados["tmdb_credits"] = queued(person) ? Json::array() : std::move(tmdb);
    // The ids deliberately differ in shape: a string, a null, an empty string and a number.
    Json external = Json::object();
    external["imdb_id"] = s(QStringLiteral("nm%1").arg(9000000 + person));
    external["instagram_id"] = nullptr;
    external["tiktok_id"] = "";
    external["wikidata_id"] = 4200 + person;
    dados["external_ids"] = external;
    dados["queued"] = queued(person);
    return dados;
}

}  // namespace devgw
