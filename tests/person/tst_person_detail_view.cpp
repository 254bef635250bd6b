// The person page, real QML offscreen against the development gateway: the loading view
// with the caller's picture, the failure panel alone with its retry, the loaded content
// with its hero and credit rows, the ways out, and the title pages opened from it.

#include <QSignalSpy>
#include <QTest>

#include "person_page_fixture.h"
#include "service/gateway/api_exception.h"
#include "utils/json_read.h"
#include "view/person/person_detail_rules.h"
#include "view/person/person_detail_view_state.h"
#include "view/person/person_page_launcher.h"
#include "view/title_detail/catalog_detail_launcher.h"
#include "view/title_detail/catalog_detail_view_state.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Shared by the overrides, the call counts and the request log, so a case that replaces an answer
// and then counts the calls speaks of the same operation.
const QString kPersonOp = QStringLiteral("player_person_detalhe");

// Null for a null page, and also when the property holds no PersonDetailViewState. Callers
// dereference the result at once, so they check the page first.
PersonDetailViewState* stateOf(QQuickItem* page) {
    return page ? page->property("viewState").value<PersonDetailViewState*>() : nullptr;
}

// A missing item gives a marker instead of a null dereference, so a failed comparison names what
// was not found: "personName" reads as "<no personName>".
QString textOf(QQuickItem* root, const QString& name) {
    QQuickItem* item = namedItem(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

devgw::Json answer(const QString& text) {
    return devgw::Json::parse(text.toStdString());
}

}  // namespace

// Each case sets the gateway's answer first and opens the page after, because opening the page
// sends the request. The cases then read the view state and the QML items found by object name.
// The state moves ahead of the items: a phase can already be "content" while the view for it is
// still being built, so items are mostly polled with QTRY. One fixture serves the whole program,
// and init and cleanup run around every data row, so the rows of failureAndRetry do not share a
// page.
class TestPersonDetailView : public QObject {
    Q_OBJECT

    PersonPageFixture f;

    // Opens the person page above the current route, as a person card does.
    QQuickItem* openPerson(qint64 tmdbId, const QString& name, const QString& picture) {
        // The host is shown only when there is none yet. A case that has already pushed routes
        // keeps them, and the person page lands on top, which titlesStackAboveAndHomeIsOneStep
        // relies on.
        if (!f.host && !f.showHost()) {
            return nullptr;
        }
        const int depth = f.navigator()->depth();
        // An empty picture is passed as no value at all, so the page sees "no picture from the
        // caller" and not an empty address.
        if (!openPersonPage(*f.navigator(), f.session(), tmdbId, name,
                            picture.isEmpty() ? std::nullopt : std::optional<QString>(picture))) {
            return nullptr;
        }
        // If no route was added, currentItem would be the page below, and the case would go on to
        // test the wrong page. Exactly one more route is required.
        return f.navigator()->depth() == depth + 1 ? f.navigator()->currentItem() : nullptr;
    }

    // Opens a demo person with the catalogue's own name and picture and waits for the "content"
    // phase. A failed opening and a load that never ends both give null, so one check by the
    // caller covers both. The content items may still come later.
    QQuickItem* openLoaded(int person) {
        QQuickItem* page = openPerson(PersonPageFixture::tmdbIdOf(person),
                                      f.catalog().people().value(person), f.personPicture(person));
        if (!page || !waitUntil([&] { return stateOf(page)->phase() == "content"; })) {
            return nullptr;
        }
        return page;
    }

private Q_SLOTS:
    void initTestCase() { f.startProgram("tst_person_detail_view"); }
    void init() { f.startCase(); }
    // answerWithoutAPerson also calls endCase halfway through, so it runs twice in that case and
    // has to bear the second call.
    void cleanup() { f.endCase(); }

    // A slow answer: the loading view with the caller's picture and the way out; then the
    // content, which holds the keyboard focus.
    void slowAnswerShowsTheLoadingView() {
        // The answer stays at the gateway until releaseHeld, so the loading view can be examined
        // without racing the reply.
        f.gateway->setOverrideOnce(kPersonOp, Override::heldBack());
        const int person = f.demoPerson([](int p) { return p % 10 != 0; });
        const QString picture = f.personPicture(person);
        QQuickItem* page = openPerson(PersonPageFixture::tmdbIdOf(person),
                                      f.catalog().people().value(person), picture);
        QVERIFY(page);
        auto* state = stateOf(page);
        // No waiting here: the held answer cannot move the phase on. The view's items are polled
        // because they may be created later.
        QCOMPARE(state->phase(), QStringLiteral("loading"));
        QQuickItem* loading = nullptr;
        QTRY_VERIFY((loading = namedItem(page, "personInitialLoading")) != nullptr);
        // Looked up inside the loading view, so a backdrop elsewhere on the page cannot satisfy
        // the check. Nothing has been answered yet, so this address can only be the caller's.
        QCOMPARE(namedItem(loading, "personBackdropImage")->property("url").toString(), picture);
        QCOMPARE(textOf(loading, "loadingText"), QStringLiteral("Abrindo ficha..."));
        QVERIFY(namedItem(loading, "personBackButton"));
        QVERIFY(namedItem(loading, "personHomeButton"));
        // Checked here and again once the content is up: replacing one view by the other must not
        // take the keyboard away from the page.
        QTRY_VERIFY(page->hasActiveFocus());

        // The request has to reach the gateway before the release, which otherwise would have
        // nothing to let go.
        QTRY_COMPARE(f.gateway->heldCount(), 1);
        f.gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("content"));
        QTRY_VERIFY(!namedItem(page, "personInitialLoading"));
        QVERIFY(namedItem(page, "personFloatingButtons"));
        QVERIFY(page->hasActiveFocus());
        const LoggedRequest request = f.gateway->requests(kPersonOp).first();
        // A request without the field reads as 0, which fails against the person's id.
        QCOMPARE(request.json.value("tmdb_person_id", 0), PersonPageFixture::tmdbIdOf(person));
    }

    // Each failure shows its message alone on the page with "Tentar novamente"; a second
    // failure shows the new message; a retry shows the loading view until the content.
    void failureAndRetry_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // In this row the message is both what the gateway sends and what the page must show. In
        // the other two the text is the client's own, and the gateway never sends it.
        QTest::newRow("gateway error") << "error"
                                       << "Pessoa indisponivel no momento.";
        QTest::newRow("malformed answer")
            << "malformed" << QString::fromLatin1(JsonTypeError::kMessage);
        QTest::newRow("server down") << "status"
                                     << "Servidor indisponivel no momento.";
    }

    void failureAndRetry() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The malformed answer is valid JSON of the wrong shape: the credit's "item" is a string
        // where a record is expected. The last branch answers with status 503 and an empty object,
        // so it is the status that makes the load fail.
        Override failing = kind == QLatin1String("error") ? Override::error(message)
                           : kind == QLatin1String("malformed")
                               ? Override::success(answer(R"({"credits": [{"item": "O Eco"}]})"))
                               : Override::body(503, "{}");
        // Valid for one request only. Each later step of the case sets its own answer before the
        // click that asks for it.
        f.gateway->setOverrideOnce(kPersonOp, failing);
        const int person = f.demoPerson([](int p) { return p % 10 != 0; });
        QQuickItem* page = openPerson(PersonPageFixture::tmdbIdOf(person), QStringLiteral("Lia"),
                                      f.personPicture(person));
        QVERIFY(page);
        auto* state = stateOf(page);
        QTRY_COMPARE(state->phase(), QStringLiteral("failed"));
        QQuickItem* error = nullptr;
        QTRY_VERIFY((error = namedItem(page, "personConnectionError")) != nullptr);
        QCOMPARE(textOf(error, "errorStateTitle"), QStringLiteral("Falha de conexao"));
        QCOMPARE(textOf(error, "errorStateMessage"), message);
        QQuickItem* retry = namedItem(error, "retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Tentar novamente"));
        // The failure is alone: no backdrop, no way-out buttons.
        QVERIFY(!namedItem(page, "personBackdrop"));
        QVERIFY(!namedItem(page, "personFloatingButtons"));

        // Set before the click, since the click sends the next request. The text differs from the
        // first message, so a panel that kept the old one cannot pass.
        f.gateway->setOverrideOnce(kPersonOp, Override::error(QStringLiteral("Tente mais tarde.")));
        f.click(retry);
        // The first load and one retry make two requests.
        QTRY_COMPARE(f.gateway->count(kPersonOp), 2);
        QTRY_COMPARE(state->errorMessage(), QStringLiteral("Tente mais tarde."));
        QTRY_COMPARE(textOf(page, "errorStateMessage"), QStringLiteral("Tente mais tarde."));

        // Held back again so that the loading view stays up long enough to be checked after the
        // second retry.
        f.gateway->setOverrideOnce(kPersonOp, Override::heldBack());
        // Looked up afresh: the failure panel leaves the page while a retry is loading, so the
        // item found for the first click may no longer exist.
        f.click(namedItem(page, "retryButton"));
        QTRY_VERIFY(namedItem(page, "personInitialLoading") != nullptr);
        QCOMPARE(state->phase(), QStringLiteral("loading"));
        QVERIFY(!namedItem(page, "personConnectionError"));
        QTRY_COMPARE(f.gateway->heldCount(), 1);
        f.gateway->releaseHeld();
        QTRY_COMPARE(state->phase(), QStringLiteral("content"));
        QTRY_VERIFY(namedItem(page, "personDetailContent") != nullptr);
        // The page was opened as "Lia", so the catalogue's name here shows that the loaded record
        // takes over from the caller's name.
        QCOMPARE(textOf(page, "personName"), f.catalog().people().value(person));
    }

    // Escape closes the page from the failure view too, one route per press.
    void escapeOnTheFailureViewCloses() {
        // Stays in force for the whole case, unlike the one-time overrides, so no later request
        // could bring the content.
        f.gateway->setOverride(kPersonOp, Override::error(QStringLiteral("Nao.")));
        QQuickItem* page = openPerson(100001, QStringLiteral("Lia"), QString());
        QVERIFY(page);
        QTRY_VERIFY(namedItem(page, "personConnectionError") != nullptr);
        // The key press goes to whatever has the focus, so Escape is sent only once the page has
        // it.
        QTRY_VERIFY(page->hasActiveFocus());
        QCOMPARE(f.navigator()->depth(), 2);
        f.key(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->depth(), 1);
        // With only the first route left, Escape pops nothing.
        f.key(Qt::Key_Escape);
        QCOMPARE(f.navigator()->depth(), 1);
    }

    // The loaded page: backdrop and portrait share the chosen picture; the hero's facts;
    // both rows with their texts.
    void contentOfADemoPerson() {
        // A person with a picture of their own, four alternative names and a biography.
        const int person = f.demoPerson([](int p) {
            // The case reads the biography, birthday, place of birth and popularity without
            // checking for them, so the filter must pick a person who has them all. The smallest
            // index that passes is 9: 0 fails p % 10, 3 fails p % 4 (it leaves 3) and 6 fails p %
            // 5 (it leaves 1).
            return p % 3 == 0 && p % 10 != 0 && p % 4 != 3 && p % 5 != 1 && p % 6 != 5 &&
                   p % 7 != 3;
        });
        QVERIFY(person >= 0);
        QQuickItem* page = openLoaded(person);
        QVERIFY(page);
        auto* state = stateOf(page);
        const auto& record = *state->record();
        QTRY_VERIFY(namedItem(page, "personDetailContent") != nullptr);

        QCOMPARE(textOf(page, "personName"), record.person->name);
        QCOMPARE(textOf(page, "personDepartment"),
                 person_detail::departmentLabel(record.person->knownForDepartment));
        // With three names or fewer the cut below would not show. Four names A, B, C and D must
        // give "A  |  B  |  C".
        QCOMPARE(record.person->alsoKnownAs.size(), 4);
        QCOMPARE(textOf(page, "personAlternativeNames"),
                 QStringList(record.person->alsoKnownAs.mid(0, 3)).join(QStringLiteral("  |  ")));
        // The page drops white space around the biography, so the record's text is trimmed before
        // comparing.
        QCOMPARE(textOf(page, "personBiography"), record.person->biography->trimmed());
        // A queued person would get the "Atualizando" pill as well, and the count of three below
        // would not hold.
        QVERIFY(!state->queued());
        QCOMPARE(namedItem(page, "personBiography")->property("textFormat").toInt(),
                 int(Qt::PlainText));
        QCOMPARE(namedItem(page, "personBiography")->property("maximumLineCount").toInt(), 8);
        // The portrait keeps a 2:3 shape: 292 * 1.5 = 438. A change to one side needs the other
        // changed too.
        QCOMPARE(namedItem(page, "personPortrait")->width(), 292.0);
        QCOMPARE(namedItem(page, "personPortrait")->height(), 438.0);
        QVERIFY(namedItem(page, "personFactsPanel")->width() <= 860.0);

        // The picture's address is built from the demo index, not from the TMDb id that the page
        // was opened with.
        const QString picture =
            f.gateway->baseUrl() + QStringLiteral("/images/person/%1.jpg").arg(person);
        QCOMPARE(state->pictureUrl(), picture);
        QCOMPARE(namedItem(page, "personPortraitImage")->property("url").toString(), picture);
        QCOMPARE(namedItem(page, "personBackdropImage")->property("url").toString(), picture);

        QStringList pills;
        // The pills are compared by position: year of birth, place of birth, popularity. A new
        // pill or another order breaks the checks below.
        for (QQuickItem* pill : allNamed(page, "personMetaPillValue")) {
            pills.append(pill->property("text").toString());
        }
        QCOMPARE(pills.size(), 3);
        // The birthday is written year first, so its first four characters are the year:
        // "1975-03-02" gives "1975".
        QCOMPARE(pills.first(), record.person->birthday->left(4));
        QCOMPARE(pills.at(1), *record.person->placeOfBirth);
        // One decimal: a popularity of 12.34 shows as "12.3".
        QCOMPARE(pills.at(2), QString::number(*record.person->popularity, 'f', 1));

        QQuickItem* local = namedItem(page, "localCreditsSection");
        QQuickItem* tmdb = namedItem(page, "tmdbCreditsSection");
        QCOMPARE(textOf(local, "creditsTitle"), QStringLiteral("Na sua biblioteca"));
        QCOMPARE(textOf(local, "creditsSubtitle"),
                 QStringLiteral("Filmes e series desta pessoa no seu catalogo"));
        QCOMPARE(textOf(tmdb, "creditsTitle"), QStringLiteral("Filmografia TMDb"));
        QCOMPARE(textOf(tmdb, "creditsSubtitle"),
                 QStringLiteral("Participacoes conhecidas, mesmo fora da biblioteca"));
        // The totals come from the sections' own count and not from the cards found, of which only
        // the first is compared.
        QCOMPARE(local->property("count").toInt(), int(record.credits.size()));
        QCOMPARE(tmdb->property("count").toInt(), int(record.tmdbCredits.size()));
        // Cards can appear after their section, and first() must not be called on an empty list,
        // so the wait comes before it.
        QTRY_VERIFY(!allNamed(local, "localCreditCard").isEmpty());
        QCOMPARE(textOf(allNamed(local, "localCreditCard").first(), "creditTitle"),
                 record.credits.first().item.title);
        QTRY_VERIFY(!allNamed(tmdb, "tmdbCreditCard").isEmpty());
        QCOMPARE(textOf(allNamed(tmdb, "tmdbCreditCard").first(), "creditTitle"),
                 record.tmdbCredits.first().title);
    }

    // A queued person: the biography and filmography placeholders, "Atualizando".
    void queuedPersonShowsPlaceholders() {
        const int person = f.demoPerson([](int p) { return devgw::DemoPeople::queued(p); });
        QVERIFY(person >= 0);
        QQuickItem* page = openLoaded(person);
        QVERIFY(page);
        QTRY_VERIFY(namedItem(page, "personDetailContent") != nullptr);
        QCOMPARE(textOf(page, "personBiography"),
                 QString::fromLatin1(person_detail::kQueuedBiography));
        QStringList pills;
        for (QQuickItem* pill : allNamed(page, "personMetaPillValue")) {
            pills.append(pill->property("text").toString());
        }
        // Only the last pill is compared, because the facts before it depend on which queued
        // person was found.
        QCOMPARE(pills.last(), QStringLiteral("Atualizando"));
        QQuickItem* tmdb = namedItem(page, "tmdbCreditsSection");
        QVERIFY(namedItem(tmdb, "personEmptyStrip")->isVisible());
        QCOMPARE(textOf(tmdb, "personEmptyStripText"),
                 QString::fromLatin1(person_detail::kTmdbEmptyQueued));
        // The strip takes the place of the list; the two are not shown together.
        QVERIFY(!namedItem(tmdb, "creditsList"));
        // The catalogue credits are there already.
        QVERIFY(namedItem(namedItem(page, "localCreditsSection"), "creditsList"));
    }

    // No person record: the caller's name and picture, "Pessoa", no names, no pills but
    // "Atualizando", the placeholder biography; markup from outside stays text.
    void answerWithoutAPerson() {
        // A "person" that is a string counts as no person and the load still succeeds, whereas a
        // credit whose "item" is a string fails it in failureAndRetry. The queued flag accounts
        // for the single pill expected below.
        f.gateway->setOverride(kPersonOp,
                               Override::success(answer(R"({"person": "x", "queued": true})")));
        const QString picture = f.gateway->baseUrl() + QStringLiteral("/images/person/3.jpg");
        QQuickItem* page = openPerson(100003, QStringLiteral("Nome do Chamador"), picture);
        QVERIFY(page);
        QTRY_VERIFY(namedItem(page, "personDetailContent") != nullptr);
        QCOMPARE(textOf(page, "personName"), QStringLiteral("Nome do Chamador"));
        QCOMPARE(textOf(page, "personDepartment"), QStringLiteral("Pessoa"));
        QVERIFY(!namedItem(page, "personAlternativeNames")->isVisible());
        QCOMPARE(allNamed(page, "personMetaPillValue").size(), 1);
        QCOMPARE(textOf(page, "personBiography"),
                 QString::fromLatin1(person_detail::kQueuedBiography));
        QCOMPARE(namedItem(page, "personPortraitImage")->property("url").toString(), picture);
        QCOMPARE(textOf(namedItem(page, "localCreditsSection"), "personEmptyStripText"),
                 QStringLiteral("Nenhuma participacao encontrada na biblioteca."));

        // Ends the first half, so that the second one opens its page afresh and not above the
        // first.
        f.endCase();
        const QString markup = QStringLiteral("<b>Forte</b> <img src=\"file:///etc/hostname\">");
        devgw::Json dados =
            answer(R"({"person": {"id": 1, "tmdb_person_id": 3, "name": "<i>Lia</i>"}})");
        // Assigned as a value and not written into the JSON literal, so the quotes in the markup
        // need no escaping.
        dados["person"]["biography"] = markup.toStdString();
        f.gateway->setOverride(kPersonOp, Override::success(dados));
        // With no name or picture from the caller, the name shown can only be the record's, and
        // the portrait has no source left.
        page = openPerson(100003, QString(), QString());
        QVERIFY(page);
        QTRY_VERIFY(namedItem(page, "personDetailContent") != nullptr);
        QCOMPARE(textOf(page, "personBiography"), markup);
        QCOMPARE(textOf(page, "personName"), QStringLiteral("<i>Lia</i>"));
        // Equal text alone does not show how it is drawn; the plain format is what keeps the tags
        // from being interpreted and the image from being fetched.
        for (const char* name : {"personBiography", "personName", "personDepartment"}) {
            QCOMPARE(namedItem(page, name)->property("textFormat").toInt(), int(Qt::PlainText));
        }
        // No picture anywhere: the person icon.
        QCOMPARE(namedItem(page, "personPortraitImage")->property("url").toString(), QString());
        QCOMPARE(textOf(namedItem(page, "tmdbCreditsSection"), "personEmptyStripText"),
                 QString::fromLatin1(person_detail::kTmdbEmpty));
    }

    // home -> title -> person -> title: the person page's catalogue card stacks the title
    // page above it; back returns to the person page; "Início" goes home in one step.
    void titlesStackAboveAndHomeIsOneStep() {
        // Called directly because this case pushes a title page before openPerson, which would
        // otherwise show the host.
        QVERIFY(f.showHost());
        const int person = f.demoPerson([](int p) { return !devgw::DemoPeople::queued(p); });
        QVERIFY(person >= 0);
        // The title the person is found in, opened from "home".
        qint64 titleId = 0;
        for (const auto& item : f.catalog().items()) {
            for (const auto& credit : item.credits) {
                // Zero means "none yet", so the first match is kept although the loops run on.
                // Titles enriched later are passed over.
                if (credit.person == person && !titleId && !item.enrichedLater) {
                    titleId = item.id;
                }
            }
        }
        CatalogItemModel item;
        item.id = titleId;
        item.title = f.catalog().item(titleId)->title;
        f.navigator()->pushPage(QString::fromLatin1(kCatalogDetailViewComponent),
                                catalogDetailRouteProperties(f.session(), item));
        QCOMPARE(f.navigator()->depth(), 2);
        QQuickItem* title = f.navigator()->currentItem();

        QQuickItem* page = openLoaded(person);
        QVERIFY(page);
        QCOMPARE(f.navigator()->depth(), 3);
        // Positions count from zero: home is 0, the title 1, the person 2. The same item must
        // still be there, so the title page was covered and not replaced.
        QCOMPARE(f.navigator()->itemAt(1), title);
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = namedItem(namedItem(page, "localCreditsSection"), "localCreditCard")) !=
                    nullptr);
        // Scrolled so that the card is in the window.
        namedItem(page, "personScroll")->setProperty("contentY", 360);
        // A card that has not been laid out has no height, so its lower edge would say nothing.
        // Once it has one, that edge must lie above the bottom of the window for the click to
        // land.
        QTRY_VERIFY(card->height() > 0 &&
                    card->mapToScene(QPointF(0, card->height())).y() < f.window->height());
        QVERIFY(f.clickWhenSettled(card));
        QTRY_COMPARE(f.navigator()->depth(), 4);
        QQuickItem* opened = f.navigator()->currentItem();
        auto* openedState = opened->property("viewState").value<CatalogDetailViewState*>();
        QVERIFY(openedState);
        // The page opened is that of the person's first credit, which need not be the title this
        // case started from.
        QCOMPARE(openedState->itemValue().value<CatalogItemModel>().id,
                 stateOf(page)->record()->credits.first().item.id);
        QTRY_COMPARE(openedState->phase(), QStringLiteral("loaded"));

        // Closing that title page comes back to the person page, as it was.
        f.key(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->depth(), 3);
        // The same item, still in "content": the person page was kept alive under the title page
        // and not built again.
        QCOMPARE(f.navigator()->currentItem(), page);
        QCOMPARE(stateOf(page)->phase(), QStringLiteral("content"));

        f.click(namedItem(page, "personHomeButton"));
        QTRY_COMPARE(f.navigator()->depth(), 1);

        // Again, "Início" from a title page over the person page: one step too.
        page = nullptr;
        f.navigator()->pushPage(QString::fromLatin1(kCatalogDetailViewComponent),
                                catalogDetailRouteProperties(f.session(), item));
        page = openLoaded(person);
        QVERIFY(page);
        // Opens the first catalogue credit through the state, since the click on a card has been
        // covered above.
        stateOf(page)->openCredit(0);
        QTRY_COMPARE(f.navigator()->depth(), 4);
        // Created only now, at depth 4, so it records nothing but goHome. Going from 4 to 1 in one
        // step gives one signal; popping page by page would give three.
        QSignalSpy depth(f.navigator(), &Navigator::depthChanged);
        f.navigator()
            ->currentItem()
            ->property("viewState")
            .value<CatalogDetailViewState*>()
            ->goHome();
        QCOMPARE(f.navigator()->depth(), 1);
        QCOMPARE(depth.count(), 1);
    }

    // "Voltar" pops the page; a load that ends after the page has gone changes nothing.
    void backAndALateAnswer() {
        f.gateway->setOverrideOnce(kPersonOp, Override::heldBack());
        QQuickItem* page = openPerson(100005, QStringLiteral("Lia"), QString());
        QVERIFY(page);
        // Guarded pointers turn null when their objects are destroyed, which is what the case
        // waits for; plain pointers would be left dangling.
        QPointer<PersonDetailViewState> state = stateOf(page);
        QPointer<PersonDetailController> controller = state->controller();
        QTRY_COMPARE(f.gateway->heldCount(), 1);
        QQuickItem* back = nullptr;
        QTRY_VERIFY((back = namedItem(page, "personBackButton")) != nullptr);
        f.click(back);
        QTRY_COMPARE(f.navigator()->depth(), 1);
        // Polled because the objects may be deleted some time after the route has been popped.
        QTRY_VERIFY(state.isNull() && controller.isNull());
        // One answer let go proves that the request was still pending when its page went away, so
        // the reply really comes late.
        QCOMPARE(f.gateway->releaseHeld(), 1);
        // The page below is untouched, and the next person page loads as usual.
        QCOMPARE(f.navigator()->depth(), 1);
        // The held answer was for one request, so the same person now gets the normal reply.
        page = openPerson(100005, QStringLiteral("Lia"), QString());
        QVERIFY(page);
        QTRY_COMPARE(stateOf(page)->phase(), QStringLiteral("content"));
    }
};

QTEST_MAIN(TestPersonDetailView)
#include "tst_person_detail_view.moc"
