#pragma once
// One time-out for every wait on a state in the tests, sized for a loaded machine: a wait
// ends as soon as its condition holds, so only a failing test pays for the length. Every
// test program gets this header before its own code (the test build forces it in), so
// QTRY_VERIFY, QTRY_COMPARE and the rest wait this long instead of Qt's 5 s.

#include <QTest>
// QCOMPARE weighs every qCompare overload, qfloat16's among them, and one that compares
// JSON values fails unless that type is complete (the QtTest module header gave it).
#include <QtCore/qfloat16.h>

namespace corvane::test {

// For QSignalSpy::wait, QTest::qWaitFor and the support's own waits.
inline constexpr int kWaitMs = 20000;

}  // namespace corvane::test

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE

#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::corvane::test::kWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::corvane::test::kWaitMs)
#define QTRY_COMPARE(expr, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_EQ(left, right) \
    QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_NE(left, right) \
    QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_LT(left, right) \
    QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_LE(left, right) \
    QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_GT(left, right) \
    QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
#define QTRY_COMPARE_GE(left, right) \
    QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, ::corvane::test::kWaitMs)
