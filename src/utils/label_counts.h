#pragma once
// How often each label occurs in a list, the most frequent first. Labels with the same
// count keep the order in which they first occur, so "the most frequent label" on a tie is
// the one met first.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct LabelCount {
    QString label;
    int count = 0;
    bool operator==(const LabelCount&) const = default;
};

QList<LabelCount> labelsByCount(const QStringList& labels);
// The first of labelsByCount; none for an empty list.
std::optional<QString> mostFrequentLabel(const QStringList& labels);

}  // namespace corvane
