// The Trakt page's texts built from the gateway's data: type labels, the import panel's
// status line and the feedback line, the export panel's text, the review's range and the
// details of both sides of a row.
#include <QTest>

#include "view/trakt/trakt_view_texts.h"

using namespace corvane;
using namespace corvane::trakt_texts;

namespace {

TraktImportJobModel job(const QString& status, const QString& type, qint64 page,
                        std::optional<qint64> pageCount, qint64 received = 0, qint64 matched = 0,
                        qint64 known = 0, qint64 notFound = 0) {
    TraktImportJobModel j;
    j.status = status;
    j.currentType = type;
    j.currentPage = page;
    j.pageCount = pageCount;
    j.totalReceived = received;
    j.matchedCount = matched;
    j.alreadyKnownCount = known;
    j.notFoundCount = notFound;
    return j;
}

}  // namespace

// Qt Test runs these slots as tests, and one named like a test plus _data fills its table first.
// Q_OBJECT in a .cpp also needs the moc include at the end of the file.
class TestTraktTexts : public QObject {
    Q_OBJECT
private slots:
    void typeLabels_data();
    void typeLabels();
    void statusAndFeedbackLines_data();
    void statusAndFeedbackLines();
    void failedJobLine_data();
    void failedJobLine();
    void appliedIsHeldWithinMatched_data();
    void appliedIsHeldWithinMatched();
    void exportText_data();
    void exportText();
    void range_data();
    void range();
    void details();
    void header();
};

// Of these rows only "shows" gives the series labels; an unlisted type such as "episodes" and an
// empty one fall back to films. The feedback form is lower case for use inside a sentence, the
// panel form opens one.
void TestTraktTexts::typeLabels_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<QString>("panel");
    QTest::newRow("shows") << "shows"
                           << "series"
                           << "Series";
    QTest::newRow("movies") << "movies"
                            << "filmes"
                            << "Filmes";
    QTest::newRow("other") << "episodes"
                           << "filmes"
                           << "Filmes";
    QTest::newRow("empty") << ""
                           << "filmes"
                           << "Filmes";
}

void TestTraktTexts::typeLabels() {
    QFETCH(QString, type);
    QTEST(importTypeLabel(type), "feedback");
    QTEST(panelTypeLabel(type), "panel");
}

// Every row uses the counts set in the test: 120 received, 100 matched, 30 known and 20 not found.
// The line shows 100 - 30 = 70 as applied, so the rows differ only in status, type and paging.
void TestTraktTexts::statusAndFeedbackLines_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("pageCount");  // -1: unknown
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("feedback");
    QTest::newRow("running shows 2 of 5")
        << "processing"
        << "shows" << qint64(2) << qint64(5)
        << "Series pagina 2 de 5. Recebidos 120. No catalogo: 100 (70 aplicados, 30 ja "
           "conhecidos). Sem match: 20."
        << "Processando series pagina 2 de 5.";
    QTest::newRow("movie page 3 without a count")
        << "pending"
        << "movies" << qint64(3) << qint64(-1)
        << "Filmes pagina 3. Recebidos 120. No catalogo: 100 (70 aplicados, 30 ja conhecidos). "
           "Sem match: 20."
        << "Processando filmes pagina 3.";
    QTest::newRow("done") << "done"
                          << "shows" << qint64(2) << qint64(2)
                          << "Recebidos 120. No catalogo: 100 (70 aplicados, 30 ja conhecidos). "
                             "Sem match: 20."
                          << "Historico do Trakt processado.";
    // An unrecognised status splits the two texts: the status line leaves the page out, while the
    // feedback still words the job as in progress.
    QTest::newRow("unknown status") << ""
                                    << "shows" << qint64(1) << qint64(-1)
                                    << "Recebidos 120. No catalogo: 100 (70 aplicados, 30 ja "
                                       "conhecidos). Sem match: 20."
                                    << "Processando series pagina 1.";
}

void TestTraktTexts::statusAndFeedbackLines() {
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(qint64, page);
    QFETCH(qint64, pageCount);
    // The table stores the count as a plain number, so -1 becomes an empty optional here. The
    // second branch names std::optional because nullopt and a bare qint64 have no common type for
    // the conditional.
    const TraktImportJobModel j =
        job(status, type, page, pageCount < 0 ? std::nullopt : std::optional<qint64>(pageCount),
            120, 100, 30, 20);
    QTEST(importStatusLine(j), "line");
    QTEST(importProgressFeedback(j), "feedback");
}

// The column is a QVariant so that a row can tell an absent message from an empty one: QVariant()
// is invalid, while QVariant(QString()) is valid and holds an empty string.
void TestTraktTexts::failedJobLine_data() {
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("with message") << QVariant(QStringLiteral("token revogado"))
                                  << "Falha: token revogado";
    QTest::newRow("without message") << QVariant() << "Falha: erro nao informado";
    // The "erro nao informado" wording replaces an absent message only; an empty one is printed as
    // it is, which leaves the line ending in a space.
    QTest::newRow("empty message") << QVariant(QString()) << "Falha: ";
}

void TestTraktTexts::failedJobLine() {
    QFETCH(QVariant, message);
    // The job carries page 1 of 3, 5 received and 4 matched, and none of that may appear: a
    // failure replaces the whole line, page and counts included.
    TraktImportJobModel j = job(QStringLiteral("failed"), QStringLiteral("movies"), 1, 3, 5, 4);
    if (message.isValid()) {
        j.errorMessage = message.toString();
    }
    QTEST(importStatusLine(j), "line");
    QCOMPARE(importStatusLine(std::nullopt),
             QStringLiteral("Baixe seus assistidos do Trakt e una com o historico local."));
}

// Applied is matched minus known, held between 0 and matched. 10 - 12 = -2 becomes 0, 10 - 3 = 7
// stands, and 10 - (-5) = 15 is cut to 10.
void TestTraktTexts::appliedIsHeldWithinMatched_data() {
    QTest::addColumn<qint64>("matched");
    QTest::addColumn<qint64>("known");
    QTest::addColumn<qint64>("applied");
    QTest::newRow("10 and 12") << qint64(10) << qint64(12) << qint64(0);
    QTest::newRow("10 and 3") << qint64(10) << qint64(3) << qint64(7);
    QTest::newRow("10 and -5") << qint64(10) << qint64(-5) << qint64(10);
    // Subtracting the smallest qint64 from 10 would overflow, which is undefined for signed
    // numbers, so known has to be bounded before the subtraction and not only the result after it.
    QTest::newRow("huge") << qint64(10) << std::numeric_limits<qint64>::min() << qint64(10);
}

void TestTraktTexts::appliedIsHeldWithinMatched() {
    QFETCH(qint64, matched);
    QFETCH(qint64, known);
    const TraktImportJobModel j =
        job(QStringLiteral("done"), QStringLiteral("movies"), 1, 1, 0, matched, known);
    QTEST(appliedCount(j), "applied");
}

void TestTraktTexts::exportText_data() {
    QTest::addColumn<QString>("status");  // "none": no job
    QTest::addColumn<qint64>("total");    // -1: no page loaded
    QTest::addColumn<QString>("text");
    const QString first =
        QStringLiteral("Importe primeiro o historico do Trakt para calcular a diferenca local.");
    // The loaded total of 45 is ignored until the job is done: with no job, or one still running,
    // the user is asked to import first.
    QTest::newRow("no job") << "none" << qint64(45) << first;
    QTest::newRow("running") << "processing" << qint64(45) << first;
    QTest::newRow("done, no page")
        << "done" << qint64(-1)
        << "Abra a revisao para encontrar itens locais que ainda nao existem no Trakt.";
    QTest::newRow("done, empty") << "done" << qint64(0)
                                 << "Nenhum item local pendente de envio ao Trakt foi encontrado.";
    QTest::newRow("done, 45") << "done" << qint64(45)
                              << "45 item(ns) locais podem ser revisados antes de qualquer envio.";
}

void TestTraktTexts::exportText() {
    QFETCH(QString, status);
    QFETCH(qint64, total);
    std::optional<TraktImportJobModel> j;
    if (status != QLatin1String("none")) {
        j = job(status, QStringLiteral("movies"), 1, 1);
    }
    std::optional<TraktReconciliationPageModel> page;
    if (total >= 0) {
        // The optional must hold a page before total is written, since using -> on an empty one is
        // undefined. A total of 0 still makes a page, which is how an empty review differs from
        // one not opened.
        page = TraktReconciliationPageModel{};
        page->total = total;
    }
    // The namespace is needed: inside this member the plain name finds the test slot exportText(),
    // which hides the function under test.
    QTEST(trakt_texts::exportText(j, page), "text");
}

// The expected ranges fit 20 entries a page: page 3 starts at 2 * 20 + 1 = 41 and ends at the
// smaller of 60 and 45. The start comes from the page alone, so with a total of 40 the text reads
// 41-40.
void TestTraktTexts::range_data() {
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << qint64(1) << qint64(45) << "1-20 de 45";
    QTest::newRow("last") << qint64(3) << qint64(45) << "41-45 de 45";
    QTest::newRow("shrunk") << qint64(3) << qint64(40) << "41-40 de 40";
}

void TestTraktTexts::range() {
    QFETCH(qint64, page);
    QFETCH(qint64, total);
    TraktReconciliationPageModel p;
    p.page = page;
    p.total = total;
    QTEST(rangeText(p), "text");
}

// Parts are joined with " - " and those without a value are skipped. Both sides word the type
// "series" as Episodio.
void TestTraktTexts::details() {
    TraktReconciliationLocalModel local;
    local.contentType = QStringLiteral("series");
    local.releaseYear = 2019;
    local.seasonNumber = 2;
    local.episodeNumber = 5;
    local.watchedAt = QStringLiteral("2024-03-01");
    local.origin = QStringLiteral("m3u");
    QCOMPARE(localDetails(local),
             QStringLiteral("Episodio - 2019 - T2 E5 - Assistido em 2024-03-01 - Origem m3u"));
    TraktReconciliationLocalModel bare;
    bare.seasonNumber = 1;  // without its episode number the pair is left out
    QCOMPARE(localDetails(bare), QStringLiteral("Filme - Origem "));

    TraktReconciliationCandidateModel candidate;
    candidate.contentType = QStringLiteral("movie");
    candidate.releaseYear = 2010;
    candidate.tmdbId = 812;
    QCOMPARE(candidateDetails(candidate), QStringLiteral("Filme - 2010 - TMDb 812"));
    // An empty id must add nothing, not a bare "IMDb" label, so the text equals the one before it.
    candidate.imdbId = QString();
    QCOMPARE(candidateDetails(candidate), QStringLiteral("Filme - 2010 - TMDb 812"));
    candidate.imdbId = QStringLiteral("tt0812");
    candidate.contentType = QStringLiteral("series");
    QCOMPARE(candidateDetails(candidate),
             QStringLiteral("Episodio - 2010 - TMDb 812 - IMDb tt0812"));
}

void TestTraktTexts::header() {
    QCOMPARE(headerText(false, QStringLiteral("perfil atual"), std::nullopt),
             QStringLiteral("A conexao sera aplicada somente ao perfil perfil atual."));
    // The @ is added by the text; the username is passed without it.
    QCOMPARE(headerText(true, QStringLiteral("Ana"), QStringLiteral("ana")),
             QStringLiteral("Ana esta vinculado a @ana"));
    QCOMPARE(headerTitle(true), QStringLiteral("Perfil conectado"));
    QCOMPARE(headerTitle(false), QStringLiteral("Vincular perfil"));
}

QTEST_GUILESS_MAIN(TestTraktTexts)
#include "tst_trakt_texts.moc"
