#pragma once
// What a card of the Overview's grid is made from: the stores, the report on screen (its breakdown,
// slices and the slice under the pointer), whether the grid is being edited, and how to open the folder
// browser. A card keeps itself current from these; the grid only places it.

#include <functional>

namespace sorvik {

class EditingFlag;
class ShownReport;
struct OverviewStores;

struct CardContext
{
    OverviewStores &stores;
    ShownReport &shown;
    // Controls a card hides while the grid is edited take it through HiddenWhileEditing.
    const EditingFlag &editing;
    // Opens the folder browser at the scan's root; empty while the app has no folder browser.
    std::function<void()> browse;
};

} // namespace sorvik
