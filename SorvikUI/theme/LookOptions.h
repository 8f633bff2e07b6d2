#pragma once
// What the desktop asks of every view that draws itself: more contrast (cards draw bolder borders) and
// no animations (views change at once). The app's look records them; views only read them.

namespace sorvik {

class LookOptions
{
public:
    LookOptions() = delete;

    static bool increasedContrast();
    static bool reduceMotion();

    static void setIncreasedContrast(bool on);
    static void setReduceMotion(bool on);
};

} // namespace sorvik
