// The trending banner on the home screen: skeleton, no banner after a failure or for an
// empty list, one slide without arrows or dots, five slides with dots, wrap-around steps and
// the rotation (shortened), the slide's picture, title, facts and button, and the title page
// a click opens.

#include <QTest>

#include "home_fixture.h"
#include "view/home/home_routes.h"
#include "view/home/trending_banner_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The defaults make a complete movie entry, so a case names only the fields it is about. It does
// so with designated initialisers, which must follow the order of declaration: moving a field here
// breaks the lists below.
struct Entry {
    qint64 itemId = 1;
    QString type = QStringLiteral("movie");
    QString title = QStringLiteral("Titulo");
    QString catalogTitle = QStringLiteral("Titulo do catalogo");
    QString period = QStringLiteral("day");
    std::optional<double> rating = 7.0;
    bool backdrop = true;
    bool poster = true;
};

devgw::Json trendingAnswer(const QList<Entry>& entries) {
    devgw::Json items = devgw::Json::array();
    int n = 0;
    for (const auto& e : entries) {
        devgw::Json t = devgw::Json::object();
        // The entry, item and TMDB ids come from separate ranges so that mixing them up shows. The
        // first entry of five() has id 300, item_id 1 and tmdb_id 1001, and the title page must
        // open with 1.
        t["id"] = 300 + n++;
        t["period"] = e.period.toStdString();
        t["item_id"] = e.itemId;
        t["content_type"] = e.type.toStdString();
        t["title"] = e.title.toStdString();
        t["catalog_title"] = e.catalogTitle.toStdString();
        t["tmdb_id"] = 1000 + e.itemId;
        // A missing rating or picture is sent as an explicit null, not left out of the object.
        t["rating"] = e.rating ? devgw::Json(*e.rating) : devgw::Json(nullptr);
        t["release_year"] = 2021;
        // The paths are relative to the gateway; slideShowsItsEntry checks that the banner puts
        // the base URL in front. The folder name tells a poster from a backdrop.
        t["poster_url"] = e.poster
                              ? devgw::Json("/images/poster/" + std::to_string(e.itemId) + ".jpg")
                              : devgw::Json(nullptr);
        t["backdrop_url"] =
            e.backdrop ? devgw::Json("/images/backdrop/" + std::to_string(e.itemId) + ".jpg")
                       : devgw::Json(nullptr);
        items.push_back(t);
    }
    devgw::Json dados = devgw::Json::object();
    dados["items"] = items;
    return dados;
}

// The QML animations under root (items and their helper objects) that are running.
QStringList runningAnimations(QObject* root) {
    QStringList running;
    // The walk follows both QObject children and visual children, and an item is often both.
    // Without this set it would be visited and reported twice.
    QSet<QObject*> seen;
    QList<QObject*> todo{root};
    while (!todo.isEmpty()) {
        QObject* object = todo.takeLast();
        if (!object || seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        // The class is matched by name because the type belongs to Qt Quick's private headers.
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()) {
            QObject* owner = object->parent();
            // Names are returned instead of a count, so a failed comparison with the empty list
            // says which animation was still running and on what.
            running.append(
                QStringLiteral("%1 on %2 %3")
                    .arg(QString::fromLatin1(object->metaObject()->className()),
                         owner ? QString::fromLatin1(owner->metaObject()->className()) : QString(),
                         owner ? owner->objectName() : QString()));
        }
        todo.append(object->children());
        // An item's visual parent can differ from its QObject parent, so the children() walk alone
        // could miss items that are on screen.
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                todo.append(child);
            }
        }
    }
    return running;
}

// Item ids run from 1 while slide indexes run from 0: slide 0 is item 1, "Titulo 1", and slide 4
// is item 5.
QList<Entry> five() {
    QList<Entry> out;
    for (int i = 1; i <= 5; ++i) {
        out.append({.itemId = i, .title = QStringLiteral("Titulo %1").arg(i)});
    }
    return out;
}

}  // namespace

// The cases open a real home screen and stub the trending answer. They act through the pointer or
// through the banner's state object, then compare that state with the items on screen. Most of
// them start with openWith, which returns only when the page has settled.
class TestTrendingBanner : public HomeScreenTest {
    Q_OBJECT

    QQuickItem* bannerOf(QQuickItem* home) { return item(home, QStringLiteral("trendingBanner")); }
    static TrendingBannerState* stateOfBanner(QQuickItem* banner) {
        return banner->property("bannerState").value<TrendingBannerState*>();
    }
    QQuickItem* slideAt(QQuickItem* banner, int index) {
        auto* pages = item(banner, QStringLiteral("trendingPages"));
        QQuickItem* slide = nullptr;
        // Asks the list for the item it has made for that index. The result is null while there is
        // none, so a caller that has just moved to a far slide waits for it first.
        QMetaObject::invokeMethod(pages, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slide),
                                  Q_ARG(int, index));
        return slide;
    }
    static QString textIn(QQuickItem* root, const char* name) {
        return item(root, QString::fromLatin1(name))->property("text").toString();
    }
    // The default of 60000 ms keeps the rotation out of the way, so a slide changes only when the
    // case asks for it. The cases about rotation shorten the interval later.
    QQuickItem* openWith(const QList<Entry>& entries, int rotationMs = 60000) {
        m_gateway->setOverride(kTrending, Override::success(trendingAnswer(entries)));
        auto* home = openHome();
        if (!home) {
            return nullptr;
        }
        auto* banner = bannerOf(home);
        stateOfBanner(banner)->setRotationInterval(rotationMs);
        // Everything in place: the banner, the row (the starting state has titles in
        // progress) and the first page, so nothing moves under the pointer afterwards.
        auto* controller = stateOf(home)->home();
        auto* row = item(home, QStringLiteral("continueWatchingSection"));
        // A null return stands for a timeout as well as for a home that did not open; callers
        // verify the pointer, since this function cannot use QVERIFY itself.
        if (!QTest::qWaitFor(
                [&] {
                    return stateOfBanner(banner)->shown() &&
                           !controller->continueWatchingLoading() &&
                           !controller->catalog()->loading() && row->height() > 0;
                },
                kWaitMs)) {
            return nullptr;
        }
        return home;
    }
    int dotCount(QQuickItem* banner) {
        // Counts the dots that exist as items, whether or not the strip that holds them is
        // visible.
        return static_cast<int>(
            all(item(banner, QStringLiteral("bannerDots")), "bannerDot").size());
    }

private Q_SLOTS:
    void initTestCase() { startHomeTests("corvane-test-trending-banner"); }
    void init() { startHomeCase(); }
    void cleanup() { endHomeCase(); }

    void skeletonWhileLoadingThenNothingAfterAFailure_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("failed") << true;
        QTest::newRow("empty") << false;
    }
    void skeletonWhileLoadingThenNothingAfterAFailure() {
        QFETCH(bool, fails);
        Override answer = fails ? Override::error(QStringLiteral("TMDB fora."))
                                : Override::success(trendingAnswer({}));
        // Holding either answer back keeps the banner in its loading state until releaseHeld, so
        // the skeleton can be examined without racing the answer.
        answer.held = true;
        m_gateway->setOverride(kTrending, answer);
        auto* home = openHome();
        QVERIFY(home);
        auto* banner = bannerOf(home);
        QTRY_COMPARE(m_gateway->heldCount(), 1);
        QVERIFY(item(banner, QStringLiteral("trendingSkeleton"))->isVisible());
        // The skeleton already takes the full banner height, so slides that arrive later would not
        // push the page down.
        QCOMPARE(banner->height(), home->property("bannerHeight").toReal());
        m_gateway->releaseHeld();
        // A failure and an empty list must look the same: the height drops to zero and the banner
        // is hidden, not left as an empty area.
        QTRY_COMPARE(banner->height(), 0.0);
        QVERIFY(!banner->isVisible());
        QVERIFY(!stateOfBanner(banner)->shown());
        // The page still starts below the app bar.
        QVERIFY(item(home, QStringLiteral("trendingBannerSlot"))->height() >= 70);
    }

    void oneSlideHasNoArrowsNorDots() {
        auto* home = openWith({Entry{}});
        QVERIFY(home);
        auto* banner = bannerOf(home);
        auto* state = stateOfBanner(banner);
        QSignalSpy steps(state, &TrendingBannerState::scrollRequested);
        // The arrows show only while the banner is hovered. Without the pointer over it, finding
        // them hidden would say nothing about having a single slide.
        QVERIFY(hoverUntilHovered(banner));
        QVERIFY(!item(banner, QStringLiteral("bannerNext"))->isVisible());
        QVERIFY(!item(banner, QStringLiteral("bannerPrevious"))->isVisible());
        QVERIFY(!item(banner, QStringLiteral("bannerDots"))->isVisible());
        // With one slide a wrap-around step would lead back to the same slide, so both calls must
        // be ignored without asking the list to scroll.
        state->goNext();
        state->goPrevious();
        QCOMPARE(steps.size(), 0);
        QCOMPARE(state->currentIndex(), 0);
    }

    void fiveSlidesStepAroundAndRotate() {
        auto* home = openWith(five());
        QVERIFY(home);
        auto* banner = bannerOf(home);
        auto* state = stateOfBanner(banner);
        QCOMPARE(state->count(), 5);
        QTRY_COMPARE(dotCount(banner), 5);
        // Starts from a known unhovered state, so the check that follows sees the arrows appear
        // because of the hover.
        moveAway();
        QTRY_VERIFY(!item(banner, QStringLiteral("bannerNext"))->isVisible());
        QVERIFY(hoverUntilHovered(banner));
        auto* next = item(banner, QStringLiteral("bannerNext"));
        auto* previous = item(banner, QStringLiteral("bannerPrevious"));
        // Waits for the end of the fade as well as for visibility, so the click lands on an arrow
        // that is fully there.
        QTRY_VERIFY(next->isVisible() && next->opacity() == 1.0 && previous->isVisible());
        // From the first, the left arrow goes to the fifth.
        click(previous);
        QTRY_COMPARE(state->currentIndex(), 4);
        auto dots = all(item(banner, QStringLiteral("bannerDots")), "bannerDot");
        QTRY_VERIFY(dots.at(4)->property("active").toBool());
        // The active dot is stretched to 28 while the others stay 8 wide. The wait covers the
        // change of width, which may lag behind the active flag.
        QTRY_COMPARE(dots.at(4)->width(), 28.0);
        QCOMPARE(dots.at(0)->width(), 8.0);
        // From the fifth, the right arrow goes to the first.
        QVERIFY(hoverUntilHovered(next));
        click(next);
        QTRY_COMPARE(state->currentIndex(), 0);
        // A dot goes to its slide.
        click(dots.at(2));
        QTRY_COMPARE(state->currentIndex(), 2);
        auto* pages = item(banner, QStringLiteral("trendingPages"));
        // The index alone could change without the list following. Slide 2 rests at twice the page
        // width, so the position shows that the list really moved.
        QTRY_COMPARE(pages->property("contentX").toReal(), 2 * pages->width());
        // The rotation also runs while hovered, and from the fifth it goes to the first.
        state->goTo(4);
        QTRY_COMPARE(state->currentIndex(), 4);
        // Going from 4 to 0 shows that the rotation wraps, and the further step to 1 that it keeps
        // going. The pointer is still over the banner during both.
        state->setRotationInterval(600);
        QTRY_COMPARE(state->currentIndex(), 0);
        QTRY_COMPARE(state->currentIndex(), 1);
    }

    void aCoveredHomeMovesNothing_data() {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("titlePage");
        QTest::newRow("slides under an account page") << false << false;
        QTest::newRow("skeleton under an account page") << true << false;
        QTest::newRow("slides under a title page") << false << true;
    }
    // Under an account page (whose backdrop covers it) or a title page, the home moves
    // nothing: no rotation, no film reel, no skeleton shimmer, no animation at all; back on
    // top, it goes on from where it was.
    void aCoveredHomeMovesNothing() {
        QFETCH(bool, loading);
        QFETCH(bool, titlePage);
        QQuickItem* home = nullptr;
        if (loading) {
            // The grid's skeleton shimmers until its listing comes.
            m_gateway->setOverride(kTrending, Override::success(trendingAnswer(five())));
            // With the listing held back the grid keeps its skeleton, which gives this row an
            // animation that must stop under the page and start again afterwards.
            Override listing = Override::heldBack();
            m_gateway->setOverride(kListing, listing);
            home = openHome();
            QVERIFY(home);
            QTRY_COMPARE(m_gateway->heldCount(), 1);
        } else {
            home = openWith(five());
            QVERIFY(home);
        }
        auto* banner = bannerOf(home);
        auto* state = stateOfBanner(banner);
        QTRY_VERIFY(state->shown());
        state->setRotationInterval(60000);
        // The timer itself is inspected, because with a period of 60000 ms a rotation that wrongly
        // kept running would not be noticed within the case.
        auto* rotation = state->findChild<QTimer*>(QStringLiteral("trendingRotation"));
        QVERIFY(rotation);
        QVERIFY(rotation->isActive());
        auto* reel = item(home, QStringLiteral("filmReelImage"));
        QTRY_VERIFY(reel->property("playing").toBool());
        // Slide 2 is neither the first nor the last, so a banner that started over when uncovered
        // would be caught by the index and position checks below.
        state->goTo(2);
        QTRY_COMPARE(state->currentIndex(), 2);
        if (loading) {
            QVERIFY(!runningAnimations(home).isEmpty());
        }

        // Declared outside the branch so that the history page's task lives until the end of the
        // case. It is optional because the title page row opens its page through the banner and
        // makes no task.
        std::optional<QCoro::Task<QVariant>> page;
        if (titlePage) {
            state->open(0);
        } else {
            page.emplace(openHistoryPage(*navigator(), demoSession()));
        }
        QTRY_COMPARE(navigator()->depth(), 2);
        // The home is hidden only when the page above covers it, so this wait also lets the page
        // transition end before the animations are counted.
        QTRY_VERIFY(!home->isVisible());
        QCOMPARE(navigator()->currentItem()->opacity(), 1.0);
        QVERIFY(!rotation->isActive());
        QVERIFY(reel->property("paused").toBool());
        // The search starts from the window's content and not from the home, so the page on top
        // and anything left over from the transition must be at rest too.
        QTRY_COMPARE(runningAnimations(m_window->contentItem()), QStringList());
        // The frame is noted while the reel is paused. Finding the same frame right after the pop
        // shows that it was held there and not restarted.
        const int reelFrame = reel->property("currentFrame").toInt();

        QVERIFY(navigator()->pop());
        QVERIFY(home->isVisible());
        QVERIFY(rotation->isActive());
        QVERIFY(reel->property("playing").toBool());
        QVERIFY(!reel->property("paused").toBool());
        QCOMPARE(reel->property("currentFrame").toInt(), reelFrame);
        if (loading) {
            QVERIFY(!runningAnimations(home).isEmpty());
            // The held listing is let go only after the shimmer has been seen running again.
            m_gateway->releaseHeld();
        }
        auto* pages = item(banner, QStringLiteral("trendingPages"));
        QCOMPARE(state->currentIndex(), 2);
        QCOMPARE(pages->property("contentX").toReal(), 2 * pages->width());
        // And it turns again (a period longer than a step, so that a step can end).
        state->setRotationInterval(600);
        // The next slide is 3, so the rotation resumes from the slide that was left and not from
        // the first.
        QTRY_COMPARE(state->currentIndex(), 3);
    }

    // A new width (a resize, a maximise or a restore) leaves the banner resting on its
    // current slide with the dots on it, also when the width comes during a step.
    void aNewWidthKeepsTheCurrentSlide() {
        auto* home = openWith(five());
        QVERIFY(home);
        auto* banner = bannerOf(home);
        auto* state = stateOfBanner(banner);
        auto* pages = item(banner, QStringLiteral("trendingPages"));
        state->goTo(2);
        QTRY_COMPARE(state->currentIndex(), 2);
        QTRY_COMPARE(pages->property("contentX").toReal(), 2 * pages->width());
        const auto resize = [&](QSize size) {
            const qreal before = pages->width();
            m_window->resize(size);
            // The window and the host item are resized together, and the wait ends when the list
            // has a different width. Each size must therefore differ in width from the one before,
            // or this would time out.
            m_host->setSize(QSizeF(size));
            return QTest::qWaitFor([&] { return pages->width() != before; }, kWaitMs);
        };
        // The list may move its origin on a new width: a slide rests where it begins.
        const auto restsOn = [&](int index) {
            // The position is compared with the slide's own x instead of index times width, and
            // the slide must already have the new width. An item the list has not made counts as
            // not resting.
            QQuickItem* slide = slideAt(banner, index);
            return slide && slide->width() == pages->width() &&
                   pages->property("contentX").toReal() == slide->x();
        };
        // One size is wider and the other narrower than the one before, so the slide has to hold
        // its place in both directions.
        for (const QSize size : {QSize(1600, 900), QSize(1000, 700)}) {
            QVERIFY(resize(size));
            QTRY_VERIFY(restsOn(2));
            QCOMPARE(state->currentIndex(), 2);
        }
        auto dots = all(item(banner, QStringLiteral("bannerDots")), "bannerDot");
        QTRY_VERIFY(dots.at(2)->property("active").toBool());
        // During a step the slide it heads for is the one kept.
        auto* animation = findByName(banner, QStringLiteral("trendingPageAnimation"));
        QVERIFY(animation);
        state->goTo(4);
        // Confirms that the step is under way before the resize. If it had already ended, the rest
        // of the case would only repeat the resting one above.
        QVERIFY(animation->property("running").toBool());
        QVERIFY(resize(QSize(1280, 800)));
        QTRY_VERIFY(!animation->property("running").toBool());
        // The step went from 2 towards 4 when the width changed, so ending on 2 or 3 would mean
        // that the resize had cut it short.
        QTRY_COMPARE(state->currentIndex(), 4);
        QTRY_VERIFY(restsOn(4));
        QTRY_VERIFY(dots.at(4)->property("active").toBool());
        // Steps after a new width still land on a slide.
        state->goPrevious();
        QTRY_COMPARE(state->currentIndex(), 3);
        QTRY_VERIFY(!animation->property("running").toBool());
        QVERIFY(restsOn(3));
    }

    // Each row covers one set of fallbacks: everything present, a series lacking its backdrop and
    // title, and a movie with neither pictures nor rating. The index in "which" points into the
    // entries of the test below, so the two lists must stay in step.
    void slideShowsItsEntry_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("picture");  // "backdrop", "poster" or ""
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("rating");  // empty: no rating facts
        QTest::addColumn<QString>("label");
        QTest::newRow("movie with backdrop, rating 7, day") << 0 << "backdrop"
                                                            << "Titulo"
                                                            << "Filme"
                                                            << "Ver filme"
                                                            << "7.0"
                                                            << "TMDB TENDENCIA DO DIA";
        // The empty title gives way to the catalogue's, the missing backdrop to the poster, and
        // the rating 8.42 is shown with one decimal as 8.4.
        QTest::newRow("series without backdrop, empty title, week") << 1 << "poster"
                                                                    << "Titulo do catalogo"
                                                                    << "Serie"
                                                                    << "Ver serie"
                                                                    << "8.4"
                                                                    << "TMDB TENDENCIA DA SEMANA";
        // The period here is "month": anything but "day" gets the weekly label. Without either
        // picture the URL must be empty.
        QTest::newRow("without pictures, without rating, any other period")
            << 2 << ""
            << "Titulo"
            << "Filme"
            << "Ver filme"
            << ""
            << "TMDB TENDENCIA DA SEMANA";
    }
    void slideShowsItsEntry() {
        QFETCH(int, which);
        QFETCH(QString, picture);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(QString, rating);
        QFETCH(QString, label);
        const QList<Entry> entries{
            {.itemId = 11},
            {.itemId = 12,
             .type = "series",
             .title = "",
             .period = "week",
             .rating = 8.42,
             .backdrop = false},
            {.itemId = 13,
             .period = "month",
             .rating = std::nullopt,
             .backdrop = false,
             .poster = false},
        };
        auto* home = openWith(entries);
        QVERIFY(home);
        auto* banner = bannerOf(home);
        stateOfBanner(banner)->goTo(which);
        QTRY_COMPARE(stateOfBanner(banner)->currentIndex(), which);
        // The index can be right before the list has made the slide's item, so it is waited for
        // separately.
        QTRY_VERIFY(slideAt(banner, which));
        auto* slide = slideAt(banner, which);
        const QString url = item(slide, "trendingPicture")->property("url").toString();
        if (picture.isEmpty()) {
            QVERIFY(url.isEmpty());
        } else {
            QVERIFY2(url.contains("/images/" + picture + "/"), qPrintable(url));
            QVERIFY(url.startsWith(m_gateway->baseUrl()));
        }
        // The bucket stays "backdrops" even in the row where the poster stands in for the
        // backdrop.
        QCOMPARE(item(slide, "trendingPicture")->property("bucket").toString(),
                 QStringLiteral("backdrops"));
        QCOMPARE(textIn(slide, "trendingTitle"), title);
        QCOMPARE(textIn(slide, "trendingKind"), kind);
        QCOMPARE(textIn(slide, "trendingButton"), button);
        QCOMPARE(textIn(slide, "trendingLabel"), label);
        QCOMPARE(textIn(slide, "trendingYear"), QStringLiteral("2021"));
        // A missing rating hides its whole group, so the text is compared only when a rating is
        // expected.
        QCOMPARE(item(slide, "trendingRating")->isVisible(), !rating.isEmpty());
        if (!rating.isEmpty()) {
            QCOMPARE(textIn(slide, "trendingRatingText"), rating);
        }
    }

    void clickOpensTheTitlePageWithoutWaiting() {
        auto* home = openWith(five());
        QVERIFY(home);
        auto* banner = bannerOf(home);
        // Taken before the click, so that any reload of the continue-watching row caused by the
        // visit shows as a difference after the return.
        const int continueLoads = m_gateway->count(kContinue);
        click(item(slideAt(banner, 0), "trendingSlideArea"));
        QTRY_COMPARE(navigator()->depth(), 2);
        auto* page = navigator()->currentItem();
        // A type defined in QML gets a generated suffix after an underscore in its class name, so
        // only the part before it is compared.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()).section(u'_', 0, 0),
                 QStringLiteral("CatalogDetailView"));
        // Slide 0 is item 1. The page must receive the catalogue's item id and not the trending
        // entry's id, which is 300 here.
        QCOMPARE(page->property("item").value<CatalogItemModel>().id, 1);
        QVERIFY(navigator()->pop());
        QTRY_COMPARE(navigator()->depth(), 1);
        // Nobody waited for it: no refresh follows.
        QTRY_VERIFY(!stateOf(home)->catalog()->loading());
        QCOMPARE(m_gateway->count(kContinue), continueLoads);
        // The button opens it too.
        click(item(slideAt(banner, 0), "trendingButton"));
        QTRY_COMPARE(navigator()->depth(), 2);
        QVERIFY(navigator()->pop());
    }

    void verticalWheelOverTheBannerScrollsThePage() {
        auto* home = openWith(five());
        QVERIFY(home);
        QTRY_VERIFY(!stateOf(home)->catalog()->loading());
        auto* grid = item(home, QStringLiteral("catalogGrid"));
        auto* banner = bannerOf(home);
        // The page need not rest at zero, so the scroll is measured from where it starts.
        const qreal pageY = grid->property("contentY").toReal();
        // 120 is the angle of one ordinary wheel notch. Turned over the banner, it has to move the
        // page by 120 and leave the slides where they are.
        wheel(centreOf(banner), QPoint(0, -120));
        QTRY_COMPARE(grid->property("contentY").toReal(), pageY + 120);
        QCOMPARE(item(banner, QStringLiteral("trendingPages"))->property("contentX").toReal(), 0.0);
    }
};

QTEST_MAIN(TestTrendingBanner)
#include "tst_trending_banner.moc"
