// Labels by count: the most frequent first, ties in the order each label first occurs.
#include <QTest>

#include "utils/label_counts.h"

using namespace corvane;

class TestLabelCounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void order_data() {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("expected");  // "label:count" joined with ","
        QTest::newRow("empty") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"A"} << "A:1";
        QTest::newRow("more first") << QStringList{"A", "B", "B", "C", "B", "C"} << "B:3,C:2,A:1";
        QTest::newRow("tie: first met first")
            << QStringList{"B", "A", "A", "B", "C"} << "B:2,A:2,C:1";
        QTest::newRow("case counts apart") << QStringList{"a", "A", "A"} << "A:2,a:1";
    }
    void order() {
        QFETCH(QStringList, labels);
        QFETCH(QString, expected);
        QStringList got;
        for (const LabelCount& c : labelsByCount(labels)) {
            got.append(QStringLiteral("%1:%2").arg(c.label).arg(c.count));
        }
        QCOMPARE(got.join(QLatin1Char(',')), expected);
        const auto best = mostFrequentLabel(labels);
        QCOMPARE(best.has_value(), !labels.isEmpty());
        if (best) {
            QCOMPARE(*best, got.first().section(QLatin1Char(':'), 0, 0));
        }
    }
};

QTEST_GUILESS_MAIN(TestLabelCounts)
#include "tst_label_counts.moc"
