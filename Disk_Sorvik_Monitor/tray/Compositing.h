#pragma once
// Whether the display draws see-through windows: always on Wayland, on X only while a compositing
// manager runs. Without one, the transparent corners of a rounded window show black.

namespace sorvik {

class Compositing
{
public:
    Compositing() = delete;

    static bool isActive();
};

} // namespace sorvik
