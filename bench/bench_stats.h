#pragma once
// Small figures every benchmark reads: the median of its runs and the process's own memory.

#include <QList>
#include <algorithm>

#include "process_status.h"

namespace corvane::bench {

// The middle value (the mean of the two middle ones for an even count); -1 without values.
inline double median(QList<double> values) {
    if (values.isEmpty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Read from /proc/self/status, as the tests do.
using corvane::test::statusKb;

}  // namespace corvane::bench
