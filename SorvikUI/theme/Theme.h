#pragma once
// The app's warm colour scheme: brown-black ink on paper-coloured canvas and raised cards, an orange
// brand accent, status and chip colours, each with its light and dark value, and the QPalette built
// from them for every Qt control.

#include "SorvikUI/theme/ChipTone.h"
#include "SorvikUI/theme/ThemeColor.h"

#include <QPalette>

namespace sorvik {

class Theme
{
public:
    Theme() = delete;

    // The five colours that are ours to choose: paper tones that keep a raised surface and a line
    // distinct from the canvas in both looks, and text that reads on them.
    static constexpr ThemeColor brandOrange { 0xE07F00, 0xFFA424 };
    static constexpr ThemeColor canvas { 0xFFF7E0, 0x1D1912 };
    static constexpr ThemeColor canvasRaised { 0xFFFCF2, 0x28231A };
    static constexpr ThemeColor canvasLine { 0xF0E2BC, 0x3A3224 };
    static constexpr ThemeColor textBlue { 0x0B5CC0, 0x7DB8FF };

    static constexpr ThemeColor ink { 0x2B2112, 0xF5EEDB };
    static constexpr ThemeColor inkSecondary { 0x6B5A3A, 0xBFB196 };
    static constexpr ThemeColor attention { 0x9A5B00, 0xFFB547 };
    static constexpr ThemeColor tileFill { 0xFFFFFF, 0x2F2A20 };
    static constexpr ThemeColor muted { 0x8C8577, 0x9A9384 };
    // What went well, and what failed (run states, outcomes).
    static constexpr ThemeColor good { 0x1E7A43, 0x5BCB8A };
    static constexpr ThemeColor bad { 0xB8321F, 0xFF8A75 };
    // Selection, the picked tile's ring and the first arc of a ring; the blue of the first category.
    static constexpr ThemeColor accent { 0x0071ED, 0x248DFF };
    // The check of a permission that is granted or a helper that is installed.
    static constexpr ThemeColor green { 0x28A745, 0x30D158 };

    static ThemeColor chipText(ChipTone tone);
    static ThemeColor chipFill(ChipTone tone);

    // Every Qt role filled from the colours above, for one look.
    static QPalette palette(Look look);
};

} // namespace sorvik
