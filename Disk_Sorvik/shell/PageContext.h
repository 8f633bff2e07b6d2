#pragma once
// What a page is built from: the app model with every store, and the app-wide objects that live
// beside it (the appearance choice). A page's constructor takes only the stores it reads; its factory
// picks them from here.

namespace sorvik {

class AppAppearance;
class AppModel;

struct PageContext
{
    AppModel &model;
    AppAppearance &appearance;
};

} // namespace sorvik
