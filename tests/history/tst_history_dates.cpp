// The history tiles' date: the local calendar day of a completion time, run in
// America/Sao_Paulo (UTC-3) so that a late-evening time at -03:00 and the same instant in
// UTC both read as the user's own day.

#include <QTest>
#include <ctime>

#include "view/history/history_view_state.h"

using namespace corvane;

class TestHistoryDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zoneIsSaoPaulo() {
        // Guards the cases below: they mean nothing in another zone.
        const QDateTime utc(QDate(2024, 3, 6), QTime(1, 10), Qt::UTC);
        QCOMPARE(utc.toLocalTime().date(), QDate(2024, 3, 5));
    }

    void dateLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("evening at -03:00") << "2024-03-05T23:10:00-03:00"
                                           << "05/03/2024";
        QTest::newRow("same instant in UTC") << "2024-03-06T02:10:00Z"
                                             << "05/03/2024";
        QTest::newRow("after midnight UTC, still the evening here") << "2024-03-06T01:10:00Z"
                                                                    << "05/03/2024";
        QTest::newRow("UTC morning") << "2024-03-06T12:00:00Z"
                                     << "06/03/2024";
        QTest::newRow("positive offset") << "2024-03-06T00:30:00+02:00"
                                         << "05/03/2024";
        QTest::newRow("no zone stays as written") << "2024-03-05T23:10:00"
                                                  << "05/03/2024";
        QTest::newRow("no zone, blank separator") << "2024-03-05 23:59:59"
                                                  << "05/03/2024";
        QTest::newRow("fractions of a second") << "2024-12-31T23:59:59.500Z"
                                               << "31/12/2024";
        QTest::newRow("a date alone") << "2024-03-05"
                                      << "05/03/2024";
        QTest::newRow("single-digit day and month") << "2024-01-02T10:00:00"
                                                    << "02/01/2024";
        QTest::newRow("not a date") << "abc"
                                    << "abc";
        QTest::newRow("impossible date kept") << "2024-02-30"
                                              << "2024-02-30";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dateLabel() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(HistoryViewState::dateLabel(text), label);
    }
};

int main(int argc, char** argv) {
    // Before anything reads the local zone.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QCoreApplication app(argc, argv);
    TestHistoryDates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_dates.moc"
