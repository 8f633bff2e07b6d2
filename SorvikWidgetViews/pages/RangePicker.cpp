/*
 * Turns a segmented control that works with positions into one that works with ranges. Titles, the
 * selected position and the reported range all go through allCases, so its order alone decides
 * which segment means what.
 */
#include "SorvikWidgetViews/pages/RangePicker.h"

namespace sorvik {
namespace {

QStringList titles()
{
    QStringList out;
    for (const MenuBarActivityRange range : menubaractivityrange::allCases) {
        // A string_view need not end in a null character, so its length is passed along.
        const std::string_view title = menubaractivityrange::title(range);
        out << QString::fromUtf8(title.data(), qsizetype(title.size()));
    }
    return out;
}

// Counts on the range being listed in allCases; one that is not would give the number of ranges,
// one past the last segment.
int position(MenuBarActivityRange range)
{
    const auto &all = menubaractivityrange::allCases;
    return int(std::find(all.begin(), all.end(), range) - all.begin());
}

} // namespace

RangePicker::RangePicker(MenuBarActivityRange selected, const WidgetPalette &palette,
                         std::function<void(MenuBarActivityRange)> pick, QWidget *parent)
    : SegmentedControl(
          titles(), position(selected), palette.segmentColors(),
          [pick = std::move(pick)](int p) { pick(menubaractivityrange::allCases[std::size_t(p)]); },
          Style { 11, 20, 50 }, parent)
{
    setAccessibleName(tr("Time range"));
}

} // namespace sorvik

#include "moc_RangePicker.cpp"
