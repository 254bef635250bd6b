// The allocator's caps: a block above the threshold keeps its own mapping even after a
// larger block was freed (glibc would otherwise raise the threshold and carve such blocks
// out of its arenas), and settings from the environment are left alone.
#include <QTest>
#include <cstdlib>

#include "platform/allocator_limits.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace corvane;

class TestAllocatorLimits : public QObject {
    Q_OBJECT

private slots:
    void environmentSettingsAreKept_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("arena count") << QByteArray("MALLOC_ARENA_MAX");
        QTest::newRow("threshold") << QByteArray("MALLOC_MMAP_THRESHOLD_");
        QTest::newRow("tunables") << QByteArray("GLIBC_TUNABLES");
    }
    void environmentSettingsAreKept() {
        QFETCH(QByteArray, name);
        qputenv(name.constData(), "4");
        const bool applied = limitAllocatorRetention();
        qunsetenv(name.constData());
        QVERIFY(!applied);
    }

    void largeBlocksStayMappedAfterALargerOneIsFreed() {
#if !defined(__GLIBC__)
        QSKIP("the caps apply to glibc only");
#else
        QVERIFY(limitAllocatorRetention());
        // Mapped on its own, then freed: by default this raises the threshold above 1 MiB.
        void* large = std::malloc(4 * 1024 * 1024);
        QVERIFY(large);
        std::free(large);
        const size_t mappedBefore = mallinfo2().hblks;
        void* block = std::malloc(2 * kAllocatorMapThreshold);
        QVERIFY(block);
        const size_t mappedWith = mallinfo2().hblks;
        std::free(block);
        QCOMPARE(mappedWith, mappedBefore + 1);
        QCOMPARE(mallinfo2().hblks, mappedBefore);
#endif
    }
};

QTEST_GUILESS_MAIN(TestAllocatorLimits)
#include "tst_allocator_limits.moc"
