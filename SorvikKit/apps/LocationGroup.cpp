/*
 * Collects the leftovers into groups in one pass, keyed by normalized location, then sorts the
 * items inside each group and finally the groups; both sorts are stable, so ties keep their input
 * order.
 */
#include "SorvikKit/apps/LocationGroup.h"

#include "shared/core/SaturatingSum.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

QString canonical(const std::string &text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C);
}

} // namespace

std::vector<LocationGroup> LocationGroup::groups(const std::vector<Leftover> &leftovers)
{
    std::vector<LocationGroup> groups;
    std::vector<QString> keys;
    for (const auto &leftover : leftovers) {
        const QString key = canonical(leftover.location);
        auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            // keys and groups grow together, so an index into one fits the other. The group shows
            // the first spelling met; only the key is normalized.
            keys.push_back(key);
            groups.push_back({ leftover.location, {}, 0 });
            // The push may have moved the keys to new storage, so the iterator is taken again.
            found = keys.end() - 1;
        }
        LocationGroup &group = groups[std::size_t(found - keys.begin())];
        group.items.push_back(leftover);
        group.bytes = saturatingAdd(group.bytes, leftover.allocatedBytes);
    }
    for (auto &group : groups) {
        // Paths in plain code point order after normalization: no locale, no case folding.
        std::stable_sort(group.items.begin(), group.items.end(), [](const Leftover &a, const Leftover &b) {
            // Comparing QStrings directly would go by UTF-16 units and put U+1F600 (first unit
            // D83D) before U+FF01.
            return canonical(a.path.display).toUcs4() < canonical(b.path.display).toUcs4();
        });
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(), [&](const LocationGroup &a, const LocationGroup &b) {
        return collator.compare(QString::fromStdString(a.location), QString::fromStdString(b.location)) < 0;
    });
    return groups;
}

} // namespace sorvik
