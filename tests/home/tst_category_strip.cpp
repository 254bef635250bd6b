// The category strip on the home screen with real mouse input: fixed chips and categories,
// the choices, a press held to drag a chip to a new place, a plain drag that only scrolls,
// Escape during a drag, a refused order (also after a type switch), the pinned copy, and
// the drop rule itself as a table.

#include <QTest>

#include "home_fixture.h"
#include "view/home/category_strip_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QStringList kMovieCategories{"Acao",     "Drama",   "Comedia", "Ficcao Cientifica",
                                   "Suspense", "Animacao"};

QStringList namesOf(const QList<CatalogCategoryModel>& list) {
    QStringList out;
    for (const auto& c : list) {
        out.append(c.name);
    }
    return out;
}

QList<CatalogCategoryModel> categoriesNamed(const QStringList& names) {
    QList<CatalogCategoryModel> out;
    for (const auto& name : names) {
        CatalogCategoryModel c;
        c.name = name;
        c.total = 3;
        out.append(c);
    }
    return out;
}

}  // namespace

class TestCategoryStrip : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* stripOf(QQuickItem* home) { return item(home, QStringLiteral("categoryStrip")); }
    static CategoryStripState* stateOfStrip(QQuickItem* strip) {
        return strip->property("stripState").value<CategoryStripState*>();
    }
    static QStringList shownNames(QQuickItem* strip) {
        return namesOf(stateOfStrip(strip)->visibleCategories());
    }
    static QQuickItem* entryAt(QQuickItem* strip, int index) {
        auto* list = item(strip, QStringLiteral("categoryList"));
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry),
                                  Q_ARG(int, index));
        return entry;
    }
    static QQuickItem* chipAt(QQuickItem* strip, int index) {
        auto* entry = entryAt(strip, index);
        return entry ? item(entry, QStringLiteral("categoryChip")) : nullptr;
    }
    // The window point just inside the left edge of an entry: a drop there lands before it.
    QPoint beforeEntry(QQuickItem* strip, int index) {
        auto* chip = chipAt(strip, index);
        return chip->mapToScene(QPointF(3, chip->height() / 2)).toPoint();
    }
    QQuickItem* openReadyHome(QSize size = QSize(1280, 800)) {
        auto* home = openHome(size);
        if (!home) {
            return nullptr;
        }
        if (!QTest::qWaitFor(
                [&] {
                    return !stateOfStrip(stripOf(home))->visibleCategories().isEmpty() &&
                           !stateOf(home)->catalog()->loading() && chipAt(stripOf(home), 3);
                },
                kWaitMs)) {
            return nullptr;
        }
        return chipsStayPut(stripOf(home)) ? home : nullptr;
    }
    // The rows over the strip may still be growing into place: a press lands where the chips
    // are, and a scroll past them is measured, only once they stay put from frame to frame.
    bool chipsStayPut(QQuickItem* strip, int index = 3) {
        return staysPut(m_window.get(), [&] { return chipAt(strip, index); });
    }
    // Presses on an entry's chip and holds until the strip starts the drag, then moves to
    // the given window point in steps with the button down. After a drop the chips take
    // their new widths and the strip its new end: the press waits until the chip stays put,
    // or it lands in the gap beside it and no drag starts.
    bool holdAndDrag(QQuickItem* strip, int from, QPoint to) {
        if (!chipsStayPut(strip, from)) {
            qWarning() << "chip" << from << "never stayed put";
            return false;
        }
        const QPoint start = centreOf(chipAt(strip, from));
        QTest::mouseMove(m_window.get(), start);
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, start);
        if (!QTest::qWaitFor([&] { return strip->property("dragging").toBool(); }, kWaitMs)) {
            // Where the press went and where the chip is now, for a drag that never started.
            qWarning() << "no drag: pressed at" << start << "chip now at"
                       << centreOf(chipAt(strip, from)) << "strip contentX"
                       << strip->property("list").value<QObject*>()->property("contentX");
            return false;
        }
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseMove(m_window.get(), start + (to - start) * step / 6);
        }
        return true;
    }
    void release(QPoint at) {
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("corvane-test-category-strip"); }
    void init() { startHomeCase(); }
    void cleanup() {
        QTest::mouseRelease(m_window.get(), Qt::LeftButton);
        endHomeCase();
    }

    void fixedChipsThenCategoriesWithTotals() {
        m_gateway->setOverrideOnce(kCategories, Override::heldBack());
        auto* home = openHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // Only the spinner while the categories load.
        QVERIFY(item(strip, QStringLiteral("categoryStripSpinner"))->isVisible());
        QVERIFY(!item(strip, QStringLiteral("categoryList"))->isVisible());
        m_gateway->releaseHeld();
        QTRY_VERIFY(chipAt(strip, 3));
        QVERIFY(!item(strip, QStringLiteral("categoryStripSpinner"))->isVisible());
        QCOMPARE(chipAt(strip, 0)->property("label").toString(), QStringLiteral("Tudo"));
        QCOMPARE(chipAt(strip, 1)->property("label").toString(), QStringLiteral("Favoritos"));
        QCOMPARE(chipAt(strip, 2)->property("label").toString(), QStringLiteral("Novidades"));
        QCOMPARE(entryAt(strip, 3)->objectName(), QStringLiteral("category-Acao"));
        QVERIFY(chipAt(strip, 3)->property("label").toString().startsWith("Acao ("));
        QCOMPARE(shownNames(strip), kMovieCategories);
        QVERIFY(chipAt(strip, 0)->property("selected").toBool());
        QVERIFY(!chipAt(strip, 0)->property("draggable").toBool());
        QVERIFY(chipAt(strip, 3)->property("draggable").toBool());
    }

    void chipsChooseAndEmptyTheSearch() {
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        auto* search = item(home, QStringLiteral("searchField"));
        search->setProperty("text", QStringLiteral("farol"));
        click(chipAt(strip, 4));
        QTRY_COMPARE(stateOf(home)->catalog()->category(), std::optional<QString>("Drama"));
        QCOMPARE(search->property("text").toString(), QString());
        QTRY_VERIFY(chipAt(strip, 4)->property("selected").toBool());
        QVERIFY(!chipAt(strip, 0)->property("selected").toBool());
        click(chipAt(strip, 2));
        QTRY_VERIFY(stateOf(home)->catalog()->noveltiesOnly());
        QTRY_VERIFY(chipAt(strip, 2)->property("selected").toBool());
        QVERIFY(!chipAt(strip, 0)->property("selected").toBool());
        click(chipAt(strip, 1));
        QTRY_VERIFY(stateOf(home)->catalog()->favoritesOnly());
        click(chipAt(strip, 0));
        QTRY_VERIFY(!stateOf(home)->catalog()->favoritesOnly() &&
                    !stateOf(home)->catalog()->category());
        QTRY_VERIFY(chipAt(strip, 0)->property("selected").toBool());
    }

    void heldDragSwapsTheFirstTwo() {
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        m_gateway->clearLog();
        const QPoint to = beforeEntry(strip, 5);
        QVERIFY(holdAndDrag(strip, 3, to));
        QVERIFY(item(home, QStringLiteral("categoryDragProxy"))->isVisible());
        release(to);
        QTRY_COMPARE(m_gateway->count(kReorder), 1);
        QStringList expected = kMovieCategories;
        expected.swapItemsAt(0, 1);
        QCOMPARE(shownNames(strip), expected);
        const auto sent = m_gateway->requests(kReorder).first().json;
        QStringList names;
        for (const auto& n : sent["categories"]) {
            names.append(QString::fromStdString(n.get<std::string>()));
        }
        QCOMPARE(names, expected);
        QCOMPARE(QString::fromStdString(sent["type"].get<std::string>()), QStringLiteral("movie"));
        QTRY_COMPARE(namesOf(stateOf(home)->catalog()->categories()), expected);
        QVERIFY(!item(home, QStringLiteral("categoryDragProxy"))->isVisible());
    }

    void dropOnTudoMakesItFirstAndInPlaceSendsNothing() {
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        m_gateway->clearLog();
        // In place: held and let go where it was.
        const QPoint own = centreOf(chipAt(strip, 5));
        QVERIFY(holdAndDrag(strip, 5, own + QPoint(4, 0)));
        release(own + QPoint(4, 0));
        QTRY_VERIFY(!strip->property("dragging").toBool());
        QCOMPARE(shownNames(strip), kMovieCategories);
        QCOMPARE(namesOf(stateOf(home)->catalog()->categories()), kMovieCategories);
        // On "Tudo": the first category.
        const QPoint tudo = beforeEntry(strip, 0);
        QVERIFY(holdAndDrag(strip, 5, tudo));
        release(tudo);
        QTRY_COMPARE(m_gateway->count(kReorder), 1);
        QCOMPARE(shownNames(strip).first(), kMovieCategories.at(2));
    }

    void quickDragOnlyScrolls() {
        auto* home = openReadyHome(QSize(800, 700));
        QVERIFY(home);
        auto* strip = stripOf(home);
        auto* list = item(strip, QStringLiteral("categoryList"));
        QTRY_VERIFY(list->property("contentWidth").toReal() > list->width() + 100);
        m_gateway->clearLog();
        const QPoint start = centreOf(chipAt(strip, 4));
        QTest::mouseMove(m_window.get(), start);
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(m_window.get(), start - QPoint(20 * step, 0));
        }
        QTRY_VERIFY(list->property("contentX").toReal() > 60);
        release(start - QPoint(200, 0));
        QVERIFY(!strip->property("dragging").toBool());
        QVERIFY(!stateOfStrip(strip)->reordering());
        QCOMPARE(m_gateway->count(kReorder), 0);
        QCOMPARE(shownNames(strip), kMovieCategories);
    }

    // A chip held near either end scrolls a strip wider than the window under it, so the
    // far places can be reached: dragged to the right end it becomes the last category,
    // dragged back to the left end the first again.
    void heldChipNearAnEdgeScrollsTheStrip() {
        auto* home = openReadyHome(QSize(800, 700));
        QVERIFY(home);
        auto* strip = stripOf(home);
        auto* list = item(strip, QStringLiteral("categoryList"));
        QTRY_VERIFY(list->property("contentWidth").toReal() > list->width() + 100);
        const qreal end = list->property("contentWidth").toReal() - list->width();
        m_gateway->clearLog();
        const QPoint right = strip->mapToScene(QPointF(strip->width() - 6, 23)).toPoint();
        QVERIFY(holdAndDrag(strip, 3, right));
        QTRY_VERIFY(list->property("contentX").toReal() >= end - 0.5);
        release(right);
        QTRY_COMPARE(m_gateway->count(kReorder), 1);
        QStringList last = kMovieCategories;
        last.move(0, last.size() - 1);
        QCOMPARE(shownNames(strip), last);

        const QPoint left = strip->mapToScene(QPointF(6, 23)).toPoint();
        QTRY_VERIFY(chipAt(strip, 3 + last.size() - 1));
        QVERIFY(holdAndDrag(strip, 3 + last.size() - 1, left));
        QTRY_VERIFY(list->property("contentX").toReal() <= 0.5);
        release(left);
        QTRY_COMPARE(m_gateway->count(kReorder), 2);
        QCOMPARE(shownNames(strip), kMovieCategories);
    }

    void wheelOverTheStrip() {
        auto* home = openReadyHome(QSize(800, 700));
        QVERIFY(home);
        auto* strip = stripOf(home);
        auto* list = item(strip, QStringLiteral("categoryList"));
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        QTRY_VERIFY(list->property("contentWidth").toReal() > list->width() + 100);
        // Measured from the page's top: a row that lands above moves both by its height.
        const auto pageY = [grid] {
            return grid->property("contentY").toReal() - grid->property("originY").toReal();
        };
        const qreal startY = pageY();
        const qreal listX = list->property("contentX").toReal();
        // A vertical wheel scrolls the page, not the strip.
        wheel(centreOf(list), QPoint(0, -120));
        QTRY_COMPARE(pageY(), startY + 120);
        QCOMPARE(list->property("contentX").toReal(), listX);
        // A horizontal one scrolls the strip.
        wheel(centreOf(list), QPoint(-120, 0));
        QTRY_COMPARE(list->property("contentX").toReal(), listX + 120);
        QCOMPARE(pageY(), startY + 120);
    }

    // A search from far down the page brings the strip under the app bar and keeps it there
    // while the listing reloads under it (placeholders in place of the cards) and once the
    // answer is shown.
    void searchKeepsTheStripUnderTheBarWhileTheListingReloads() {
        m_gateway->clearOverride(kTrending);
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        auto* header = item(home, QStringLiteral("categoryHeader"));
        auto stripTop = [&] { return qRound(header->mapToScene(QPointF(0, 0)).y()); };
        QTRY_VERIFY(stripTop() > 400);  // under the banner and the row
        grid->setProperty("contentY", grid->property("contentY").toReal() + 1500);
        QTRY_VERIFY(stripTop() < -300);

        m_gateway->setOverrideOnce(kListing, Override::heldBack());
        stateOf(home)->searchChanged(QStringLiteral("a"));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        auto* listingHeader = grid->property("headerItem").value<QQuickItem*>();
        QTRY_COMPARE(listingHeader->property("bodyMode").toString(), QStringLiteral("skeleton"));
        QTRY_COMPARE(stripTop(), 70);
        m_gateway->releaseHeld();
        QTRY_COMPARE(listingHeader->property("bodyMode").toString(), QStringLiteral("grid"));
        QVERIFY(stateOf(home)->catalog()->items().size() > 8);
        // Settled there: the scroll's last step puts the strip exactly under the bar.
        QTRY_VERIFY(qAbs(header->mapToScene(QPointF(0, 0)).y() - 70) < 0.01);
    }

    // The user's own wheel over the grid ends that hold: the page follows it from where the
    // strip is shown, and a later change of the page's height brings nothing back under the
    // bar. A loaded machine may handle the wheel in the same turn as the listing's answer,
    // before the next frame; the case drives that order.
    void wheelOverTheGridEndsTheHold_data() {
        QTest::addColumn<bool>("withTheAnswer");
        QTest::newRow("wheel once the answer is shown") << false;
        QTest::newRow("wheel in the turn of the answer") << true;
    }
    void wheelOverTheGridEndsTheHold() {
        QFETCH(bool, withTheAnswer);
        m_gateway->clearOverride(kTrending);
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        auto* header = item(home, QStringLiteral("categoryHeader"));
        auto* banner = item(home, QStringLiteral("trendingBannerSlot"));
        auto stripTop = [&] { return header->mapToScene(QPointF(0, 0)).y(); };
        QTRY_VERIFY(stripTop() > 400);
        grid->setProperty("contentY", grid->property("contentY").toReal() + 1500);
        QTRY_VERIFY(stripTop() < -300);

        m_gateway->setOverrideOnce(kListing, Override::heldBack());
        stateOf(home)->searchChanged(QStringLiteral("a"));
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QTRY_COMPARE(qRound(stripTop()), 70);
        const QPoint overTheGrid(400, 700);
        const QPoint down(0, -240);
        auto* catalog = stateOf(home)->catalog();
        bool wheeled = false;
        if (withTheAnswer) {
            connect(catalog, &CatalogController::changed, this, [&] {
                if (!wheeled && !catalog->loading() && !catalog->items().isEmpty()) {
                    wheeled = true;
                    wheel(overTheGrid, down);
                }
            });
        }
        m_gateway->releaseHeld();
        QTRY_VERIFY(!catalog->loading());
        if (!withTheAnswer) {
            QTRY_VERIFY(qAbs(stripTop() - 70) < 0.01);
            wheel(overTheGrid, down);
            wheeled = true;
        }
        QVERIFY(wheeled);
        disconnect(catalog, &CatalogController::changed, this, nullptr);
        QVERIFY(!home->property("filtersHeld").toBool());
        QTRY_VERIFY(!grid->property("moving").toBool());
        QVERIFY2(stripTop() < 70 - 200, qPrintable(QString::number(stripTop())));
        const qreal userY = grid->property("contentY").toReal();

        // A shorter window makes the banner above the strip shorter.
        const qreal bannerBefore = banner->height();
        m_host->setHeight(m_host->height() - 60);
        QTRY_VERIFY(banner->height() < bannerBefore - 20);
        QCOMPARE(grid->property("contentY").toReal(), userY);
        QVERIFY2(stripTop() < 70 - 150, qPrintable(QString::number(stripTop())));
    }

    void escapeRestoresAtOnceAndTheDropSendsNothing() {
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        m_gateway->clearLog();
        const QPoint to = beforeEntry(strip, 6);
        QVERIFY(holdAndDrag(strip, 3, to));
        QVERIFY(strip->hasActiveFocus());
        QTest::keyPress(m_window.get(), Qt::Key_Escape);
        QVERIFY(!strip->property("dragging").toBool());
        QCOMPARE(shownNames(strip), kMovieCategories);
        QCOMPARE(stateOfStrip(strip)->listGeneration(), 1);
        QTest::keyRelease(m_window.get(), Qt::Key_Escape);
        release(to);
        QTRY_VERIFY(!stateOfStrip(strip)->reordering());
        QCOMPARE(m_gateway->count(kReorder), 0);
        QCOMPARE(shownNames(strip), kMovieCategories);
        QCOMPARE(namesOf(stateOf(home)->catalog()->categories()), kMovieCategories);
        // Escape outside a drag does nothing.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(stateOfStrip(strip)->listGeneration(), 1);
    }

    void refusalShowsTheMessageOnceAndTheOldOrder() {
        m_gateway->setOverride(kReorder, Override::error(QStringLiteral("Nao deu.")));
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        QSignalSpy messages(findByName(home, "snackbarHost"), SIGNAL(shown(QString)));
        const QPoint to = beforeEntry(strip, 5);
        QVERIFY(holdAndDrag(strip, 3, to));
        release(to);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Nao foi possivel salvar a nova ordem das categorias."));
        QCOMPARE(shownNames(strip), kMovieCategories);
        QCOMPARE(namesOf(stateOf(home)->catalog()->categories()), kMovieCategories);
        QCOMPARE(m_gateway->count(kReorder), 1);
        QCOMPARE(messages.size(), 1);
    }

    void refusalAfterATypeSwitchLeavesTheNewStripAlone() {
        Override refusal = Override::error(QStringLiteral("Nao deu."));
        refusal.held = true;
        m_gateway->setOverride(kReorder, refusal);
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        QSignalSpy messages(findByName(home, "snackbarHost"), SIGNAL(shown(QString)));
        const QPoint to = beforeEntry(strip, 5);
        QVERIFY(holdAndDrag(strip, 3, to));
        release(to);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        stateOf(home)->selectType(QStringLiteral("series"));
        QTRY_VERIFY(stateOf(home)->catalog()->type() == QLatin1String("series") &&
                    !stateOf(home)->catalog()->loadingCategories());
        const QStringList series = namesOf(stateOf(home)->catalog()->categories());
        QVERIFY(!series.isEmpty());
        QTRY_COMPARE(shownNames(strip), series);
        m_gateway->releaseHeld();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(shownNames(strip), series);
        QVERIFY(!shownNames(strip).contains(QStringLiteral("Acao")));
        // Back on movies, the old order again.
        stateOf(home)->selectType(QStringLiteral("movie"));
        QTRY_COMPARE(shownNames(strip), kMovieCategories);
    }

    // The banner and the continue row arrive after the listing and push the strip down with
    // no scroll: a page still at its top keeps the strip in place, not pinned.
    void rowsGrowingInAboveTheStripLeaveItUnpinned() {
        m_gateway->setOverrideOnce(kContinue, Override::heldBack());
        m_gateway->setOverrideOnce(kTrending, Override::heldBack());
        auto* home = openHome();
        QVERIFY(home);
        auto* strip = stripOf(home);
        QTRY_VERIFY(chipAt(strip, 4) && !stateOf(home)->catalog()->loading());
        QTRY_COMPARE(m_gateway->heldCount(), 2);
        QVERIFY(chipsStayPut(strip));
        const qreal before = chipAt(strip, 4)->mapToScene(QPointF(0, 0)).y();
        QCOMPARE(m_gateway->releaseHeld(), 2);
        QTRY_VERIFY(chipAt(strip, 4)->mapToScene(QPointF(0, 0)).y() > before + 100);
        QVERIFY(chipsStayPut(strip));
        QVERIFY(!stateOf(home)->pinnedCategoryHeader());
        QVERIFY(!item(home, QStringLiteral("pinnedCategoryStrip")));
        // The strip in the page is the one shown and pressed.
        auto* header = item(home, QStringLiteral("categoryHeader"));
        QVERIFY(header->isEnabled());
        QCOMPARE(header->opacity(), 1.0);
    }

    void pinnedCopyShowsAndDragsThere() {
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        QVERIFY(!item(home, QStringLiteral("pinnedCategoryStrip")));
        QVERIFY(!stateOf(home)->pinnedCategoryHeader());
        auto* header = item(home, QStringLiteral("categoryHeader"));
        const qreal headerTop =
            header->mapToItem(grid->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                .y();
        grid->setProperty("contentY", headerTop - 70 + 40);
        QTRY_VERIFY(stateOf(home)->pinnedCategoryHeader());
        QTRY_VERIFY(item(home, QStringLiteral("pinnedCategoryStrip")));
        auto* pinned = item(home, QStringLiteral("pinnedCategoryStrip"));
        // Just under the app bar, the original kept in place but unseen.
        QCOMPARE(pinned->parentItem()->mapToScene(QPointF(0, 0)).y(), 70.0);
        QCOMPARE(header->opacity(), 0.0);
        QTRY_VERIFY(chipAt(pinned, 5));
        const QPoint to = beforeEntry(pinned, 5);
        QVERIFY(holdAndDrag(pinned, 3, to));
        release(to);
        QTRY_COMPARE(m_gateway->count(kReorder), 1);
        QStringList expected = kMovieCategories;
        expected.swapItemsAt(0, 1);
        QTRY_COMPARE(shownNames(pinned), expected);
        QTRY_COMPARE(shownNames(stripOf(home)), expected);
        // Back up: the copy goes, the original shows again.
        grid->setProperty(
            "contentY", grid->property("originY").toReal() - grid->property("topMargin").toReal());
        QTRY_VERIFY(!item(home, QStringLiteral("pinnedCategoryStrip")));
        QCOMPARE(header->opacity(), 1.0);
    }

    // A refusal that comes after the page scrolled back (the pinned copy that made the drop
    // has gone) is still told, once, and the order is the old one.
    void refusalAfterThePinnedCopyWentIsStillTold() {
        Override refusal = Override::error(QStringLiteral("Nao deu."));
        refusal.held = true;
        m_gateway->setOverride(kReorder, refusal);
        auto* home = openReadyHome();
        QVERIFY(home);
        QSignalSpy messages(findByName(home, "snackbarHost"), SIGNAL(shown(QString)));
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        auto* header = item(home, QStringLiteral("categoryHeader"));
        const qreal headerTop =
            header->mapToItem(grid->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                .y();
        grid->setProperty("contentY", headerTop - 70 + 40);
        QTRY_VERIFY(item(home, QStringLiteral("pinnedCategoryStrip")));
        auto* pinned = item(home, QStringLiteral("pinnedCategoryStrip"));
        QTRY_VERIFY(chipAt(pinned, 5));
        const QPoint to = beforeEntry(pinned, 5);
        QVERIFY(holdAndDrag(pinned, 3, to));
        release(to);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        grid->setProperty(
            "contentY", grid->property("originY").toReal() - grid->property("topMargin").toReal());
        QTRY_VERIFY(!item(home, QStringLiteral("pinnedCategoryStrip")));
        m_gateway->releaseHeld();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("Nao foi possivel salvar a nova ordem das categorias."));
        QTRY_COMPARE(shownNames(stripOf(home)), kMovieCategories);
        QCOMPARE(namesOf(stateOf(home)->catalog()->categories()), kMovieCategories);
        QCOMPARE(m_gateway->count(kReorder), 1);
        QCOMPARE(messages.size(), 1);
    }

    void neverPinnedForAnEmptyListing() {
        m_gateway->setOverride(kListing, Override::success(itemsAnswer(0)));
        auto* home = openReadyHome();
        QVERIFY(home);
        QTRY_VERIFY(stateOf(home)->catalog()->items().isEmpty());
        stateOf(home)->updatePinned(100000, -500);
        QVERIFY(!stateOf(home)->pinnedCategoryHeader());
    }

    // The drop rule without a mouse: positions count the three fixed chips.
    void dropRule_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");  // empty: nothing sent
        QTest::newRow("3 to 5: the first two swap") << 3 << 5 << QStringList{"B", "A", "C", "D"};
        QTest::newRow("3 to 4: in place") << 3 << 4 << QStringList{};
        QTest::newRow("3 to 3: in place") << 3 << 3 << QStringList{};
        QTest::newRow("6 to 0: first") << 6 << 0 << QStringList{"D", "A", "B", "C"};
        QTest::newRow("5 to 2: onto a fixed chip, first")
            << 5 << 2 << QStringList{"C", "A", "B", "D"};
        QTest::newRow("3 to 7: last") << 3 << 7 << QStringList{"B", "C", "D", "A"};
        QTest::newRow("3 to 99: clamped to last") << 3 << 99 << QStringList{"B", "C", "D", "A"};
        QTest::newRow("a fixed chip is never moved") << 2 << 6 << QStringList{};
    }
    void dropRule() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        auto* home = openReadyHome();
        QVERIFY(home);
        auto* controller = stateOf(home)->home();
        controller->restoreCategoryOrder(categoriesNamed({"A", "B", "C", "D"}));
        m_gateway->setOverride(kReorder, Override::heldBack());
        CategoryStripState strip;
        strip.setController(controller->catalog());
        strip.setHome(controller);
        m_gateway->clearLog();
        strip.startReorder(from);
        strip.reorder(from, to);
        QVERIFY(!strip.reordering());
        if (order.isEmpty()) {
            QCOMPARE(namesOf(strip.visibleCategories()), QStringList({"A", "B", "C", "D"}));
            // The controller takes a new order at once, before the gateway answers.
            QCOMPARE(namesOf(controller->catalog()->categories()),
                     QStringList({"A", "B", "C", "D"}));
            return;
        }
        QCOMPARE(namesOf(strip.visibleCategories()), order);
        QCOMPARE(namesOf(controller->catalog()->categories()), order);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        // A drop with no drag before it does nothing.
        strip.reorder(from, to);
        QCOMPARE(m_gateway->heldCount(), 1);
        m_gateway->clearOverrides();
        m_gateway->releaseHeld();
    }

    void sameCategoryOrderComparesNamesOnly() {
        auto a = categoriesNamed({"A", "B"});
        auto b = a;
        b[0].total = 99;
        QVERIFY(CategoryStripState::sameCategoryOrder(a, b));
        QVERIFY(!CategoryStripState::sameCategoryOrder(std::nullopt, b));
        QVERIFY(!CategoryStripState::sameCategoryOrder(a, categoriesNamed({"B", "A"})));
        QVERIFY(!CategoryStripState::sameCategoryOrder(a, categoriesNamed({"A"})));
    }
};

QTEST_MAIN(TestCategoryStrip)
#include "tst_category_strip.moc"
