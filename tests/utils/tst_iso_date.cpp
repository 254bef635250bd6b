// The one ISO-8601 reader of the app and its "now" text.

#include <QTest>

#include "utils/iso_date.h"

using namespace corvane;

class TestIsoDate : public QObject {
    Q_OBJECT
private slots:
    void reads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");  // invalid: no date
        const QDateTime local(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::LocalTime);
        const QDate day(2024, 3, 1);
        QTest::newRow("T separator, local") << "2024-03-01T10:20:30" << local;
        QTest::newRow("blank separator, local") << "2024-03-01 10:20:30" << local;
        QTest::newRow("fraction") << "2024-03-01T10:20:30.250"
                                  << QDateTime(day, QTime(10, 20, 30, 250), Qt::LocalTime);
        QTest::newRow("microseconds") << "2024-03-01T10:20:30.250400"
                                      << QDateTime(day, QTime(10, 20, 30, 250), Qt::LocalTime);
        QTest::newRow("utc") << "2024-03-01T10:20:30Z"
                             << QDateTime(day, QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("offset") << "2024-03-01T10:20:30+02:00"
                                << QDateTime(day, QTime(8, 20, 30), Qt::UTC);
        QTest::newRow("blank separator with offset")
            << "2024-03-01 10:20:30-03:00" << QDateTime(day, QTime(13, 20, 30), Qt::UTC);
        QTest::newRow("surrounding blanks") << "  2024-03-01T10:20:30 " << local;
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("blank") << "   " << QDateTime();
        QTest::newRow("words") << "ontem" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01T10:00:00" << QDateTime();
        QTest::newRow("hour 25") << "2024-03-01T25:00:00" << QDateTime();
        QTest::newRow("day first") << "01/03/2024 10:20" << QDateTime();
    }
    void reads() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> read = readIsoDateTime(text);
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            // Instants: a local and a UTC reading of the same moment are equal.
            QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    void absentIsNoDate() { QVERIFY(!readIsoDateTime(std::nullopt)); }

    void instantsCompareAcrossZones() {
        const auto utc = readIsoDateTime(QStringLiteral("2024-03-01T12:00:00Z"));
        const auto later = readIsoDateTime(QStringLiteral("2024-03-01T13:30:00+01:00"));
        QVERIFY(utc && later);
        QVERIFY(*later > *utc);
    }

    void nowIsLocalWithoutZone() {
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        const QString now = isoNowText();
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                     .match(now)
                     .hasMatch(),
                 qPrintable(now));
        const auto read = readIsoDateTime(now);
        QVERIFY(read);
        QVERIFY(*read >= before && *read <= after);
        // It reads back as the same local moment it was written from.
        const QDateTime moment(QDate(2023, 12, 31), QTime(23, 59, 58, 7), Qt::LocalTime);
        QCOMPARE(isoLocalText(moment), QStringLiteral("2023-12-31T23:59:58.007"));
        QCOMPARE(*readIsoDateTime(isoLocalText(moment)), moment);
    }
};

QTEST_GUILESS_MAIN(TestIsoDate)
#include "tst_iso_date.moc"
