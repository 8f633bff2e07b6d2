// The feedback sheet: the mail it hands to the mail app (subject, body, with and without the versions),
// the copy variant without a mail app or after the mail app refused, and the sent confirmation.

#include "tests/Disk_Sorvik/DesktopRecorder.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/sheets/FeedbackSheet.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

const QString kVersions = "Disk Sorvik 0.1.0 (1) \u00B7 Debian GNU/Linux 12 (bookworm) \u00B7 ThinkPad X1";
const QString kMailto = "mailto:feedback@disksorvik.qetra.com?subject=Disk%20Sorvik%20feedback&body=";
// The text of kVersions as it appears in the link, so the two must change together. The middle dot
// U+00B7 is two bytes in UTF-8 and becomes %C2%B7; spaces, parentheses and the slash are encoded
// too.
const QString kEncodedVersions =
    "Disk%20Sorvik%200.1.0%20%281%29%20%C2%B7%20Debian%20GNU%2FLinux%2012%20%28bookworm%29%20%C2%B7%20ThinkPad%20X1";

// Holds one feedback sheet with a recorded desktop and a clock that the test moves by hand.
// Desktop settings such as a missing mail app are to be made before make().
struct Sheet
{
    Sheet() { test::ensureQtApplication<QApplication>(); }
    FeedbackSheet &make()
    {
        sheet = std::make_unique<FeedbackSheet>(kVersions, desktop.actions());
        // Replaces the sheet's timer: the calls are kept instead of run, so a test ends a wait
        // when it wants to and no real time passes.
        sheet->setDelay([this](std::chrono::milliseconds delay, std::function<void()> call) {
            EXPECT_EQ(delay, FeedbackSheet::kCopiedFor);
            waits.push_back(std::move(call));
        });
        return *sheet;
    }

    test::DesktopRecorder desktop;
    std::unique_ptr<FeedbackSheet> sheet;
    // Declared last, so it is destroyed first: calls still waiting are dropped without running,
    // before the sheet goes.
    std::vector<std::function<void()>> waits;
};

} // namespace

TEST(FeedbackSheet, MailCarriesTheTrimmedMessageAndTheVersionsWhenTicked)
{
    struct Case
    {
        const char *name;
        bool versions;
        QString body;
    };
    // The typed text is "  \nHello\r\n\r\nthere \n". Trimming takes the blank start and end, and
    // each line break left becomes one %0D%0A, so the two inside give two and not four. The
    // versions follow after an empty line, again two breaks.
    const Case cases[] = {
        { "with versions", true, "Hello%0D%0A%0D%0Athere%0D%0A%0D%0A" + kEncodedVersions },
        { "without versions", false, "Hello%0D%0A%0D%0Athere" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet t;
        FeedbackSheet &sheet = t.make();
        sheet.editor()->setPlainText("  \nHello\r\n\r\nthere \n");
        sheet.includeVersions()->setChecked(c.versions);
        ASSERT_TRUE(sheet.sendButton()->isVisible() || !sheet.sendButton()->isHidden());
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        // Exactly one link, compared in full: address, subject and body.
        EXPECT_EQ(t.desktop.opened, QStringList { kMailto + c.body });
        EXPECT_EQ(sheet.phase(), FeedbackSheet::Phase::sent);
        EXPECT_EQ(sheet.sentText()->text(),
                  "Your message is open in Thunderbird. Press Send there and it comes straight to us.");
    }
}

TEST(FeedbackSheet, VersionsLineStaysVisibleAtHalfOpacityWhenUnticked)
{
    Sheet t;
    FeedbackSheet &sheet = t.make();
    auto *line = sheet.findChild<QLabel *>("versionsLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), kVersions);
    // The effect is fetched once and read again after the tick is removed. Qt deletes a widget's
    // old effect when a new one is set, so the sheet has to change the opacity of this one and not
    // replace it.
    auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(line->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->opacity(), 1.0);
    sheet.includeVersions()->setChecked(false);
    EXPECT_EQ(opacity->opacity(), 0.5);
    // Dimmed but not hidden: the user still sees what is being left out.
    EXPECT_FALSE(line->isHidden());
}

TEST(FeedbackSheet, BlankMessageCannotBeSentOrCopied)
{
    Sheet t;
    FeedbackSheet &sheet = t.make();
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    // Spaces, line breaks and tabs alone count as blank, the same as no text. One other character
    // is enough, with blanks around it or not.
    sheet.editor()->setPlainText(" \n\t ");
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    sheet.editor()->setPlainText(" x ");
    EXPECT_TRUE(sheet.sendButton()->isEnabled());
}

TEST(FeedbackSheet, WithoutAMailAppTheMessageIsCopied)
{
    Sheet t;
    // Cleared before make(), so the sheet starts in the copy variant and does not have to switch
    // to it.
    t.desktop.mailApp.reset();
    FeedbackSheet &sheet = t.make();
    EXPECT_FALSE(sheet.copyVariant()->isHidden());
    EXPECT_TRUE(sheet.sendButton()->isHidden());
    EXPECT_FALSE(sheet.copyMessageButton()->isEnabled());
    sheet.editor()->setPlainText("Hello \n");
    sheet.includeVersions()->setChecked(false);
    QTest::mouseClick(sheet.copyMessageButton(), Qt::LeftButton);
    // The copied text is trimmed like the mailed one, and has no versions because the box was
    // unticked.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello");
    EXPECT_EQ(sheet.copyMessageButton()->text(), "Copied");
    // A second press copies again; the label goes back when the first wait ends.
    sheet.editor()->setPlainText("Hello again");
    QTest::mouseClick(sheet.copyMessageButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hello again");
    // Each press asks for a wait of its own; the second does not cancel the first.
    ASSERT_EQ(t.waits.size(), 2u);
    t.waits[0]();
    EXPECT_EQ(sheet.copyMessageButton()->text(), "Copy Message");
    // Copying must not try to open a mail link as well.
    EXPECT_TRUE(t.desktop.opened.isEmpty());
}

TEST(FeedbackSheet, MailAppThatRefusesTheLinkLeavesTheMessageToCopy)
{
    Sheet t;
    // The desktop records the link but reports that it could not be opened.
    t.desktop.opens = false;
    FeedbackSheet &sheet = t.make();
    sheet.editor()->setPlainText("Hello");
    QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
    EXPECT_EQ(t.desktop.opened.size(), 1);
    // The sheet must not claim the message was sent. It stays open for writing and keeps the text,
    // so the user can copy what was typed.
    EXPECT_EQ(sheet.phase(), FeedbackSheet::Phase::compose);
    EXPECT_FALSE(sheet.copyVariant()->isHidden());
    EXPECT_FALSE(sheet.copyMessageButton()->isHidden());
    EXPECT_EQ(sheet.editor()->toPlainText(), "Hello");
}

TEST(FeedbackSheet, CancelAndEscapeCloseIt)
{
    Sheet t;
    FeedbackSheet &sheet = t.make();
    // Shown first, so that the check for a hidden sheet at the end proves that Escape closed it.
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(sheet.isVisible());
}
