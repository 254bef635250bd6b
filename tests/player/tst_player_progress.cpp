// Progress saving, the next-episode lookup and prompt, and the ending prompt, over a scripted
// screen with its own clock against the development gateway: a 2700 s episode is played to
// its end in fake time.

#include <QTest>
#include <memory>

#include "fake_gateway.h"
#include "player_actions_fake_host.h"
#include "run_task.h"
#include "service/desktop/sessao_service.h"
#include "store/demo_catalog.h"
#include "test_env.h"
#include "test_protection.h"
#include "view/player/player_progress_actions.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

namespace {

// Both names key the gateway's request log and its overrides, so a count of zero means something
// only while they match what the progress actions send.
const QString kSave = QStringLiteral("player_playback_progress_salvar");
const QString kNext = QStringLiteral("player_catalog_proximo_episodio");

// What the screen showed at one moment of the scripted playback.
struct Moment {
    // Rounded down: at 2'684'250 ms of 2'700'000 ms there are 15.75 s left and this holds 15.
    qint64 secondsLeft;
    bool nextPrompt;
    bool endingPrompt;
    // Empty while the matching prompt is hidden, which is how the countdown check skips moments
    // without a prompt.
    QString nextText;
    QString endingText;
};

}  // namespace

// Each case builds a fake host and its progress actions with makeHost, then moves the position
// through play or single position events. Outcomes are read from three places: the actions' own
// state, the host's record of closes and replacements, and the gateway's request log. Gateway,
// catalogue and session are set up once and shared, so init signs in again and cleanup empties the
// log and the overrides between cases.
class TestPlayerProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<TempUserDirs> m_dirs;
    std::unique_ptr<FakeGateway> m_gateway;
    std::shared_ptr<TestProtection> m_protection;
    // Filled once in initTestCase and stored again by signIn before each case, so a case may clear
    // the stored session freely.
    AuthSessionModel m_session;
    // m_series, m_movie and the source pointers below point into this catalogue, so it has to stay
    // in place as long as they are used. The cases also compare its ids with those the gateway
    // answers.
    devgw::DemoCatalog m_catalog;
    const devgw::DemoItem* m_series = nullptr;
    QList<const devgw::DemoSource*> m_episodes;
    const devgw::DemoSource* m_movieSource = nullptr;
    const devgw::DemoItem* m_movie = nullptr;

    // The actions are built on a reference to this host, so m_progress is declared after it and is
    // destroyed first.
    std::unique_ptr<FakePlayerHost> m_host;
    std::unique_ptr<PlayerProgressActions> m_progress;
    // Filled by play, one entry per step; makeHost empties it, and a case can clear it to look at
    // only part of a playback.
    QList<Moment> m_moments;

    // Season and episode are copied only when the catalogue has them. An absent number stays unset
    // instead of becoming 0, which matters because an episode without a number is a case of its
    // own.
    static CatalogSourceModel sourceOf(const devgw::DemoSource& s) {
        CatalogSourceModel source;
        source.id = s.id;
        source.itemId = s.itemId;
        source.rawTitle = s.rawTitle;
        source.groupTitle = s.groupTitle;
        source.categoryName = s.category;
        if (s.season) {
            source.seasonNumber = *s.season;
        }
        if (s.episode) {
            source.episodeNumber = *s.episode;
        }
        source.episodeTitle = s.episodeTitle;
        return source;
    }

    // Replaces the screen with a fresh one of the given type. The host gets its item and source
    // before the actions are built on it, and the duration comes last, once host and actions know
    // each other.
    void makeHost(const QString& type, CatalogSourceModel source, Ms duration) {
        // The old actions refer to the old host, so they must go before that host is replaced.
        m_progress.reset();
        m_host = std::make_unique<FakePlayerHost>();
        m_host->currentItem.id = source.itemId;
        m_host->currentItem.contentType = type;
        m_host->currentItem.title = QStringLiteral("Titulo");
        m_host->currentSource = std::move(source);
        m_progress = std::make_unique<PlayerProgressActions>(*m_host);
        // The link back from host to actions is a plain pointer; the test keeps the ownership.
        m_host->progress = m_progress.get();
        m_host->setDuration(duration);
        m_moments.clear();
    }
    // The first episode in order, so that a following one exists for the lookup to find.
    void makeEpisode() {
        makeHost(QStringLiteral("series"), sourceOf(*m_episodes.first()), 2'700'000ms);
    }

    // Plays from `from` to `to` in steps of `step` of fake time, letting the gateway answer
    // a lookup before the next step; every `saveEvery` the screen's timer saves.
    void play(Ms from, Ms to, Ms step = 250ms, Ms saveEvery = 15'000ms) {
        // Stops once the screen is being replaced or closed, as its position events do.
        for (Ms t = from; t <= to && m_host->active && !m_progress->openingNextEpisode() &&
                          !m_progress->closingAtEnd();
             t += step) {
            m_host->positionEvent(t);
            // Fake time would otherwise run ahead of the real answer, and the first moment with a
            // prompt would depend on the machine's speed.
            if (m_progress->nextEpisodeRequested() && !m_progress->nextEpisodeChecked()) {
                QVERIFY(waitUntil([&] { return m_progress->nextEpisodeChecked(); }));
            }
            // A saveEvery of 0 turns the timer off and is tested first, so the remainder is never
            // taken by zero. With the default 250 ms steps a save falls on every 60th step:
            // 15'000, 30'000 and so on.
            if (saveEvery > Ms(0) && t.count() > 0 && t.count() % saveEvery.count() == 0 &&
                m_host->active) {
                // Run to its end before the next step, so the log keeps the saves in playback
                // order.
                runTask(m_progress->saveProgress());
            }
            // Recorded after the position event has been handled, so the step that starts the next
            // episode is included, with its prompt already hidden.
            m_moments.append(
                {m_progress->wholeSecondsLeft(), m_progress->shouldShowNextEpisodePrompt(),
                 m_progress->shouldShowEndingPrompt(),
                 m_progress->shouldShowNextEpisodePrompt() ? m_progress->nextCountdownText()
                                                           : QString(),
                 m_progress->shouldShowEndingPrompt() ? m_progress->endingCountdownText()
                                                      : QString()});
        }
    }
    // The seconds left at which a prompt showed, first and last.
    QPair<qint64, qint64> shownRange(bool next) const {
        // A first value of -1 means the prompt never showed. Cases that expect no prompt compare
        // only that first value with it.
        qint64 first = -1, last = -1;
        for (const Moment& m : m_moments) {
            if (next ? m.nextPrompt : m.endingPrompt) {
                if (first < 0) {
                    first = m.secondsLeft;
                }
                last = m.secondsLeft;
            }
        }
        return {first, last};
    }
    // The positions in the order of the log, repeats included. A request without the field counts
    // as 0, which then fails the comparison instead of being dropped.
    QList<qint64> savedPositions() const {
        QList<qint64> out;
        for (const LoggedRequest& r : m_gateway->requests(kSave)) {
            out << qint64(r.json.value("position_seconds", 0));
        }
        return out;
    }
    // Blocks until the session is stored, so a save or lookup started right afterwards finds it.
    void signIn() { runTask(SessaoService::instance().save(m_session)); }

private Q_SLOTS:
    // The gateway comes first because the demo token is taken from it. The session is only filled
    // here; init does the storing.
    void initTestCase() {
        m_dirs = std::make_unique<TempUserDirs>();
        m_gateway = std::make_unique<FakeGateway>();
        m_gateway->useAsGateway();
        m_protection = std::make_shared<TestProtection>();
        // Must happen before the first signIn, which would otherwise write to whatever storage the
        // service had before.
        SessaoService::instance().useStorage(SessionStorageService(m_protection));
        m_session.accessToken = m_gateway->demoToken();
        m_session.sessionKind = QString::fromLatin1(AuthSessionModel::kSubscriber);
        for (const devgw::DemoItem& item : m_catalog.items()) {
            // Only a series with two or more episodes will do: the first is played and the second
            // is the expected answer of the lookup.
            if (!m_series && item.type == QLatin1String("series") &&
                m_catalog.episodesInOrder(item).size() >= 2) {
                m_series = &item;
                m_episodes = m_catalog.episodesInOrder(item);
            }
            if (!m_movie && item.type == QLatin1String("movie")) {
                m_movie = &item;
            }
        }
        // The cases dereference these pointers without asking. A failure in initTestCase makes Qt
        // Test skip the cases, so none of them runs with a null one.
        QVERIFY(m_series && m_movie);
        // The movie's source: the first source id the catalogue gives that title.
        for (qint64 id = 1; id < 100000 && !m_movieSource; ++id) {
            // Ids may have gaps, for which the catalogue gives null; the loop passes over them.
            const devgw::DemoSource* s = m_catalog.source(id);
            if (s && s->itemId == m_movie->id) {
                m_movieSource = s;
            }
        }
        QVERIFY(m_movieSource);
    }
    // Runs before every case and every data row, which also restores the session after a case that
    // cleared it.
    void init() { signIn(); }
    // Actions first, then the host they refer to.
    void cleanup() {
        m_progress.reset();
        m_host.reset();
        // No answer is on its way here: every case waits for the lookups and saves it starts.
        m_gateway->clearOverrides();
        // The counts in the cases are absolute, so the log must be empty when the next one starts.
        m_gateway->clearLog();
    }

    // Plays the whole 2700 s with the 15 s saves on, and checks in one run the lookup, the change
    // from one prompt to the other, the start of the next episode and the full list of saves.
    void episodeWithNextEpisode() {
        makeEpisode();
        play(0ms, 2'700'000ms);

        // One lookup, sent at 120 s left, with the episode's numbers.
        const auto lookups = m_gateway->requests(kNext);
        // Some 480 further steps lie between the lookup and the end, and none of them may send
        // another.
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(qint64(lookups[0].json.value("source_id", 0)), m_episodes[0]->id);
        QCOMPARE(qint64(lookups[0].json.value("episode_number", 0)),
                 qint64(*m_episodes[0]->episode));
        QVERIFY(m_progress->nextEpisode());
        QCOMPARE(m_progress->nextEpisode()->source.id, m_episodes[1]->id);

        // The ending prompt from 20 s to 16 s, then the next-episode prompt from 15 s.
        QCOMPARE(shownRange(false), (QPair<qint64, qint64>(20, 16)));
        // At 2'684'000 ms the whole seconds left are 16 and the ending prompt still shows; one
        // step later they are 15 and this prompt takes over. It ends at 2 because the step at
        // 2'698'250 ms, with 1.75 s left, already starts the next episode.
        QCOMPARE(shownRange(true), (QPair<qint64, qint64>(15, 2)));
        QStringList countdown;
        for (const Moment& m : m_moments) {
            // Four steps share each whole second, so the same text comes back up to four times;
            // only its first appearance is kept.
            if (!m.nextText.isEmpty() && !countdown.contains(m.nextText)) {
                countdown << m.nextText;
            }
        }
        const QString label = m_progress->nextEpisode()->label;
        QCOMPARE(countdown.first(), label + QStringLiteral(" em 15s"));
        QCOMPARE(countdown.last(), label + QStringLiteral(" em 2s"));
        // One text for each whole second from 15 down to 2.
        QCOMPARE(countdown.size(), 14);

        // At 1 s left: one save of the final position, then the next episode in place.
        QVERIFY(m_progress->openingNextEpisode());
        // Opening has begun when play returns, but the replacement comes only after the final save
        // has been answered.
        QVERIFY(waitUntil([&] { return !m_host->replacements.isEmpty(); }));
        QCOMPARE(m_host->replacements.size(), 1);
        QCOMPARE(m_host->replacements[0].second.id, m_episodes[1]->id);
        QCOMPARE(m_host->replacements[0].first.id, m_series->id);
        // The next episode takes over the same screen, so nothing is closed.
        QCOMPARE(m_host->closes, 0);
        QVERIFY(!m_progress->shouldShowNextEpisodePrompt());
        QVERIFY(!m_progress->shouldShowEndingPrompt());

        // Every 15 s, and the save before the next episode replaced this one.
        const QList<qint64> saved = savedPositions();
        // (less than 2 s left: the whole seconds left are 1)
        QCOMPARE(saved.last(), qint64(2698));
        // The timer gives 15, 30 and so on up to 2685, which is 179 saves; the final one at 2698
        // makes 180. Comparing the whole list also catches a doubled or missing save.
        QList<qint64> expected;
        for (qint64 s = 15; s < 2698; s += 15) {
            expected << s;
        }
        expected << 2698;
        QCOMPARE(saved, expected);
        for (const LoggedRequest& r : m_gateway->requests(kSave)) {
            // Holds for the final save too: it must still name the episode that was playing, not
            // the one about to replace it.
            QCOMPARE(qint64(r.json.value("duration_seconds", 0)), qint64(2700));
            QCOMPARE(qint64(r.json.value("source_id", 0)), m_episodes[0]->id);
        }
    }

    // Once autoplay is dismissed the screen must end as if there were no next episode: ending
    // prompt, countdown, a single close and no replacement.
    void cancelledAutoplayClosesAtTheEnd() {
        makeEpisode();
        // Starts with 140 s left, before the lookup is due, and stops with 10 s left, inside the
        // prompt's 15 s. The timer's saves are off.
        play(2'560'000ms, 2'690'000ms, 250ms, 0ms);
        QVERIFY(m_progress->shouldShowNextEpisodePrompt());
        m_progress->dismissNextEpisodePrompt();
        QVERIFY(!m_progress->shouldShowNextEpisodePrompt());
        // Dismissing hands the last seconds to the ending prompt, which stayed hidden while the
        // next-episode prompt was up.
        QVERIFY(m_progress->shouldShowEndingPrompt());
        QCOMPARE(m_progress->endingCountdownText(), QStringLiteral("O player fecha em 10s"));
        // Drops the moments before the dismissal, so the range checked below shows whether the
        // prompt came back afterwards.
        m_moments.clear();
        play(2'690'250ms, 2'700'000ms, 250ms, 0ms);
        // The close waits for its save, so it may still be under way when play stops.
        QVERIFY(waitUntil([&] { return !m_host->active; }));
        QCOMPARE(m_host->closes, 1);
        QVERIFY(m_host->replacements.isEmpty());
        QVERIFY(m_host->closedWith);
        // Closing happens with at most 1 s left, later than the start of a next episode, whose
        // save reads 2698.
        QCOMPARE(m_host->closedWith->positionSeconds, qint64(2699));
        QCOMPARE(shownRange(true).first, qint64(-1));
        // The dismissal did not set off another lookup.
        QCOMPARE(m_gateway->count(kNext), 1);
    }

    void endingWithoutNextEpisode_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withEpisodeNumber");
        QTest::addColumn<bool>("lookupFails");
        // How many lookups the gateway must have seen: 0 where none may be sent at all, 1 where it
        // is sent and answered with an error.
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QString>("heading");
        QTest::newRow("movie") << "movie" << true << false << 0 << "Filme finalizado";
        QTest::newRow("episode without number")
            << "series" << false << false << 0 << "Episodio finalizado";
        QTest::newRow("lookup fails") << "series" << true << true << 1 << "Episodio finalizado";
    }
    void endingWithoutNextEpisode() {
        QFETCH(QString, type);
        QFETCH(bool, withEpisodeNumber);
        QFETCH(bool, lookupFails);
        QFETCH(int, lookups);
        QFETCH(QString, heading);
        // This episode does have a successor in the catalogue, so its absence in the rows comes
        // from the missing number or the failing lookup alone.
        CatalogSourceModel source =
            type == QLatin1String("movie") ? sourceOf(*m_movieSource) : sourceOf(*m_episodes[0]);
        if (!withEpisodeNumber) {
            source.episodeNumber.reset();
        }
        if (lookupFails) {
            m_gateway->setOverride(kNext, Override::error(QStringLiteral("falhou")));
        }
        // Comes after the changes to the source, because the host gets its own copy here.
        makeHost(type, source, 2'700'000ms);
        play(2'560'000ms, 2'700'000ms, 250ms, 0ms);
        QVERIFY(waitUntil([&] { return !m_host->active; }));
        QCOMPARE(m_gateway->count(kNext), lookups);
        QCOMPARE(m_progress->endingHeading(), heading);
        // With nothing to play next the ending prompt keeps the whole stretch from 20 s, instead
        // of giving way at 15 s.
        QCOMPARE(shownRange(false), (QPair<qint64, qint64>(20, 1)));
        QCOMPARE(shownRange(true).first, qint64(-1));
        QCOMPARE(m_host->closes, 1);
        QVERIFY(m_host->closedWith);  // the closing save's record
        QCOMPARE(m_host->closedWith->positionSeconds, qint64(2699));
    }

    // The channel is given a 2700 s duration and a source with episode numbers on purpose, so only
    // its type can keep the lookup and the prompts away.
    void liveChannelNeverEnds() {
        makeHost(QStringLiteral("live"), sourceOf(*m_episodes[0]), 2'700'000ms);
        play(2'560'000ms, 2'700'000ms, 500ms, 0ms);
        QCOMPARE(m_gateway->count(kNext), 0);
        QCOMPARE(shownRange(false).first, qint64(-1));
        QCOMPARE(shownRange(true).first, qint64(-1));
        QCOMPARE(m_host->closes, 0);
    }

    // The last position is 2'698'000 ms. Closing depends on a position near enough to the end, and
    // none arrives, so the prompt stays up and the screen stays open.
    void streamEndingEarlyDoesNotClose() {
        makeHost(QStringLiteral("movie"), sourceOf(*m_movieSource), 2'700'000ms);
        play(2'690'000ms, 2'698'000ms, 500ms, 0ms);  // the stream stops with 2 s left
        QVERIFY(m_progress->shouldShowEndingPrompt());
        QCOMPARE(m_host->closes, 0);
    }

    // A lookup tried without a session must not use up the one attempt: after signing in, the next
    // position sends it.
    void noSessionRetriesTheLookup() {
        runTask(SessaoService::instance().clear());
        makeEpisode();
        play(2'570'000ms, 2'690'000ms, 500ms, 0ms);
        QCOMPARE(m_gateway->count(kNext), 0);
        // The attempt counts as checked, which lets the ending prompt show, but no longer as
        // requested, which leaves the way open for another try.
        QVERIFY(!m_progress->nextEpisodeRequested());
        QVERIFY(m_progress->nextEpisodeChecked());
        QCOMPARE(shownRange(false).first, qint64(20));  // the ending prompt may show
        signIn();
        play(2'690'500ms, 2'691'000ms, 500ms, 0ms);
        // Waits for the episode itself, since the checked flag was already true before signing in
        // and proves nothing here.
        QVERIFY(waitUntil([&] { return m_progress->nextEpisode().has_value(); }));
        // A new position, with 8.5 s left, so the prompt is judged with the answer in hand.
        m_host->positionEvent(2'691'500ms);
        QCOMPARE(m_gateway->count(kNext), 1);
        QVERIFY(m_progress->nextEpisode());
        QVERIFY(m_progress->shouldShowNextEpisodePrompt());
    }

    // Twenty positions within 190 ms of fake time, all about 110 s before the end, arrive before
    // the delayed answer. The first must mark the lookup as requested before it waits, or each of
    // the others would send its own.
    void aBurstOfPositionsLooksUpOnce() {
        makeEpisode();
        m_gateway->setOverride(kNext, Override::delayed(150));
        for (int i = 0; i < 20; ++i) {
            m_host->positionEvent(Ms(2'590'000 + i * 10));
        }
        QVERIFY(waitUntil([&] { return m_progress->nextEpisodeChecked(); }));
        QCOMPARE(m_gateway->count(kNext), 1);
        // Seeking back hides the prompt again but does not look up again.
        m_host->positionEvent(2'690'000ms);
        QVERIFY(m_progress->shouldShowNextEpisodePrompt());
        m_host->positionEvent(1'000'000ms);
        QVERIFY(!m_progress->shouldShowNextEpisodePrompt());
        m_host->positionEvent(2'600'000ms);
        // The lookup step of that position, run to its end: a second lookup would be logged.
        runTask(m_progress->maybeLoadNextEpisode());
        QCOMPARE(m_gateway->count(kNext), 1);
        // With 12 s left the prompt returns from the answer kept since the first lookup.
        m_host->positionEvent(2'688'000ms);
        QVERIFY(m_progress->shouldShowNextEpisodePrompt());
    }

    // An answer that arrives once the screen is no longer active must leave the state alone,
    // without even marking the lookup as checked.
    void lookupAnsweredAfterCloseChangesNothing() {
        makeEpisode();
        m_gateway->setOverride(kNext, Override::heldBack());
        // Sets the position on the controller directly instead of through a position event, so the
        // only lookup is the one started on the next line, whose task the case holds and can run
        // to its end.
        m_host->controller.update([](PlayerSessionController& c) { c.setPosition(2'590'000ms); });
        QCoro::Task<void> lookup = m_progress->maybeLoadNextEpisode();
        // The request has to be at the gateway before the screen goes inactive; otherwise the case
        // would test a lookup that was never sent.
        QVERIFY(waitUntil([&] { return m_gateway->heldCount() == 1; }));
        m_host->active = false;
        QCOMPARE(m_gateway->releaseHeld(), 1);
        runTask(std::move(lookup));  // the answer has been handled
        QCOMPARE(m_gateway->count(kNext), 1);
        QVERIFY(!m_progress->nextEpisode());
        QVERIFY(!m_progress->nextEpisodeChecked());
    }

    // Two presses in a row, then a position at the very end: three reasons to close, and one
    // close.
    void endingButtonClosesOnce() {
        makeHost(QStringLiteral("movie"), sourceOf(*m_movieSource), 2'700'000ms);
        m_host->positionEvent(2'690'000ms);
        m_progress->dismissEndingPromptAndClose();
        m_progress->dismissEndingPromptAndClose();
        QVERIFY(waitUntil([&] { return !m_host->active; }));
        // Made active again so that an inactive host cannot be what stops the last position from
        // closing; the actions must remember it themselves.
        m_host->active = true;
        m_host->positionEvent(2'700'000ms);
        QCOMPARE(m_host->closes, 1);
    }

    // Two presses and then the automatic start at 0.5 s left compete; the first one has to win
    // before it waits for its save.
    void playNextNowStartsOnce() {
        makeEpisode();
        play(2'580'000ms, 2'690'000ms, 500ms, 0ms);
        // A QCoro task starts running when it is called, so the first press is already under way
        // when the second is made.
        QCoro::Task<void> first = m_progress->playNextEpisodeNow();
        QCoro::Task<void> second = m_progress->playNextEpisodeNow();
        m_host->positionEvent(2'699'500ms);
        // Both presses run to their end: a second start would save and replace again.
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(m_host->replacements.size(), 1);
        // The timer's saves are off in this case, so the one save is the one made before the
        // replacement.
        QCOMPARE(m_gateway->count(kSave), 1);
    }

    void saveSendsNothing_data() {
        QTest::addColumn<qint64>("positionMs");
        // -1 keeps the episode's own id; 0 and above replace it.
        QTest::addColumn<qint64>("sourceId");
        QTest::addColumn<bool>("signedIn");
        // 600 ms are zero whole seconds, and a save needs at least one.
        QTest::newRow("under a second") << qint64(600) << qint64(-1) << true;
        QTest::newRow("source id 0") << qint64(60'000) << qint64(0) << true;
        QTest::newRow("no session") << qint64(60'000) << qint64(-1) << false;
    }
    void saveSendsNothing() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, sourceId);
        QFETCH(bool, signedIn);
        makeEpisode();
        if (sourceId >= 0) {
            m_host->currentSource.id = sourceId;
        }
        if (!signedIn) {
            runTask(SessaoService::instance().clear());
        }
        m_host->positionEvent(Ms(positionMs));
        // A save that sends nothing also returns nothing, so the caller cannot take it for a
        // stored position.
        QVERIFY(!runTask(m_progress->saveProgress()));
        QCOMPARE(m_gateway->count(kSave), 0);
    }

    // Unlike the cases that send nothing, the request does reach the gateway here; the error
    // answer is what leaves the result empty.
    void failedSaveGivesNothing() {
        makeEpisode();
        m_gateway->setOverride(kSave, Override::error(QStringLiteral("erro"), 500));
        m_host->positionEvent(60'400ms);
        QVERIFY(!runTask(m_progress->saveProgress()));
        QCOMPARE(m_gateway->count(kSave), 1);
    }

    // A channel without a length still saves, with 0 as its duration, and 42'900 ms is cut down to
    // 42 s, not rounded to 43.
    void liveSavesWithDurationZero() {
        makeHost(QStringLiteral("live"), sourceOf(*m_episodes[0]), 0ms);
        m_host->positionEvent(42'900ms);
        QVERIFY(runTask(m_progress->saveProgress()));
        const auto saves = m_gateway->requests(kSave);
        // The default of -1 keeps a missing field from passing as the expected 0.
        QCOMPARE(qint64(saves[0].json.value("duration_seconds", -1)), qint64(0));
        QCOMPARE(qint64(saves[0].json.value("position_seconds", -1)), qint64(42));
    }

    void nextTitleFallsBackToTheRawTitle() {
        makeEpisode();
        // The title consists of blanks only, which must count as no title; the raw title then
        // takes its place.
        m_gateway->setOverride(kNext, Override::success(devgw::Json::parse(R"({"has_next": true,
                "item": {"id": 5}, "source": {"id": 11, "item_id": 5, "raw_title": "S01E02 Bruto"},
                "label": "T1 E2", "title": "   "})")));
        play(2'580'000ms, 2'690'000ms, 1000ms, 0ms);
        QCOMPARE(m_progress->nextTitle(), QStringLiteral("S01E02 Bruto"));
        // The countdown is built from the label, so the blank title does not affect it.
        QCOMPARE(m_progress->nextCountdownText(), QStringLiteral("T1 E2 em 10s"));
        // 10 s left of the prompt's 15 s.
        QCOMPARE(m_progress->nextFraction(), 10.0 / 15.0);
    }
};

// The screen is a fake, so an application without a GUI is enough; it still supplies the event
// loop that the gateway's answers need.
QTEST_GUILESS_MAIN(TestPlayerProgress)
#include "tst_player_progress.moc"
