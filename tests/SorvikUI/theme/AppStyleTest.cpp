#include "SorvikUI/theme/AppStyle.h"
#include "SorvikUI/theme/Theme.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/Contrast.h"

#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

using namespace sorvik;

namespace {

class AppStyleTest : public test::KitTest
{
};

constexpr int kMargin = 4;

const char *name(Look look)
{
    return look == Look::dark ? "dark" : "light";
}

// A tick box drawn by the style on a background, as a page or a list draws it.
QImage tickBox(const QStyle &style, QStyle::PrimitiveElement element, Look look, QStyle::State state,
               const QColor &background)
{
    const int side = style.pixelMetric(QStyle::PM_IndicatorWidth);
    QImage image(side + 2 * kMargin, side + 2 * kMargin, QImage::Format_RGB32);
    image.fill(background);
    std::unique_ptr<QStyleOption> option;
    if (element == QStyle::PE_IndicatorItemViewItemCheck)
        option = std::make_unique<QStyleOptionViewItem>();
    else
        option = std::make_unique<QStyleOptionButton>();
    option->palette = Theme::palette(look);
    option->rect = QRect(kMargin, kMargin, side, side);
    option->state = state;
    QPainter painter(&image);
    style.drawPrimitive(element, option.get(), &painter);
    return image;
}

// The frame in the middle of the box's left edge.
QColor frameOf(const QImage &image)
{
    return image.pixelColor(kMargin, image.height() / 2);
}

} // namespace

// An empty box must show where it is: its frame stands out from the canvas and from a card by at least
// 3:1, on its own and in a list, ticked or not.
TEST_F(AppStyleTest, TickBoxFramesStandOutFromTheirBackground)
{
    const AppStyle style;
    for (const Look look : { Look::light, Look::dark }) {
        for (const ThemeColor background : { Theme::canvas, Theme::canvasRaised }) {
            for (const auto element : { QStyle::PE_IndicatorCheckBox, QStyle::PE_IndicatorItemViewItemCheck }) {
                for (const auto tick : { QStyle::State_Off, QStyle::State_On }) {
                    const QColor behind = background.resolve(look);
                    const QImage box = tickBox(style, element, look, QStyle::State_Enabled | tick, behind);
                    EXPECT_GE(test::contrastRatio(frameOf(box), behind), 3.0)
                        << name(look) << " background " << qPrintable(behind.name()) << " element " << element
                        << " ticked " << (tick == QStyle::State_On) << " frame " << qPrintable(frameOf(box).name());
                }
            }
        }
    }
}

// Keyboard focus still shows on a box of its own: its frame is the one Fusion highlights it with.
TEST_F(AppStyleTest, AFocusedTickBoxKeepsItsFocusFrame)
{
    const AppStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyle::State focused =
        QStyle::State_Enabled | QStyle::State_Off | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    for (const Look look : { Look::light, Look::dark }) {
        const QColor behind = Theme::canvas.resolve(look);
        EXPECT_EQ(frameOf(tickBox(style, QStyle::PE_IndicatorCheckBox, look, focused, behind)),
                  frameOf(tickBox(*fusion, QStyle::PE_IndicatorCheckBox, look, focused, behind)))
            << name(look);
    }
}

// In a list, the box the keyboard is on shows it clearly, in both looks: a ring around the box that stands
// out from the canvas, a card and a selected row by at least 3:1, where a box without the keyboard shows
// the background.
TEST_F(AppStyleTest, AListsTickBoxWithTheKeyboardShowsARingAroundIt)
{
    const AppStyle style;
    const QStyle::State keyboard = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    for (const Look look : { Look::light, Look::dark }) {
        const std::pair<QColor, QStyle::State> backgrounds[] = {
            { Theme::canvas.resolve(look), QStyle::State_None },
            { Theme::canvasRaised.resolve(look), QStyle::State_None },
            { Theme::palette(look).color(QPalette::Highlight), QStyle::State_Selected },
        };
        for (const auto &[behind, selected] : backgrounds) {
            const auto ringOf = [&, behind = behind, selected = selected](QStyle::State focus) {
                const QStyle::State state = QStyle::State_Enabled | QStyle::State_Off | selected | focus;
                return tickBox(style, QStyle::PE_IndicatorItemViewItemCheck, look, state, behind)
                    .pixelColor(kMargin - 2, kMargin + 8);
            };
            EXPECT_EQ(ringOf(QStyle::State_None).rgb(), behind.rgb()) << name(look) << ": no ring without the keyboard";
            EXPECT_GE(test::contrastRatio(ringOf(keyboard), behind), 3.0)
                << name(look) << " background " << qPrintable(behind.name()) << " ring "
                << qPrintable(ringOf(keyboard).name());
        }
    }
}

// A box that cannot be ticked (the last copy of a set, a name that cannot be deleted safely) is drawn
// fainter than one that can, yet still shows.
TEST_F(AppStyleTest, ABoxThatCannotBeTickedIsFainterYetShows)
{
    const AppStyle style;
    for (const Look look : { Look::light, Look::dark }) {
        const QColor behind = Theme::canvas.resolve(look);
        const auto frameContrast = [&](QStyle::State enabled) {
            const QImage box =
                tickBox(style, QStyle::PE_IndicatorItemViewItemCheck, look, enabled | QStyle::State_Off, behind);
            return test::contrastRatio(frameOf(box), behind);
        };
        const double faded = frameContrast(QStyle::State_None);
        EXPECT_LT(faded, frameContrast(QStyle::State_Enabled) - 0.5) << name(look);
        EXPECT_GE(faded, 1.8) << name(look);
    }
}
