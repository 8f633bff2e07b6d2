// Telling screen readers of a change: a notification named by the text, shown anew with each text, and a
// label's first text is not news.

#include "tests/SorvikUI/KitTest.h"

#include "SorvikUI/accessibility/Announcer.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace sorvik {
namespace {

class AnnouncerTest : public test::KitTest
{
};

TEST_F(AnnouncerTest, AReplacedTextIsANotificationThatShows)
{
    QWidget view;
    auto *phase = new QLabel(&view);
    auto *announcer = new Announcer(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(announcer);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);

    announcer->show(phase, QStringLiteral("Reading folders…"));
    EXPECT_EQ(phase->text(), QStringLiteral("Reading folders…"));
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty()) << "the first text is not news";

    announcer->show(phase, QStringLiteral("Summarizing…"));
    EXPECT_EQ(phase->text(), QStringLiteral("Summarizing…"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Summarizing…"));
    EXPECT_FALSE(accessible->state().invisible);
    EXPECT_TRUE(announcer->size().isEmpty()) << "it takes no room";
}

} // namespace
} // namespace sorvik
