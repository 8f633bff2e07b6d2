// What screen readers see of plain widgets: a top-level one is a window named by its title, a dialog when it
// is a tool window; one placed inside a window is part of it, also when it was named while still on its own.

#include "SorvikUI/accessibility/WindowAccessible.h"
#include "tests/SorvikUI/KitTest.h"

#include <QAccessible>
#include <QVBoxLayout>
#include <QWidget>

using namespace sorvik;

namespace {

class WindowAccessibleTest : public test::KitTest
{
protected:
    static void SetUpTestSuite()
    {
        test::KitTest::SetUpTestSuite();
        WindowAccessible::install();
    }
};

TEST_F(WindowAccessibleTest, AWidgetNamedBeforeItIsPlacedIsPartOfItsWindow)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Disk Sorvik"));
    QWidget tool(nullptr, Qt::Tool);
    auto *page = new QWidget;
    page->setAccessibleName(QStringLiteral("Overview"));
    // A screen reader hears of the new name and asks while the widget is still on its own.
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(page));
    (new QVBoxLayout(&window))->addWidget(page);

    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name), QStringLiteral("Disk Sorvik"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tool)->role(), QAccessible::Dialog);
    QAccessibleInterface *placed = QAccessible::queryAccessibleInterface(page);
    EXPECT_EQ(placed->role(), QAccessible::Client);
    EXPECT_EQ(placed->text(QAccessible::Name), QStringLiteral("Overview"));
}

} // namespace
