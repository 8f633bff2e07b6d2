// The shared message view's column: the message as tall as the lines its text needs at its width, and
// the actions 12 px below it, whatever the message's length.

#include "tests/SorvikUI/KitTest.h"

#include "SorvikUI/states/MessageView.h"

#include <QLabel>
#include <QPushButton>

using namespace sorvik;

namespace {

class MessageViewTest : public test::KitTest
{
};

} // namespace

TEST_F(MessageViewTest, TheMessageTakesTheLinesItsTextNeedsAndTheActionsFollow12Below)
{
    for (const QString &text :
         { QStringLiteral("Short."),
           // One line at the view's width, two at the width a wrapping label prefers by itself.
           QStringLiteral("The folder /home/ana/Projects could not be opened: permission denied."),
           QStringLiteral("The engine could not start: Disk Sorvik is damaged. Download it again from "
                          "disksorvik.qetra.com.") }) {
        SCOPED_TRACE(text.toStdString());
        auto *button = new QPushButton(QStringLiteral("Try Again"));
        MessageView view(QStringLiteral("The Scan Failed"), text, false, { button });
        view.resize(780, 570);
        view.show();
        QApplication::processEvents();
        const QLabel *message = view.message();
        EXPECT_EQ(message->height(), message->heightForWidth(message->width()));
        EXPECT_EQ(button->mapTo(&view, QPoint(0, 0)).y() - message->geometry().bottom() - 1, 12);
    }
}
