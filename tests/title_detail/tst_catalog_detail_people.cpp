// The title page's people and similar rows: who is listed, the role and meta lines, the
// placeholders with their notes, person cards that open the person page (only with a TMDB
// id), and similar cards that take the page's place.

#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "../person/person_page_fixture.h"
#include "run_task.h"
#include "view/person/person_detail_view_state.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_people.h"
#include "view/title_detail/catalog_detail_view_state.h"

using namespace corvane;
using namespace corvane::test;
using namespace corvane::title_detail;

namespace {

const QString kDetail = QStringLiteral("player_catalog_detalhe");
const QString kSimilar = QStringLiteral("player_catalog_semelhantes");

ContentContributorModel person(const QString& name, const QString& role,
                               std::optional<qint64> tmdbId = 1,
                               std::optional<QString> character = std::nullopt,
                               std::optional<QString> job = std::nullopt) {
    ContentContributorModel c;
    c.name = name;
    c.role = role;
    c.entityTmdbId = tmdbId;
    c.characterName = std::move(character);
    c.job = std::move(job);
    return c;
}

QString names(const QList<ContentContributorModel>& people) {
    QStringList out;
    for (const auto& p : people) {
        out.append(p.name);
    }
    return out.join(QLatin1Char(','));
}

CatalogDetailViewState* stateOf(QQuickItem* page) {
    return page ? page->property("viewState").value<CatalogDetailViewState*>() : nullptr;
}

// The title page's detail answer with these contributors.
devgw::Json detailWith(const devgw::Json& contributors) {
    return {{"item", {{"id", 1}, {"content_type", "movie"}, {"title", "O Farol"}}},
            {"contributors", contributors},
            {"sources", devgw::Json::array()}};
}

}  // namespace

class TestCatalogDetailPeople : public QObject {
    Q_OBJECT

    PersonPageFixture f;
    // Opens the title page from the first route and waits until it shows its detail;
    // `opened`, when given, follows the page to the result it hands back.
    QQuickItem* openTitle(qint64 id, Started<QVariant>* opened = nullptr) {
        if (!f.host && !f.showHost()) {
            return nullptr;
        }
        CatalogItemModel item;
        item.id = id;
        const devgw::DemoItem* demo = f.catalog().item(id);
        item.title = demo ? demo->title : QStringLiteral("O Farol");
        item.contentType = demo ? demo->type : QStringLiteral("movie");
        const auto started = start(openCatalogDetail(*f.navigator(), f.session(), item));
        if (opened) {
            *opened = started;
        }
        QQuickItem* page = f.navigator()->currentItem();
        if (!waitUntil([&] { return stateOf(page)->phase() == "loaded"; })) {
            return nullptr;
        }
        return page;
    }

    // Scrolls the page until the row is on screen.
    bool showRow(QQuickItem* page, QQuickItem* row) {
        QQuickItem* scroll = namedItem(page, "detailScroll");
        if (!scroll || !row) {
            return false;
        }
        return waitUntil([&] {
            const qreal y =
                row->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                    .y();
            scroll->setProperty("contentY", std::max(0.0, y - 200));
            const qreal onScreen = row->mapToScene(QPointF(0, 0)).y();
            return row->height() > 0 && onScreen > 0 && onScreen + 200 < f.window->height();
        });
    }

    std::function<void()> m_onContentLoaded;

public Q_SLOTS:
    // The title page's content loader has made its content (a slot, as the loader's
    // signal is reached by name).
    void contentLoaded() {
        if (m_onContentLoaded) {
            m_onContentLoaded();
        }
    }

private Q_SLOTS:
    void initTestCase() { f.startProgram("tst_catalog_detail_people"); }
    void init() { f.startCase(); }
    void cleanup() {
        m_onContentLoaded = nullptr;
        f.endCase();
    }

    // Only cast, directors and creators, in order, at most 24.
    void whoIsListed() {
        QList<ContentContributorModel> all;
        all.append(person(QStringLiteral("W"), QStringLiteral("writer")));
        all.append(person(QStringLiteral("D"), QStringLiteral("director")));
        all.append(person(QStringLiteral("P"), QStringLiteral("producer")));
        all.append(person(QStringLiteral("K"), QStringLiteral("Cast")));
        all.append(person(QStringLiteral("C"), QStringLiteral("creator")));
        for (int i = 0; i < 30; ++i) {
            all.append(person(QStringLiteral("a%1").arg(i), QStringLiteral("cast")));
        }
        const auto listed = listedPeople(all);
        QCOMPARE(listed.size(), 24);
        QStringList expected = {QStringLiteral("D"), QStringLiteral("C")};
        for (int i = 0; i < 22; ++i) {
            expected.append(QStringLiteral("a%1").arg(i));
        }
        QCOMPARE(names(listed), expected.join(QLatin1Char(',')));
        QVERIFY(listedPeople({person(QStringLiteral("W"), QStringLiteral("writer"))}).isEmpty());
    }

    void roleLine_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("character");
        QTest::addColumn<QVariant>("job");
        QTest::addColumn<QString>("line");
        QTest::newRow("director alone") << "director" << QVariant() << QVariant() << "Direcao";
        QTest::newRow("creator alone") << "creator" << QVariant() << QVariant() << "Criacao";
        QTest::newRow("cast alone") << "cast" << QVariant() << QVariant() << "Elenco";
        QTest::newRow("character wins over the role")
            << "director" << QVariant("Nina") << QVariant("Diretor") << "Nina";
        QTest::newRow("job before the role")
            << "director" << QVariant() << QVariant("Diretor") << "Diretor";
    }

    void roleLine() {
        QFETCH(QString, role);
        QFETCH(QVariant, character);
        QFETCH(QVariant, job);
        QFETCH(QString, line);
        auto opt = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        QCOMPARE(personRoleLine(person(QStringLiteral("X"), role, 1, opt(character), opt(job))),
                 line);
    }

    void tappable() {
        QVERIFY(
            !opensPersonPage(person(QStringLiteral("X"), QStringLiteral("cast"), std::nullopt)));
        QVERIFY(!opensPersonPage(person(QStringLiteral("X"), QStringLiteral("cast"), 0)));
        QVERIFY(!opensPersonPage(person(QStringLiteral("X"), QStringLiteral("cast"), -3)));
        QVERIFY(opensPersonPage(person(QStringLiteral("X"), QStringLiteral("cast"), 1)));
    }

    void similarMeta_data() {
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << QVariant(1999) << QVariant("Drama") << "1999 - Drama";
        QTest::newRow("only the category") << QVariant() << QVariant("Drama") << "Drama";
        QTest::newRow("only the year") << QVariant(2004) << QVariant() << "2004";
        QTest::newRow("an empty category") << QVariant(2004) << QVariant("") << "2004";
        QTest::newRow("neither") << QVariant() << QVariant() << "";
    }

    void similarMeta() {
        QFETCH(QVariant, year);
        QFETCH(QVariant, category);
        QFETCH(QString, line);
        CatalogItemModel item;
        item.title = QStringLiteral("O Eco");
        if (year.isValid()) {
            item.releaseYear = year.toLongLong();
        }
        if (category.isValid()) {
            item.categoryName = category.toString();
        }
        QCOMPARE(similarMetaLine(item), line);
    }

    // 30 cast members and a writer: 24 cards, no writer; a director without character
    // or job reads "Direcao"; a card without a TMDB id does not react to a click, one
    // with an id opens the person page above the title page.
    void peopleRowOnThePage() {
        devgw::Json contributors = devgw::Json::array();
        contributors.push_back({{"name", "Dora Diretora"},
                                {"role", "director"},
                                {"entity_tmdb_id", 100004},
                                {"profile_url", "http://127.0.0.1:1/d.jpg"}});
        contributors.push_back({{"name", "Sem Id"}, {"role", "cast"}, {"entity_tmdb_id", 0}});
        contributors.push_back(
            {{"name", "Wal Roteirista"}, {"role", "writer"}, {"entity_tmdb_id", 9}});
        for (int i = 0; i < 30; ++i) {
            contributors.push_back({{"name", "Ator " + std::to_string(i)},
                                    {"role", "cast"},
                                    {"character_name", "Papel " + std::to_string(i)},
                                    {"entity_tmdb_id", 100010 + i}});
        }
        f.gateway->setOverride(kDetail, Override::success(detailWith(contributors)));
        QQuickItem* page = openTitle(1);
        QVERIFY(page);
        auto* state = stateOf(page);
        QCOMPARE(state->peopleCards().size(), 24);
        QVERIFY(!names(state->people()).contains(QStringLiteral("Wal")));
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = namedItem(page, "peopleCarousel")) != nullptr);
        QCOMPARE(namedItem(row, "sectionTitle")->property("text").toString(),
                 QStringLiteral("Elenco e equipe tecnica"));
        QVERIFY(!namedItem(row, "sectionNote")->isVisible());
        QVERIFY(showRow(page, row));
        const auto cards = allNamed(row, "personCard");
        QVERIFY(cards.size() >= 3);
        QCOMPARE(cards.first()->width(), 150.0);
        QCOMPARE(namedItem(cards.at(0), "personCardName")->property("text").toString(),
                 QStringLiteral("Dora Diretora"));
        QCOMPARE(namedItem(cards.at(0), "personCardRole")->property("text").toString(),
                 QStringLiteral("Direcao"));
        QCOMPARE(namedItem(cards.at(2), "personCardRole")->property("text").toString(),
                 QStringLiteral("Papel 0"));

        // Id 0: no reaction.
        QVERIFY(!cards.at(1)->property("tappable").toBool());
        QVERIFY(f.clickWhenSettled(cards.at(1)));
        QCOMPARE(f.navigator()->depth(), 2);

        QVERIFY(f.clickWhenSettled(cards.at(0)));
        QTRY_COMPARE(f.navigator()->depth(), 3);
        QQuickItem* personPage = f.navigator()->currentItem();
        QCOMPARE(personPage->objectName(), QStringLiteral("personDetailView"));
        QCOMPARE(personPage->property("tmdbPersonId").toLongLong(), 100004);
        QCOMPARE(personPage->property("name").toString(), QStringLiteral("Dora Diretora"));
        QCOMPARE(personPage->property("profileUrl").toString(),
                 QStringLiteral("http://127.0.0.1:1/d.jpg"));
        QCOMPARE(f.navigator()->itemAt(1), page);
        auto* personState = personPage->property("viewState").value<PersonDetailViewState*>();
        QTRY_COMPARE(personState->phase(), QStringLiteral("content"));
        // Closing it comes back to the title page.
        f.key(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->depth(), 2);
        QCOMPARE(f.navigator()->currentItem(), page);
    }

    // The rows below the hero are made after it; the moment they take their height they
    // already stand below the hero, so a click on "Assistir agora" in that moment (before
    // the next frame) still reaches the button and not the similar row.
    void rowsMadeAfterTheHeroNeverCoverIt() {
        QVERIFY(f.showHost());
        CatalogItemModel item;
        item.id = 1;
        item.title = f.catalog().item(1)->title;
        item.contentType = QStringLiteral("movie");
        (void)start(openCatalogDetail(*f.navigator(), f.session(), item));
        QQuickItem* page = f.navigator()->currentItem();
        QVERIFY(page);
        // Looked at from the moment the content is made (at once when the detail is at hand,
        // or when it arrives) and each time the rows grow, before any frame could place them.
        QList<QRectF> heroAtEachGrowth;
        QList<qreal> rowsTopAtEachGrowth;
        QMetaObject::Connection growth;
        const auto follow = [&] {
            QQuickItem* rows = namedItem(page, "peopleSections");
            if (!rows || growth) {
                return;
            }
            const auto look = [&, rows] {
                if (rows->height() > 0) {
                    QQuickItem* hero = namedItem(page, "detailHero");
                    heroAtEachGrowth.append(hero->mapRectToItem(
                        rows->parentItem(), QRectF(0, 0, hero->width(), hero->height())));
                    rowsTopAtEachGrowth.append(rows->y());
                }
            };
            // They may be made with the content already, or come later.
            look();
            growth = QObject::connect(rows, &QQuickItem::heightChanged, page, look);
        };
        follow();
        QObject* content = page->findChild<QObject*>(QStringLiteral("detailContentLoader"));
        QVERIFY(content);
        m_onContentLoaded = follow;
        QVERIFY(QObject::connect(content, SIGNAL(loaded()), this, SLOT(contentLoaded())));
        QTRY_VERIFY(namedItem(page, "similarCarousel") != nullptr);
        QVERIFY(growth);
        QVERIFY(!rowsTopAtEachGrowth.isEmpty());
        for (qsizetype i = 0; i < rowsTopAtEachGrowth.size(); ++i) {
            QVERIFY2(rowsTopAtEachGrowth.at(i) >= heroAtEachGrowth.at(i).bottom(),
                     qPrintable(QStringLiteral("rows at %1, hero down to %2")
                                    .arg(rowsTopAtEachGrowth.at(i))
                                    .arg(heroAtEachGrowth.at(i).bottom())));
        }
        // And the button takes the click.
        QQuickItem* play = namedItem(page, "detailPlayButton");
        QVERIFY(play);
        QTRY_VERIFY(play->isEnabled());
        QVERIFY(f.clickWhenSettled(play));
        QTRY_COMPARE(f.navigator()->currentItem()->objectName(), QStringLiteral("playerView"));
    }

    // A title with neither people nor similar titles shows eight placeholders in each row
    // with the note under it.
    void placeholdersWithNotes() {
        QQuickItem* page = openTitle(devgw::DemoCatalog::kNoPeopleMovieId);
        QVERIFY(page);
        auto* state = stateOf(page);
        QTRY_COMPARE(f.gateway->count(kSimilar), 1);
        QQuickItem* people = nullptr;
        QQuickItem* similar = nullptr;
        QTRY_VERIFY((people = namedItem(page, "peopleCarousel")) != nullptr);
        QTRY_VERIFY((similar = namedItem(page, "similarCarousel")) != nullptr);
        QVERIFY(state->peopleCards().isEmpty());
        QVERIFY(showRow(page, similar));
        QTRY_COMPARE(allNamed(people, "personSkeletonCard").size(), 8);
        QTRY_COMPARE(allNamed(similar, "posterSkeletonCard").size(), 8);
        QCOMPARE(allNamed(people, "personSkeletonCard").first()->width(), 150.0);
        QCOMPARE(allNamed(similar, "posterSkeletonCard").first()->width(), 182.0);
        QVERIFY(namedItem(people, "sectionNote")->isVisible());
        QCOMPARE(namedItem(people, "sectionNote")->property("text").toString(),
                 QStringLiteral("Metadados de elenco ainda nao disponiveis."));
        QVERIFY(namedItem(similar, "sectionNote")->isVisible());
        QCOMPARE(namedItem(similar, "sectionNote")->property("text").toString(),
                 QStringLiteral("Sem semelhantes suficientes no catalogo local ainda."));
        QCOMPARE(namedItem(similar, "sectionTitle")->property("text").toString(),
                 QStringLiteral("Titulos semelhantes"));
    }

    // A similar card replaces the page: the opener's wait ends with no result, and closing
    // the new page returns to the first route, not to the replaced page.
    void similarCardReplacesThePage() {
        Started<QVariant> opened;
        QQuickItem* page = openTitle(1, &opened);
        QVERIFY(page);
        QPointer<QQuickItem> replaced = page;
        auto* state = stateOf(page);
        QTRY_COMPARE(state->similarCards().size(), 18);
        // The rows below the hero are made after it.
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = namedItem(page, "similarCarousel")) != nullptr);
        QVERIFY(showRow(page, row));
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = namedItem(row, "similarCard")) != nullptr);
        QCOMPARE(card->width(), 182.0);
        const CatalogItemModel target = state->similar().first();
        QCOMPARE(namedItem(card, "similarTitle")->property("text").toString(), target.title);
        QCOMPARE(namedItem(card, "similarMeta")->property("text").toString(),
                 similarMetaLine(target));
        QVERIFY(f.clickWhenSettled(card));
        QTRY_VERIFY(f.navigator()->currentItem() != page);
        QVERIFY2(f.navigator()->depth() == 2,
                 qPrintable(f.navigator()->currentItem()->objectName()));
        QTRY_VERIFY(opened.succeeded());
        QVERIFY(!opened.value().isValid());
        QTRY_VERIFY(replaced.isNull());
        QQuickItem* next = f.navigator()->currentItem();
        QCOMPARE(stateOf(next)->itemValue().value<CatalogItemModel>().id, target.id);
        QTRY_COMPARE(stateOf(next)->phase(), QStringLiteral("loaded"));
        f.key(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->depth(), 1);
        QCOMPARE(f.navigator()->currentItem()->property("screenName").toString(),
                 QStringLiteral("HomeView"));
    }
};

QTEST_MAIN(TestCatalogDetailPeople)
#include "tst_catalog_detail_people.moc"
