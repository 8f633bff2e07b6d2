#pragma once
// What a page is built from: the app model with every store, and the app-wide objects that live
// beside it (the appearance choice, what the views ask of the desktop). A page's constructor takes only
// the stores it reads; its factory picks them from here.

#include "Disk_Sorvik/app/DesktopActions.h"

namespace sorvik {

class AppAppearance;
class AppModel;

struct PageContext
{
    AppModel &model;
    AppAppearance &appearance;
    // Previews and tests open nothing; the app passes the desktop's own.
    DesktopActions desktop = DesktopActions::none();
};

} // namespace sorvik
