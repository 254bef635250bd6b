// What the person page shows, as rules: the name and picture chains, the department
// label, the birth year, the biography placeholders, the fact pills, the alternative
// names, and the credit cards' role, meta and rating lines.

#include <QTest>

#include "model/person_detail_model.h"
#include "view/person/person_detail_rules.h"

using namespace corvane;
using namespace corvane::person_detail;

namespace {

// An optional without a value, so that calls can tell a missing text from an empty one.
const std::optional<QString> kNone;

// The result always holds a value, even for an empty text; a missing one is written kNone.
std::optional<QString> some(const char* text) {
    return QString::fromUtf8(text);
}

// Both URLs have the same type, so swapping them still compiles: the public one comes first, the
// remote one second.
PersonImageModel image(std::optional<QString> publicUrl, std::optional<QString> remoteUrl,
                       bool primary) {
    PersonImageModel i;
    i.publicUrl = std::move(publicUrl);
    i.remoteUrl = std::move(remoteUrl);
    i.isPrimary = primary;
    return i;
}

// Each pill becomes icon:value:label with "|" between pills, so one comparison checks content and
// order together. No pills give an empty text, and a pill with an empty value shows two colons in
// a row.
QString pillsText(const QList<MetaPill>& pills) {
    QStringList out;
    for (const MetaPill& p : pills) {
        out.append(QStringLiteral("%1:%2:%3").arg(p.icon, p.value, p.label));
    }
    return out.join(QLatin1Char('|'));
}

}  // namespace

// These tests need no gateway: they build models by hand, leave out what a case does not need, and
// compare the plain values the rule functions return.
class TestPersonDetailRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The answer's person name wins even when empty; the caller's only without a person.
    void nameChain() {
        PersonDetailModel record;
        QCOMPARE(chosenName(record, QStringLiteral("Lia")), QStringLiteral("Lia"));
        // A default person has an empty name, and that is what chosenName must return now,
        // although the caller still offers "Lia".
        record.person = PersonModel{};
        QCOMPARE(chosenName(record, QStringLiteral("Lia")), QString());
        record.person->name = QStringLiteral("Lia Prado");
        QCOMPARE(chosenName(record, QStringLiteral("Lia")), QStringLiteral("Lia Prado"));
    }

    void pictureChain_data() {
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<QString>("personPicture");  // "" for none
        QTest::addColumn<int>("images");             // which image list, below
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("expected");  // "" for none: the person icon shows

        // List 1 has a primary image too, so the row shows that the person's own picture comes
        // before the images.
        QTest::newRow("the record's picture") << true << "rec" << 1 << "caller"
                                              << "rec";
        // List 1 has the primaries pub2 and pub3 behind a plain pub1. The expected pub2 shows that
        // a primary beats the first image and that the earlier of two primaries is taken.
        QTest::newRow("primary public") << true << "" << 1 << "caller"
                                        << "pub2";
        QTest::newRow("primary remote when no public") << true << "" << 2 << "caller"
                                                       << "rem2";
        // Nothing in list 3 is marked primary, so the first entry stands in and its public URL is
        // used.
        QTest::newRow("first image without a primary") << true << "" << 3 << "caller"
                                                       << "pub1";
        // The images belong to the record, not to the person, so they are used even when the
        // person is missing.
        QTest::newRow("no person: images still count") << false << "" << 1 << "caller"
                                                       << "pub2";
        QTest::newRow("caller's picture without images") << true << "" << 0 << "caller"
                                                         << "caller";
        QTest::newRow("nothing: the icon") << true << "" << 0 << ""
                                           << "";
        // The choice of image is made first and its URLs are looked at afterwards: list 4 has a
        // usable pub1, but the primary is chosen, has neither URL, and the chain goes on to the
        // caller.
        QTest::newRow("a primary without urls falls to the caller, not to another image")
            << true << "" << 4 << "caller"
            << "caller";
    }

    void pictureChain() {
        QFETCH(bool, withPerson);
        QFETCH(QString, personPicture);
        QFETCH(int, images);
        QFETCH(QString, caller);
        QFETCH(QString, expected);
        PersonDetailModel record;
        if (withPerson) {
            record.person = PersonModel{};
            // An empty text in the column leaves the field without a value; it does not set an
            // empty URL.
            if (!personPicture.isEmpty()) {
                record.person->profileUrl = personPicture;
            }
        }
        switch (images) {
            case 1:
                // The lists are numbered as in the table, and 0 takes the default branch and
                // leaves the record without images.
                record.images = {image(some("pub1"), some("rem1"), false),
                                 image(some("pub2"), some("rem2"), true),
                                 image(some("pub3"), some("rem3"), true)};
                break;
            case 2:
                record.images = {image(some("pub1"), some("rem1"), false),
                                 image(kNone, some("rem2"), true)};
                break;
            case 3:
                record.images = {image(some("pub1"), some("rem1"), false),
                                 image(some("pub2"), some("rem2"), false)};
                break;
            case 4:
                record.images = {image(some("pub1"), kNone, false), image(kNone, kNone, true)};
                break;
            default:
                break;
        }
        // The caller's empty text becomes no value here, and value_or() turns a missing result
        // back into the empty text of the table.
        const auto picture =
            chosenPicture(record, caller.isEmpty() ? kNone : std::optional<QString>(caller));
        QCOMPARE(picture.value_or(QString()), expected);
    }

    // The column is a QVariant because an invalid one can stand for no department, which a QString
    // column could not tell from an empty one.
    void department_data() {
        QTest::addColumn<QVariant>("department");
        QTest::addColumn<QString>("label");
        QTest::newRow("Acting with spaces") << QVariant(" Acting ") << "Atuacao";
        QTest::newRow("Directing") << QVariant("Directing") << "Direcao";
        QTest::newRow("Writing") << QVariant("Writing") << "Roteiro";
        QTest::newRow("Production") << QVariant("Production") << "Producao";
        QTest::newRow("Sound") << QVariant("Sound") << "Som";
        QTest::newRow("Camera") << QVariant("Camera") << "Fotografia";
        QTest::newRow("Editing") << QVariant("Editing") << "Edicao";
        QTest::newRow("Art") << QVariant("Art") << "Arte";
        QTest::newRow("Costume") << QVariant("Costume & Make-Up") << "Figurino e maquiagem";
        QTest::newRow("Visual Effects") << QVariant("Visual Effects") << "Efeitos visuais";
        QTest::newRow("Crew") << QVariant("Crew") << "Equipe tecnica";
        // The lookup is case-sensitive, so "acting" is not the known "Acting" and is shown as it
        // came.
        QTest::newRow("case counts") << QVariant("acting") << "acting";
        // An unknown department is shown trimmed at the ends only; the two spaces inside stay.
        QTest::newRow("unknown, trimmed") << QVariant("  Lighting  Dept ") << "Lighting  Dept";
        QTest::newRow("empty") << QVariant("") << "Pessoa";
        // A text of spaces counts as empty after trimming and gets the same label as no department
        // at all.
        QTest::newRow("blank") << QVariant("   ") << "Pessoa";
        QTest::newRow("none") << QVariant() << "Pessoa";
    }

    void department() {
        QFETCH(QVariant, department);
        QFETCH(QString, label);
        // Only the invalid variant turns into no value; QVariant("") is valid and reaches
        // departmentLabel as an empty string.
        const std::optional<QString> value =
            department.isValid() ? std::optional<QString>(department.toString()) : std::nullopt;
        QCOMPARE(departmentLabel(value), label);
    }

    // The year is shown only if the text starts with four digits: "1985-04-12" gives "1985".
    // Otherwise the whole text comes back unchanged.
    void year_data() {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a date") << "1985-04-12"
                                << "1985";
        QTest::newRow("only a year") << "1985"
                                     << "1985";
        QTest::newRow("not four digits first") << "abc"
                                               << "abc";
        // The fourth character is the hyphen, so this is not a year and the full text is shown.
        QTest::newRow("three digits") << "985-04-12"
                                      << "985-04-12";
        // The text is not trimmed first, so the leading space prevents the match and is itself
        // kept.
        QTest::newRow("a space first") << " 1985-04-12"
                                       << " 1985-04-12";
        QTest::newRow("empty") << ""
                               << "";
    }

    void year() {
        QFETCH(QString, birthday);
        QFETCH(QString, shown);
        QCOMPARE(birthYear(birthday), shown);
    }

    // A biography with visible text wins; without one, the queued flag alone picks between the two
    // placeholders, whether or not there is a person.
    void biography_data() {
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<QVariant>("biography");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("shown");
        QTest::newRow("trimmed") << true << QVariant("  Uma vida.\n") << false << "Uma vida.";
        // The rule leaves tags in the text as plain characters and neither strips nor interprets
        // them.
        QTest::newRow("markup stays as written")
            << true << QVariant("<b>Forte</b>") << false << "<b>Forte</b>";
        // Blank text counts as no biography, as in the answers for queued people.
        QTest::newRow("spaces only, queued")
            << true << QVariant("   ") << true << QString::fromLatin1(kQueuedBiography);
        QTest::newRow("none, not queued")
            << true << QVariant() << false << QString::fromLatin1(kNoBiography);
        QTest::newRow("no person, queued")
            << false << QVariant() << true << QString::fromLatin1(kQueuedBiography);
        QTest::newRow("no person")
            << false << QVariant() << false << QString::fromLatin1(kNoBiography);
    }

    void biography() {
        QFETCH(bool, withPerson);
        QFETCH(QVariant, biography);
        QFETCH(bool, queued);
        QFETCH(QString, shown);
        std::optional<PersonModel> person;
        if (withPerson) {
            person = PersonModel{};
            // An invalid variant leaves the biography without a value, so a missing biography and
            // a blank one are separate rows.
            if (biography.isValid()) {
                person->biography = biography.toString();
            }
        }
        QCOMPARE(biographyText(person, queued), shown);
    }

    // Each pill only when its value exists, in order; "Atualizando" by queued alone.
    void pills() {
        PersonModel p;
        // A person without any values gives no pills.
        QCOMPARE(pillsText(metaPills(p, false)), QString());
        // The sync pill depends on the flag and not on the person, so it appears even when there
        // is none.
        QCOMPARE(pillsText(metaPills(std::nullopt, true)),
                 QStringLiteral("sync:Atualizando:Atualizacao em segundo plano"));
        // The birthday now holds a value, though an empty one, so the cake pill is expected with
        // nothing between its colons.
        p.birthday = QString();
        p.placeOfBirth = QStringLiteral("Recife, Brasil");
        // The popularity is shown with one decimal, so 12.345 becomes 12.3.
        p.popularity = 12.345;
        QCOMPARE(pillsText(metaPills(p, true)),
                 QStringLiteral("cake::Ano de nascimento|place:Recife, Brasil:Local de nascimento|"
                                "trending_up:12.3:Popularidade no TMDb|"
                                "sync:Atualizando:Atualizacao em segundo plano"));
        p.birthday = QStringLiteral("1985-04-12");
        // Zero is still a value: the pill stays and reads 0.0, whereas resetting the birthplace
        // below removes its pill.
        p.popularity = 0.0;
        p.placeOfBirth.reset();
        QCOMPARE(pillsText(metaPills(p, false)),
                 QStringLiteral("cake:1985:Ano de nascimento|"
                                "trending_up:0.0:Popularidade no TMDb"));
    }

    void alternativeNames() {
        QCOMPARE(alternativeNamesLine({}), QString());
        QCOMPARE(alternativeNamesLine({QStringLiteral("A")}), QStringLiteral("A"));
        // Only the first three names are shown, so "D" is left out, and the space before "A" is
        // kept because the line does not trim.
        QCOMPARE(alternativeNamesLine({QStringLiteral(" A"), QStringLiteral("B"),
                                       QStringLiteral("C"), QStringLiteral("D")}),
                 QStringLiteral(" A  |  B  |  C"));
    }

    // The order is character, then job, then a label for the role word. What counts is whether a
    // value is present, not whether it has text.
    void roleLine_data() {
        QTest::addColumn<QVariant>("character");
        QTest::addColumn<QVariant>("job");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("line");
        QTest::newRow("character over job") << QVariant("Nina") << QVariant("Roteiro") << "cast"
                                            << "Nina";
        // An empty character is still present, so the line is empty and the job "Roteiro" is not
        // used.
        QTest::newRow("an empty character still wins")
            << QVariant("") << QVariant("Roteiro") << "crew"
            << "";
        QTest::newRow("job") << QVariant() << QVariant("Montagem") << "crew"
                             << "Montagem";
        QTest::newRow("an empty job still wins") << QVariant() << QVariant("") << "director"
                                                 << "";
        QTest::newRow("director") << QVariant() << QVariant() << "director"
                                  << "Direcao";
        QTest::newRow("creator") << QVariant() << QVariant() << "creator"
                                 << "Criacao";
        QTest::newRow("crew") << QVariant() << QVariant() << "crew"
                              << "Equipe tecnica";
        // Role words are matched with their case, so "Director" is not "director" and gets the
        // general label.
        QTest::newRow("Director with a capital") << QVariant() << QVariant() << "Director"
                                                 << "Elenco";
        QTest::newRow("cast") << QVariant() << QVariant() << "cast"
                              << "Elenco";
        QTest::newRow("empty role") << QVariant() << QVariant() << ""
                                    << "Elenco";
        // A word that is not director, creator or crew ends at "Elenco", as do "cast" and the
        // empty role.
        QTest::newRow("another word") << QVariant() << QVariant() << "writer"
                                      << "Elenco";
    }

    void roleLine() {
        QFETCH(QVariant, character);
        QFETCH(QVariant, job);
        QFETCH(QString, role);
        QFETCH(QString, line);
        // Within this function the name stands for a conversion from the table's variant: invalid
        // gives no value, valid gives its text, even when empty.
        auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        QCOMPARE(roleLabel(opt(character), opt(job), role), line);
        // Both kinds of card use the one rule.
        PersonCatalogCreditModel local;
        local.characterName = opt(character);
        local.job = opt(job);
        local.role = role;
        // The row's line is expected three times: from roleLabel directly, from the catalogue card
        // and from the TMDB card. A card with its own rule for roles would differ in some row.
        QCOMPARE(localCreditCard(local).value(QStringLiteral("roleLine")).toString(), line);
        PersonTmdbCreditModel tmdb;
        tmdb.character = opt(character);
        tmdb.job = opt(job);
        tmdb.role = role;
        QCOMPARE(tmdbCreditCard(tmdb).value(QStringLiteral("roleLine")).toString(), line);
    }

    // The year comes first when there is one, followed by the kind of title; without a year the
    // separator goes too.
    void tmdbMeta_data() {
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<QString>("line");
        QTest::newRow("film with a year") << QVariant(1999) << "movie"
                                          << "1999  |  Filme";
        QTest::newRow("series with a year") << QVariant(2004) << "tv"
                                            << "2004  |  Serie";
        QTest::newRow("series without a year") << QVariant() << "tv"
                                               << "Serie";
        // Only the exact text "tv" gives "Serie"; an empty type and "TV" both count as a film.
        QTest::newRow("empty type is a film") << QVariant() << ""
                                              << "Filme";
        QTest::newRow("TV with capitals is a film") << QVariant() << "TV"
                                                    << "Filme";
    }

    void tmdbMeta() {
        QFETCH(QVariant, year);
        QFETCH(QString, mediaType);
        QFETCH(QString, line);
        PersonTmdbCreditModel credit;
        credit.mediaType = mediaType;
        if (year.isValid()) {
            // The field stays without a value for an invalid variant; assigning 0 instead would be
            // a year of 0 and not a missing one.
            credit.releaseYear = year.toLongLong();
        }
        QCOMPARE(tmdbMetaLine(credit), line);
        // The card must carry the same text that the line function returns.
        QCOMPARE(tmdbCreditCard(credit).value(QStringLiteral("metaLine")).toString(), line);
    }

    // A catalogue credit shows its year, and no meta line without one.
    void localMeta() {
        PersonCatalogCreditModel credit;
        credit.item.title = QStringLiteral("O Eco");
        // The line itself is missing without a year, while the card's entry, read as text, is
        // empty. A title alone does not produce a meta line.
        QVERIFY(!localMetaLine(credit).has_value());
        QCOMPARE(localCreditCard(credit).value(QStringLiteral("metaLine")).toString(), QString());
        credit.item.releaseYear = 2001;
        QCOMPARE(localMetaLine(credit).value_or(QString()), QStringLiteral("2001"));
    }

    // A rating of 0 is a badge reading 0.0; no rating, no badge.
    void ratingBadge() {
        PersonTmdbCreditModel credit;
        // A credit without a rating must read false here; the test below sets 0.0, so that
        // presence and not size decides about the badge.
        QVERIFY(!tmdbCreditCard(credit).value(QStringLiteral("hasRating")).toBool());
        credit.rating = 0.0;
        QVERIFY(tmdbCreditCard(credit).value(QStringLiteral("hasRating")).toBool());
        QCOMPARE(tmdbCreditCard(credit).value(QStringLiteral("ratingText")).toString(),
                 QStringLiteral("0.0"));
        PersonCatalogCreditModel local;
        // One decimal means rounding and not cutting off: 7.26 reads 7.3, while 12.345 below reads
        // 12.3.
        local.item.tmdbRating = 7.26;
        QCOMPARE(localCreditCard(local).value(QStringLiteral("ratingText")).toString(),
                 QStringLiteral("7.3"));
        QCOMPARE(oneDecimal(12.345), QStringLiteral("12.3"));
        // A whole number keeps its decimal, so badges and popularity pills have the same form for
        // 8.0 as for 7.3.
        QCOMPARE(oneDecimal(8.0), QStringLiteral("8.0"));
    }
};

// The rules need no GUI application, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestPersonDetailRules)
#include "tst_person_detail_rules.moc"
