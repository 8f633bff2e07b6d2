#pragma once
// Which pages the app has and how each is made, from the one table in Pages.inc. The sidebar enables a
// row exactly when its page has a factory; the page host makes a fresh page from it at every switch.

#include "SorvikKit/shell/SidebarItem.h"

#include <functional>

class QWidget;

namespace sorvik {

struct PageContext;

// Makes a new page, owned by the caller.
using PageFactory = std::function<QWidget *(PageContext &)>;
// The factory of a page, or an empty one when the page is not part of the app.
using PageLookup = std::function<PageFactory(SidebarItem)>;

class PageRegistry
{
public:
    PageRegistry() = delete;

    static PageFactory factory(SidebarItem item);
    static bool has(SidebarItem item) { return bool(factory(item)); }
    static PageLookup lookup() { return &PageRegistry::factory; }
};

} // namespace sorvik
