/*
 * Turns the page table into code by including Pages.inc twice: first each PAGE entry declares its
 * factory function, then it becomes a test that returns that function.
 */
#include "Disk_Sorvik/shell/PageRegistry.h"

namespace sorvik {

#define PAGE(item, make) QWidget *make(PageContext &context);
#include "Disk_Sorvik/shell/Pages.inc"
#undef PAGE

PageFactory PageRegistry::factory([[maybe_unused]] SidebarItem item)
{
#define PAGE(page, make)                                                                                               \
    if (item == SidebarItem::page)                                                                                     \
        return &make;
#include "Disk_Sorvik/shell/Pages.inc"
#undef PAGE
    // Reached for an item without a table entry; the empty function is what makes has() answer
    // false.
    return {};
}

} // namespace sorvik
