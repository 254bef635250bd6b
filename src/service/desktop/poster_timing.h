#pragma once
// Timing marks on the road from a listing's answer to its first poster on screen, and a
// count of the pictures asked for, for the grid benchmarks. Off by default: nothing is
// taken or logged unless the debug level of "corvane.timing.poster" is on
// (QT_LOGGING_RULES="corvane.timing.poster.debug=true").

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcPosterTiming)

namespace corvane::posterTiming {

bool enabled();
// Milliseconds on the process's timing clock (started with the process).
qint64 now();
// Keeps the first time of each name and logs it; later marks of that name are ignored.
void mark(const char* name);
// The first time of a mark; -1 when it was never taken.
qint64 markAt(const char* name);
// A picture asked for: how many different ones (bucket and URL) have been asked so far.
void noteImageAsked(const QString& bucket, const QString& url);
int distinctImagesAsked();

}  // namespace corvane::posterTiming
