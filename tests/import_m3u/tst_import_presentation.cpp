// What the import panels show, as tables: status rows, card titles and tones, the header,
// the badge, the preparation text, the blocked message and the dates (local time fixed to
// one zone for the run).

#include <QTest>

#include "import_m3u/import_presentation.h"

using namespace corvane;
using namespace corvane::import_view;

namespace {

// Flattens the rows into one string such as "Status=Na fila | Posicao na fila=0", so a single
// comparison checks labels, values, order and the absence of extra rows. An empty list gives an
// empty string.
QString rowsText(const QList<StatusRow>& rows) {
    QStringList out;
    for (const auto& [label, value] : rows) {
        out.append(label + QStringLiteral("=") + value);
    }
    return out.join(QStringLiteral(" | "));
}

// Builds the smallest job the tables need. Fields not set here keep the defaults of
// ImportJobModel, and cases such as "no dates" rely on those defaults meaning absent.
ImportJobModel job(const QString& status, const QString& origin = "manual_reimport") {
    ImportJobModel j;
    j.id = 1;
    j.status = status;
    j.originContext = origin;
    return j;
}

}  // namespace

// Most checks are tables: Qt Test runs each slot once per row of the slot with the same name plus
// _data. Values in a row must be streamed in the order of the addColumn calls and with the same
// types, or the run aborts.
class TestImportPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Dates are shown in local time: the run fixes the zone.
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library read TZ again, since changing the environment alone need not affect
        // a zone that is already loaded. Qt Test calls initTestCase before the other slots, so the
        // date rows below can count on UTC-3.
        tzset();
    }

    void rows_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("showFinish");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("expected");
        // variant 0: bare; 1: counts 3 filmes/12 episodes new; 2: queue 0; 3: finished only
        // in updated_at; 4: blank finished_at; 5: no dates; 6: big numbers
        QTest::newRow("failed in capitals")
            << "FAILED"
            << "manual_reimport" << true << 0 << "Status=Interrompida";
        // Position 0 is a real value and must still produce a row; a plain truth test on the
        // number would lose it.
        QTest::newRow("pending queue 0")
            << "pending"
            << "manual_reimport" << true << 2 << "Status=Na fila | Posicao na fila=0";
        // A status with no label of its own falls back to the general "Processando".
        QTest::newRow("other status") << "paused"
                                      << "manual_reimport" << true << 0 << "Status=Processando";
        // The 12 shown as episodes comes from newSeriesCount, while "5 series" comes from
        // seriesCount. The date comes from finishedAt (1 May) although updatedAt (3 May) is also
        // set and later.
        QTest::newRow("manual new items")
            << "finished"
            << "manual_reimport" << true << 1
            << "Status=Concluida | Itens estimados=40 | Importados=30 (10 filmes, 5 series, 15 TV) "
               "| Itens novos=3 filmes, 12 episódios | Quando=01/05/2024 10:00";
        // Same counts as the row above; only the origin differs, and that alone removes "Itens
        // novos".
        QTest::newRow("other origin no new items")
            << "finished"
            << "onboarding_initial" << true << 1
            << "Status=Concluida | Itens estimados=40 | Importados=30 (10 filmes, 5 series, 15 TV) "
               "| Quando=01/05/2024 10:00";
        // With showFinish false the date row goes away even though finishedAt is set; the other
        // rows stay.
        QTest::newRow("onboarding look no Quando")
            << "finished"
            << "manual_reimport" << false << 1
            << "Status=Concluida | Itens estimados=40 | Importados=30 (10 filmes, 5 series, 15 TV) "
               "| Itens novos=3 filmes, 12 episódios";
        // With finishedAt absent, updatedAt stands in for it: 2024-05-02 08:05:09 is shown as
        // 02/05/2024 08:05, without the seconds.
        QTest::newRow("Quando from updated_at")
            << "finished"
            << "manual_reimport" << true << 3 << "Status=Concluida | Quando=02/05/2024 08:05";
        // A blank finishedAt counts as present, so it does not fall back to updatedAt. It cannot
        // be read as a date, and the row is left out instead of showing 2 May.
        QTest::newRow("blank finished_at gives nothing")
            << "finished"
            << "manual_reimport" << true << 4 << "Status=Concluida";
        QTest::newRow("no dates") << "finished"
                                  << "manual_reimport" << true << 5 << "Status=Concluida";
        // The updatedAt fallback is for finished jobs: here the same date is set, but the import
        // is still running and shows no "Quando".
        QTest::newRow("running no Quando")
            << "importing"
            << "manual_reimport" << true << 3 << "Status=Importando catalogo";
        // Numbers are printed as bare digits, without thousands separators, and zero series and TV
        // counts are still listed inside the brackets.
        QTest::newRow("no grouping") << "importing"
                                     << "manual_reimport" << true << 6
                                     << "Status=Importando catalogo | Itens estimados=1234567 | "
                                        "Importados=1234567 (1000000 filmes, 0 series, 0 TV)";
    }
    void rows() {
        QFETCH(QString, status);
        QFETCH(QString, origin);
        QFETCH(bool, showFinish);
        QFETCH(int, variant);
        QFETCH(QString, expected);
        ImportJobModel j = job(status, origin);
        // Variants 0 and 5 match no branch on purpose and leave the job with its defaults.
        if (variant == 1) {
            j.estimatedItems = 40;
            j.importedCount = 30;
            j.movieCount = 10;
            j.seriesCount = 5;
            j.liveCount = 15;
            j.newMovieCount = 3;
            j.newSeriesCount = 12;
            j.finishedAt = QStringLiteral("2024-05-01 10:00:00");
            // Set later than finishedAt so that picking the wrong field would show 03/05 and fail
            // the row.
            j.updatedAt = QStringLiteral("2024-05-03 10:00:00");
        } else if (variant == 2) {
            j.queuePosition = 0;
        } else if (variant == 3) {
            j.updatedAt = QStringLiteral("2024-05-02 08:05:09");
        } else if (variant == 4) {
            j.finishedAt = QStringLiteral("  ");
            j.updatedAt = QStringLiteral("2024-05-02 08:05:09");
        } else if (variant == 6) {
            j.estimatedItems = 1234567;
            j.importedCount = 1234567;
            j.movieCount = 1000000;
        }
        QCOMPARE(rowsText(statusRows(j, showFinish)), expected);
    }

    void titlesTonesIcons_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("title");
        // Tones are held as uint so that the column, the fetched value and the cast in the
        // comparison share one type, which QFETCH and QCOMPARE require.
        QTest::addColumn<uint>("tone");
        QTest::addColumn<QString>("icon");
        QTest::newRow("manual finished")
            << "finished"
            << "manual_reimport"
            << "Atualização concluída" << uint(kGreen) << "check_circle";
        QTest::newRow("onboarding finished")
            << "finished"
            << "onboarding_initial"
            << "Catalogo concluido." << uint(kGreen) << "check_circle";
        // Recovery shares its finished title with onboarding; of the origins in this table, only
        // manual_reimport gets the "Atualização" wording.
        QTest::newRow("recovery finished")
            << "finished"
            << "manual_recovery"
            << "Catalogo concluido." << uint(kGreen) << "check_circle";
        QTest::newRow("failed") << "failed"
                                << "manual_reimport"
                                << "A ultima importacao foi interrompida." << uint(kAccentRed)
                                << "support_agent";
        // Title, tone and icon compare the status with exact case, so capitals fall into the
        // running look. The status row differs: there "FAILED" reads "Interrompida".
        QTest::newRow("FAILED runs") << "FAILED"
                                     << "manual_reimport"
                                     << "Importacao em andamento." << uint(kBlue) << "cloud_sync";
        QTest::newRow("pending") << "pending"
                                 << "manual_reimport"
                                 << "Importacao em andamento." << uint(kBlue) << "cloud_sync";
    }
    void titlesTonesIcons() {
        QFETCH(QString, status);
        QFETCH(QString, origin);
        QFETCH(QString, title);
        QFETCH(uint, tone);
        QFETCH(QString, icon);
        const ImportJobModel j = job(status, origin);
        QCOMPARE(cardTitle(j), title);
        // The namespace is spelled out because the local variable made by QFETCH(uint, tone) hides
        // the function of the same name.
        QCOMPARE(uint(import_view::tone(j)), tone);
        QCOMPARE(cardIcon(j), icon);
    }

    void header_data() {
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<QString>("status");  // "-" for no job
        QTest::addColumn<QString>("title");
        // Outside onboarding the title is fixed: neither the preparing flag nor the finished
        // status changes it.
        QTest::newRow("manual") << false << true << "finished"
                                << "Importar lista M3U";
        // Preparing is decided before the job status, so a finished job does not yet announce a
        // ready catalogue.
        QTest::newRow("preparing wins") << true << true << "finished"
                                        << "Preparando catalogo...";
        QTest::newRow("finished") << true << false << "finished"
                                  << "Seu catalogo esta pronto";
        QTest::newRow("failed") << true << false << "failed"
                                << "Vamos retomar seu catalogo";
        QTest::newRow("running") << true << false << "importing"
                                 << "Estamos completando seu catalogo";
        QTest::newRow("no job") << true << false << "-"
                                << "Estamos completando seu catalogo";
    }
    void header() {
        QFETCH(bool, onboarding);
        QFETCH(bool, preparing);
        QFETCH(QString, status);
        QFETCH(QString, title);
        const std::optional<ImportJobModel> j =
            status == QLatin1String("-") ? std::nullopt : std::optional(job(status));
        QCOMPARE(headerTitle(onboarding, preparing, j), title);
        // Only checks that some text exists for each state; its wording can change without failing
        // here.
        QVERIFY(!headerText(onboarding, preparing, j).isEmpty());
    }

    void badge_data() {
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("ring");  // -1: endless
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("seconds");
        // Finished is also true here, which shows that preparing takes precedence over it for
        // ring, icon and seconds.
        QTest::newRow("preparing fifths") << true << true << false << 0.4 << 0.4 << "tune" << false;
        QTest::newRow("preparing clamped")
            << true << false << true << 1.7 << 1.0 << "tune" << false;
        // Finished beats the countdown and ignores the progress: 0.2 goes in and a full ring of
        // 1.0 comes out.
        QTest::newRow("finished full")
            << false << true << true << 0.2 << 1.0 << "check_circle" << false;
        QTest::newRow("countdown")
            << false << false << true << 0.3 << 0.3 << "hourglass_empty" << true;
        // The ring is kept within 0 to 1: -0.5 becomes 0.0 here, and 1.7 becomes 1.0 in the
        // preparing row.
        QTest::newRow("countdown clamped")
            << false << false << true << -0.5 << 0.0 << "hourglass_empty" << true;
        // With no flag set the progress of 0.5 is ignored and no value is returned, which the
        // panel treats as an endless ring.
        QTest::newRow("running endless")
            << false << false << false << 0.5 << -1.0 << "sync" << false;
    }
    void badge() {
        QFETCH(bool, preparing);
        QFETCH(bool, finished);
        QFETCH(bool, countdown);
        QFETCH(double, progress);
        QFETCH(double, ring);
        QFETCH(QString, icon);
        QFETCH(bool, seconds);
        // -1 can stand for the missing value because real ring values are clamped to 0 or more.
        QCOMPARE(ringValue(preparing, finished, countdown, progress).value_or(-1.0), ring);
        QCOMPARE(badgeIcon(preparing, finished, countdown), icon);
        QCOMPARE(badgeShowsSeconds(preparing, finished, countdown), seconds);
    }

    void preparationTexts() {
        QCOMPARE(preparationText(5), QStringLiteral("Preparando catalogo... 5s"));
        QCOMPARE(preparationText(1), QStringLiteral("Preparando catalogo... 1s"));
        // At zero the seconds are dropped altogether, so "0s" is never shown.
        QCOMPARE(preparationText(0), QStringLiteral("Preparando catalogo..."));
    }

    void dates_data() {
        QTest::addColumn<QString>("text");      // "<none>" for absent
        QTest::addColumn<QString>("expected");  // "<none>" for nothing
        QTest::newRow("no zone is local") << "2024-05-01 18:30:00"
                                          << "01/05/2024 18:30";
        QTest::newRow("T form") << "2024-05-01T08:05:00"
                                << "01/05/2024 08:05";
        // 21:30 UTC less three hours is 18:30 in the fixed zone.
        QTest::newRow("utc converted") << "2024-05-01 21:30:00Z"
                                       << "01/05/2024 18:30";
        // 23:30 at +02:00 is 21:30 UTC, and so again 18:30 local.
        QTest::newRow("offset converted") << "2024-05-01 23:30:00+02:00"
                                          << "01/05/2024 18:30";
        QTest::newRow("24 hour clock") << "2024-12-31 23:59:00"
                                       << "31/12/2024 23:59";
        // The text is not trimmed before parsing: one leading space is enough to give nothing.
        QTest::newRow("padded text") << " 2024-05-01 18:30:00"
                                     << "<none>";
        QTest::newRow("blank") << "   "
                               << "<none>";
        QTest::newRow("absent") << "<none>"
                                << "<none>";
        QTest::newRow("garbage") << "amanha"
                                 << "<none>";
        // February 2024 has 29 days; an impossible day is refused, not rolled over into March.
        QTest::newRow("bad day") << "2024-02-30 10:00:00"
                                 << "<none>";
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto in = text == QLatin1String("<none>") ? std::nullopt : std::optional(text);
        QCOMPARE(formatDateTime(in).value_or(QStringLiteral("<none>")), expected);
    }

    void blockedMessage() {
        ImportJobModel j = job("finished");
        j.manualReimportAllowed = false;
        j.manualReimportNextAllowedAt = QStringLiteral("2024-05-01 18:30:00");
        QCOMPARE(manualReimportBlockedMessage(j),
                 QStringLiteral("Proxima reimportacao manual disponivel em 01/05/2024 18:30."));
        // Text that is not a date behaves like no date: the message falls back to the interval,
        // which is 7 days while the job sets none.
        j.manualReimportNextAllowedAt = QStringLiteral("logo");
        QCOMPARE(manualReimportBlockedMessage(j),
                 QStringLiteral("Reimportacao manual disponivel a cada 7 dias."));
        j.manualReimportNextAllowedAt.reset();
        j.manualReimportIntervalDays = 3;
        QCOMPARE(manualReimportBlockedMessage(j),
                 QStringLiteral("Reimportacao manual disponivel a cada 3 dias."));
    }

    void onboardingButtons_data() {
        QTest::addColumn<QString>("status");  // "-" for no job
        QTest::addColumn<bool>("recoverable");
        QTest::addColumn<bool>("canHide");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("enabled");
        // Actions travel through the table as int, which Qt Test can store without the enum being
        // registered as a metatype.
        const int hide = int(OnboardingAction::RequestHide);
        const int retry = int(OnboardingAction::RetryRecovery);
        const int none = int(OnboardingAction::None);
        QTest::newRow("finished") << "finished" << false << true << false << "Explorar seu catalogo"
                                  << hide << true;
        // While hiding is not allowed, a finished job keeps its text and action, and the button is
        // merely disabled.
        QTest::newRow("finished preparing")
            << "finished" << false << false << false << "Explorar seu catalogo" << hide << false;
        QTest::newRow("finished busy")
            << "finished" << false << true << true << "Explorar seu catalogo" << hide << false;
        // A recoverable job offers the retry at once, even though canHide is still false.
        QTest::newRow("recoverable during countdown")
            << "failed" << true << false << false << "Retomar recuperacao" << retry << true;
        // Retry also wins when hiding is allowed; busy disables the button but does not change
        // what it says.
        QTest::newRow("recoverable busy")
            << "failed" << true << true << true << "Retomar recuperacao" << retry << false;
        QTest::newRow("hide") << "importing" << false << true << false << "Ocultar esta tela"
                              << hide << true;
        // A failed job that is not recoverable, and cannot be hidden yet, shows the countdown. The
        // 7 is the last argument passed in onboardingButtons().
        QTest::newRow("countdown") << "failed" << false << false << false
                                   << "A recuperacao comeca em 7 s" << none << false;
        QTest::newRow("no job countdown")
            << "-" << false << false << false << "A recuperacao comeca em 7 s" << none << false;
    }
    void onboardingButtons() {
        QFETCH(QString, status);
        QFETCH(bool, recoverable);
        QFETCH(bool, canHide);
        QFETCH(bool, busy);
        QFETCH(QString, text);
        QFETCH(int, action);
        QFETCH(bool, enabled);
        // Stays empty for "-", in which case the recoverable column has no effect.
        std::optional<ImportJobModel> j;
        if (status != QLatin1String("-")) {
            j = job(status, "onboarding_initial");
            j->recoverable = recoverable;
        }
        const OnboardingButton b = onboardingButton(j, canHide, busy, 7);
        QCOMPARE(b.text, text);
        QCOMPARE(int(b.action), action);
        QCOMPARE(b.enabled, enabled);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImportPresentation)
#include "tst_import_presentation.moc"
