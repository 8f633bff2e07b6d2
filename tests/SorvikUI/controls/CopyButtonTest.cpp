#include "SorvikUI/controls/CopyButton.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/ManualExecutor.h"

#include <QClipboard>
#include <QPointer>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

class CopyButtonTest : public test::KitTest
{
};

struct Step
{
    std::chrono::milliseconds at;
    const char *copy; // a value to copy at that time, or none to only look
    bool checkmark; // whether the checkmark shows afterwards
};

struct CopyCase
{
    const char *name;
    std::vector<Step> steps;
};

TEST_F(CopyButtonTest, CheckmarkShowsForFeedbackTimeAfterTheLastCopyOfItsValue)
{
    const std::vector<CopyCase> cases {
        { "one copy", { { 0ms, "A", true }, { 1499ms, nullptr, true }, { 1500ms, nullptr, false } } },
        // The first reset finds B copied and leaves it; the second clears it.
        { "A then B",
          { { 0ms, "A", true }, { 1000ms, "B", true }, { 1500ms, nullptr, true }, { 2500ms, nullptr, false } } },
        // The first reset still finds A, so the checkmark goes 1.5 s after the first click.
        { "A twice", { { 0ms, "A", true }, { 1000ms, "A", true }, { 1500ms, nullptr, false } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualExecutor clock;
        CopyButton button(QStringLiteral("Copy Path"), QString());
        button.setDelay([&clock, &button](std::chrono::milliseconds delay, std::function<void()> call) {
            QPointer<CopyButton> owner(&button);
            clock.postAfter(delay, [owner, call] {
                if (owner)
                    call();
            });
        });
        for (const Step &step : c.steps) {
            clock.advance(step.at - clock.now());
            if (step.copy) {
                button.setValue(QString::fromLatin1(step.copy));
                button.click();
                EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String(step.copy));
            }
            EXPECT_EQ(button.showsCheckmark(), step.checkmark) << "at " << step.at.count() << " ms";
        }
    }
}

TEST_F(CopyButtonTest, HelpIsTheTooltipAndAccessibleName)
{
    CopyButton button(QStringLiteral("Copy Command"), QStringLiteral("sorvik scan"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy Command"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Copy Command"));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button.showsCheckmark());
}

} // namespace
