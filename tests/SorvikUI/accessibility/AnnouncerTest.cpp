// Telling screen readers of a change: a notification named by the text, shown anew with each text, and
// none shown before there is something to say.

#include "tests/SorvikUI/KitTest.h"

#include "SorvikUI/accessibility/Announcer.h"

#include <QAccessible>
#include <QTest>

namespace sorvik {
namespace {

class AnnouncerTest : public test::KitTest
{
};

TEST_F(AnnouncerTest, ANotificationShowsOnlyWithItsText)
{
    QWidget view;
    auto *announcer = new Announcer(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(announcer);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    EXPECT_TRUE(accessible->state().invisible) << "no notification without words comes with its window";

    announcer->announce(QString());
    EXPECT_TRUE(accessible->state().invisible) << "an empty text says nothing";

    for (const QString &text : { QStringLiteral("Reading folders…"), QStringLiteral("Summarizing…") }) {
        announcer->announce(text);
        EXPECT_EQ(accessible->text(QAccessible::Name), text);
        EXPECT_FALSE(accessible->state().invisible);
    }
    EXPECT_TRUE(announcer->size().isEmpty()) << "it takes no room";
}

} // namespace
} // namespace sorvik
