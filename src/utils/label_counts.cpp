#include "utils/label_counts.h"

#include <QHash>
#include <algorithm>

namespace corvane {

QList<LabelCount> labelsByCount(const QStringList& labels) {
    QList<LabelCount> out;
    QHash<QString, qsizetype> at;
    for (const QString& label : labels) {
        auto it = at.constFind(label);
        if (it == at.constEnd()) {
            at.insert(label, out.size());
            out.append({label, 1});
        } else {
            ++out[*it].count;
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LabelCount& a, const LabelCount& b) { return a.count > b.count; });
    return out;
}

std::optional<QString> mostFrequentLabel(const QStringList& labels) {
    const QList<LabelCount> counts = labelsByCount(labels);
    if (counts.isEmpty()) {
        return std::nullopt;
    }
    return counts.first().label;
}

}  // namespace corvane
