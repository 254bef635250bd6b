// The allocator's caps: a block above the threshold keeps its own mapping even after a
// larger block was freed (glibc would otherwise raise the threshold and carve such blocks
// out of its arenas), and settings from the environment are left alone.
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <vector>

#include "platform/allocator_limits.h"
#include "process_status.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace corvane;

namespace {

qint64 residentKiB() {
    return corvane::test::statusKb("VmRSS:");
}

}  // namespace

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

    // Blocks below the mapping threshold, each freed between two that stay: their pages
    // stay resident in the arena until they are handed back.
    void freedPagesGoBackOnceTheCallsStop() {
#if !defined(__GLIBC__)
        QSKIP("the return applies to glibc only");
#else
        QVERIFY(limitAllocatorRetention());
        constexpr int kBlocks = 1024;
        constexpr size_t kBlockBytes = 64 * 1024;
        std::vector<char*> holes;
        std::vector<void*> pins;
        for (int i = 0; i < kBlocks; ++i) {
            holes.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
            pins.push_back(std::malloc(16));
            QVERIFY(holes.back() && pins.back());
            std::fill_n(holes.back(), kBlockBytes, char(i));
        }
        for (char* block : holes) {
            std::free(block);
        }
        const qint64 held = residentKiB();
        QVERIFY(held > 0);

        const int before = freedMemoryReturns();
        // A burst of calls from this thread and another gives one return, after it.
        QThread* other = QThread::create([] { returnFreedMemoryWhenQuiet(); });
        other->start();
        for (int i = 0; i < 20; ++i) {
            returnFreedMemoryWhenQuiet();
        }
        QVERIFY(other->wait(corvane::test::kWaitMs));
        delete other;
        QCOMPARE(freedMemoryReturns(), before);
        QTRY_COMPARE(freedMemoryReturns(), before + 1);
        // The 64 MiB of holes, nearly all of it.
        QVERIFY2(
            held - residentKiB() > 48 * 1024,
            qPrintable(
                QStringLiteral("%1 KiB resident before, %2 after").arg(held).arg(residentKiB())));
        for (void* pin : pins) {
            std::free(pin);
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestAllocatorLimits)
#include "tst_allocator_limits.moc"
