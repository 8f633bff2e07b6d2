/*
 * Resolves each colour once, when the palette is built for a look, so views can copy the struct
 * and read plain QColor values. The text inks are the exception: they are looked up in Theme on
 * each call, with the stored look.
 */
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include "SorvikUI/theme/Theme.h"

namespace sorvik {
namespace {

struct Pair
{
    std::uint32_t light;
    std::uint32_t dark;
};

// Any look other than dark takes the light value. The numbers are 0xRRGGBB, and fromRgb ignores
// the alpha byte and gives an opaque colour.
QColor pick(Pair pair, Look look)
{
    return QColor::fromRgb(look == Look::dark ? pair.dark : pair.light);
}

// Positions 2 to 11 of the ranked list; 0 and 1 are blue and orange.
constexpr std::array<Pair, 10> kRankedTail { {
    { 0xEDBE00, 0xFFD324 },
    { 0x5B6FB0, 0x8597D6 },
    { 0x8A6FDB, 0xA48CF0 },
    { 0x1BA0A8, 0x3CC4CC },
    { 0xA4508F, 0xCF7DB9 },
    { 0x9C7A54, 0xB89670 },
    { 0x6CB4FF, 0x8CC4FF },
    { 0x6B8E23, 0x8DB33A },
    { 0x8C8577, 0x9A9384 },
    { 0xB5AD9C, 0x6E685C },
} };

} // namespace

WidgetPalette::WidgetPalette(Look look)
    : look(look)
    , canvas(pick({ 0xFFF7E0, 0x1D1912 }, look))
    , canvasLine(pick({ 0xF0E2BC, 0x3A3224 }, look))
    , hidden(pick({ 0xD8CFBC, 0x4A4337 }, look))
    , other(pick({ 0xC9C0AC, 0x5A5244 }, look))
    , blue(pick({ 0x0071ED, 0x248DFF }, look))
    , orange(pick({ 0xED8B00, 0xFFA424 }, look))
    , segment(pick({ 0xF2E4BE, 0x2A241A }, look))
    , control(pick({ 0xFFFFFF, 0x2E281D }, look))
    , increase(pick({ 0xA85F00, 0xFFB54D }, look))
    , decrease(pick({ 0x23784A, 0x5FD08F }, look))
{
    // Copies of the members initialised above, so the first two ranks match the accents. The ten
    // tail entries then fill 2 to 11.
    ranked[0] = blue;
    ranked[1] = orange;
    for (std::size_t i = 0; i < kRankedTail.size(); ++i)
        ranked[i + 2] = pick(kRankedTail[i], look);
}

// The remainder of a negative number is negative in C++, hence the second step: -14 % 12 is -2,
// plus 12 is 10. The size is made signed first, or a negative index would be converted to a huge
// unsigned one.
QColor WidgetPalette::rank(std::int64_t index) const
{
    const auto n = static_cast<std::int64_t>(ranked.size());
    return ranked[static_cast<std::size_t>(((index % n) + n) % n)];
}

QColor WidgetPalette::primaryText() const
{
    return Theme::ink.resolve(look);
}

QColor WidgetPalette::secondaryText() const
{
    return Theme::inkSecondary.resolve(look);
}

SegmentedControl::Colors WidgetPalette::segmentColors() const
{
    return { segment, control, secondaryText(), primaryText() };
}

} // namespace sorvik
