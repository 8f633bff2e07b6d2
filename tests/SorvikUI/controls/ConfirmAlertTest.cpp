/*
 * Tests a question box that runs its action when the confirming button is pressed and for no other
 * answer tried here. ConfirmAlert::present() returns the open box without waiting for the answer,
 * and the action arrives as a callback. Once answered, the box deletes itself from the event loop,
 * so the tests hold it in a QPointer and wait for that to become null. The control that asks also
 * identifies the question: while it is open, showing() finds it and present() hands back the same
 * box.
 */
#include "SorvikUI/controls/ConfirmAlert.h"
#include "tests/SorvikUI/KitTest.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace sorvik;

namespace {

class ConfirmAlertTest : public test::KitTest
{
};

// Finds a button by its exact text, as the user reads it, and returns null if the box has none.
QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

enum class Answer { clickCancel, clickConfirm, pressEscape, pressReturn, closeWindow };

TEST_F(ConfirmAlertTest, ActionRunsOnlyForTheConfirmingButton)
{
    // Return counts as a refusal because Cancel is the default button, so pressing it without
    // reading does no harm.
    const std::vector<std::pair<Answer, int>> cases {
        { Answer::clickCancel, 0 }, { Answer::pressEscape, 0 },  { Answer::pressReturn, 0 },
        { Answer::closeWindow, 0 }, { Answer::clickConfirm, 1 },
    };
    for (const auto &[answer, runs] : cases) {
        // The trace shows the answer as its position in the enum: 0 is clickCancel and 4 is
        // closeWindow.
        SCOPED_TRACE(static_cast<int>(answer));
        QWidget window;
        window.show();
        // The callback holds a reference to this local, so the pass must not end before the box is
        // done with it; the wait below sees to that.
        int ran = 0;
        QPointer<QMessageBox> box =
            ConfirmAlert::present(&window, QStringLiteral("Delete 2 items?"), QStringLiteral("They go to the Trash."),
                                  QStringLiteral("Delete"), [&ran] { ++ran; });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        switch (answer) {
        case Answer::clickCancel:
            QTest::mouseClick(button(box, QStringLiteral("Cancel")), Qt::LeftButton);
            break;
        case Answer::clickConfirm:
            QTest::mouseClick(button(box, QStringLiteral("Delete")), Qt::LeftButton);
            break;
        case Answer::pressEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::pressReturn:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Answer::closeWindow:
            box->close();
            break;
        }
        // The deletion needs the event loop, which qWaitFor() runs. Reading the count afterwards
        // also catches an action that comes late or runs twice.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000)) << "the alert deletes itself";
        EXPECT_EQ(ran, runs);
    }
}

TEST_F(ConfirmAlertTest, CancelComesFirstAndIsDefaultAndTextsAreNeverMarkup)
{
    QWidget window;
    window.show();
    // Left to itself, a message box guesses the format and would take texts like these for rich
    // text, so a file name could change how the question reads. The empty callback is fine here
    // because the box is closed without confirming.
    QPointer<QMessageBox> box = ConfirmAlert::present(&window, QStringLiteral("Delete <b>x</b>?"),
                                                      QStringLiteral("<i>~/a&b</i>"), QStringLiteral("Delete"), {});
    // The buttons have no final positions until the box is laid out and on screen, and the
    // comparison below needs them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    QPushButton *cancel = button(box, QStringLiteral("Cancel"));
    QPushButton *confirm = button(box, QStringLiteral("Delete"));
    // Both positions are mapped to the box to be comparable. The order needs checking because Qt
    // arranges message box buttons by the conventions of the platform's style.
    EXPECT_LT(cancel->mapTo(box, QPoint()).x(), confirm->mapTo(box, QPoint()).x());
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        // Skips the label holding the warning icon and any empty one, which have no text that
        // could be read as markup.
        if (!label->text().isEmpty() && label->pixmap().isNull()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    box->close();
}

TEST_F(ConfirmAlertTest, WithNoWindowTheAlertIsModalForTheAppAndStillConfirms)
{
    int ran = 0;
    // Without a window there is no parent to be modal for, so the box blocks the whole
    // application.
    QPointer<QMessageBox> box = ConfirmAlert::present(nullptr, QStringLiteral("Fix 1 item?"), QString(),
                                                      QStringLiteral("Fix"), [&ran] { ++ran; });
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(button(box, QStringLiteral("Fix")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000));
    EXPECT_EQ(ran, 1);
}

// Asking again while the question is up brings that one forward; once it is answered, even with the
// box gone for good, the same control asks anew.
TEST_F(ConfirmAlertTest, AControlAsksOneQuestionAtATimeAndAgainAfterACancel)
{
    QWidget window;
    // Two controls in one window, to show that a question belongs to the control that asked and
    // not to the window.
    auto *asker = new QPushButton(QStringLiteral("Delete"), &window);
    auto *other = new QPushButton(QStringLiteral("Fix"), &window);
    window.show();
    int ran = 0;
    auto ask = [&](QWidget *from) {
        return ConfirmAlert::present(from, QStringLiteral("Delete 2 items?"), QString(), QStringLiteral("Delete"),
                                     [&ran] { ++ran; });
    };
    QPointer<QMessageBox> first = ask(asker);
    EXPECT_EQ(ask(asker), first.data());
    EXPECT_EQ(ConfirmAlert::showing(asker), first.data());
    // The first question is still open, so two boxes are up at once here, and closing the second
    // must leave the first alone.
    QPointer<QMessageBox> fromOther = ask(other);
    EXPECT_NE(fromOther.data(), first.data());
    fromOther->close();

    QTest::mouseClick(button(first, QStringLiteral("Cancel")), Qt::LeftButton);
    // This is checked before waiting for the deletion: an answered question no longer counts as
    // showing, even while its box still exists.
    EXPECT_EQ(ConfirmAlert::showing(asker), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    QPointer<QMessageBox> again = ask(asker);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
    QTest::mouseClick(button(again, QStringLiteral("Delete")), Qt::LeftButton);
    // Three questions were asked, and one was confirmed: the first was cancelled and the other
    // control's was closed.
    EXPECT_EQ(ran, 1);
}

} // namespace
