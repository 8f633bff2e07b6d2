/*
 * Turns the sort key to and from its stored text and orders a list of Trash items by it. Sorting
 * pairs each item with its name as a QString, sorts the pairs, then moves the items back into the
 * list.
 */
#include "SorvikKit/cleaning/TrashSort.h"

#include <QCollator>
#include <QString>

#include <algorithm>

namespace sorvik {

std::optional<TrashSort> TrashSort::fromRaw(std::string_view raw)
{
    if (raw == "size")
        return TrashSort { Key::size };
    if (raw == "date")
        return TrashSort { Key::date };
    if (raw == "name")
        return TrashSort { Key::name };
    return std::nullopt;
}

std::string_view TrashSort::rawValue() const
{
    switch (key) {
    case Key::size:
        return "size";
    case Key::date:
        return "date";
    case Key::name:
        return "name";
    }
    return "size";
}

std::vector<TrashListing::Trash::Item> TrashSort::sorted(std::vector<TrashListing::Trash::Item> items) const
{
    using Item = TrashListing::Trash::Item;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each name is converted once, not once per comparison.
    std::vector<std::pair<QString, Item>> keyed;
    keyed.reserve(items.size());
    // The move takes effect inside emplace_back, after the name has been converted, so the display
    // text is still there to read.
    for (auto &item : items)
        keyed.emplace_back(QString::fromStdString(item.path.display), std::move(item));
    const auto byName = [&collator](const auto &a, const auto &b) {
        if (const int order = collator.compare(a.first, b.first))
            return order < 0;
        // Names the collator holds equal, such as "a" and "A", still get a fixed order here: "A"
        // comes first.
        return a.second.path.display < b.second.path.display;
    };
    const Key by = key;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        const Item &x = a.second;
        const Item &y = b.second;
        if (by == Key::size && x.allocatedBytes != y.allocatedBytes)
            return x.allocatedBytes > y.allocatedBytes;
        if (by == Key::date && x.trashedAt != y.trashedAt) {
            // At most one side is undated here, as two undated items compare equal and go on to
            // the name order.
            if (!x.trashedAt || !y.trashedAt)
                return x.trashedAt.has_value();
            return *x.trashedAt > *y.trashedAt;
        }
        return byName(a, b);
    });
    items.clear();
    for (auto &[name, item] : keyed)
        items.push_back(std::move(item));
    return items;
}

} // namespace sorvik
