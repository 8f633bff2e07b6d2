// The Full Disk Access sheet: its title, lines and buttons in every state of the access store, and what
// its buttons do (the desktop's settings, the relaunch that replaces this instance).

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/Disk_Sorvik/DesktopRecorder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/sheets/AccessSheet.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Holds one access sheet over the scripted access store. The sheet is made by make() and not by
// the constructor, so a test can set the store's state either before the sheet opens or while it
// is open.
struct Sheet : test::AppRig
{
    Sheet() { test::ensureQtApplication<QApplication>(); }
    // The sheet goes while the store it follows and the desktop it calls are still there.
    ~Sheet() { sheet.reset(); }

    AccessSheet &make()
    {
        // Quitting only counts, so the test process lives on and can check how often it was asked.
        sheet = std::make_unique<AccessSheet>(model.access(), desktop.actions(), [this] { ++quits; });
        return *sheet;
    }
    // Brings the store to the given status through a real check. By the time this returns the
    // answer has been delivered, and an open sheet can be compared at once.
    void answer(const char *status)
    {
        engine.scriptOnce("access", test::accessAnswer(status));
        model.access().check();
        run();
    }
    // Sent to the settings, back without access: the store asks for a relaunch.
    void grantDidNotTakeEffect()
    {
        // The order matters: a first refusal, then the note that a grant is expected, then a
        // recheck that is refused again. A refusal without the expectation is the plain "not
        // granted" case and offers no relaunch.
        answer("not_granted");
        model.access().expectGrant();
        engine.script("access", test::accessAnswer("not_granted"));
        // The callback has nothing to do here and reports itself finished at once.
        model.access().recheckWhenActive([](AccessStore::Done finished) { finished(); });
        run();
        // A failed ASSERT leaves only this function; the test that called it goes on.
        ASSERT_TRUE(model.access().needsRelaunch());
    }
    // Needs make() to have run, as there is no sheet before it.
    QStringList buttonTitles() const
    {
        QStringList titles;
        // A button's "&&" shows as one "&".
        for (const QPushButton *button : sheet->buttons())
            titles << button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        return titles;
    }
    // Takes the title as shown, so "Quit & Reopen" with a single "&". Returns null if the sheet
    // has no such button in its present state.
    QPushButton *button(const QString &title) const
    {
        // text() returns a copy, so the replacement never touches the button itself.
        for (QPushButton *button : sheet->buttons())
            if (button->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == title)
                return button;
        return nullptr;
    }

    test::DesktopRecorder desktop;
    std::unique_ptr<AccessSheet> sheet;
    int quits = 0;
};

const QString kRequest = "To scan every folder on this computer, Disk Sorvik needs Full Disk Access.";
const QString kPrivacy = "Your files and scan results never leave this computer. Disk Sorvik contacts "
                         "disksorvik.qetra.com only to check for updates.";
const QString kInstruction = "Allow Disk Sorvik to read all your files in System Settings › Apps › Disk Sorvik.";
const QString kRelaunchLine = "If you turned it on, quit and reopen Disk Sorvik.";

} // namespace

TEST(AccessSheet, ContentFollowsTheStore)
{
    struct Case
    {
        const char *name;
        std::function<void(Sheet &)> arrange;
        QString title;
        QStringList lines;
        QStringList buttons;
    };
    // Shared by the three states without access; only the relaunch state adds a line to it.
    const QStringList request { kRequest, kPrivacy, kInstruction };
    const Case cases[] = {
        { "not checked yet", [](Sheet &) {}, "Allow Full Disk Access", request, { "Not Now", "Open System Settings" } },
        { "not granted",
          [](Sheet &s) { s.answer("not_granted"); },
          "Allow Full Disk Access",
          request,
          { "Not Now", "Open System Settings" } },
        { "granted but not taken effect",
          [](Sheet &s) { s.grantDidNotTakeEffect(); },
          "Allow Full Disk Access",
          request + QStringList { kRelaunchLine },
          { "Not Now", "Quit & Reopen", "Open System Settings" } },
        { "granted",
          [](Sheet &s) { s.answer("granted"); },
          "Full Disk Access Is On",
          { "Disk Sorvik can now scan every folder on this computer." },
          { "Done" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sheet t;
        // Made before the state is arranged, so the sheet has to replace its title, lines and
        // buttons while open, not just choose them when built.
        AccessSheet &sheet = t.make();
        c.arrange(t); // the open sheet follows the store as it changes
        EXPECT_EQ(sheet.title()->text(), c.title);
        // Compared as a whole list, so request lines left behind after the grant would fail.
        EXPECT_EQ(sheet.bodyLines(), c.lines);
        EXPECT_EQ(t.buttonTitles(), c.buttons);
    }
}

TEST(AccessSheet, OpenSystemSettingsIsTheDefaultAndKeepsTheSheetOpen)
{
    Sheet t;
    AccessSheet &sheet = t.make();
    // Without this, the check that the sheet is still visible after the clicks would mean nothing.
    sheet.show();
    QPushButton *open = t.button("Open System Settings");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isDefault());
    QTest::mouseClick(open, Qt::LeftButton);
    // The second click shows that the button goes on working while the store waits for the grant:
    // each one opens the settings again.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(t.desktop.calls, (QStringList { "access settings", "access settings" }));
    EXPECT_TRUE(t.model.access().isWaitingForGrant());
    EXPECT_TRUE(sheet.isVisible());
    // Escape ends the dialog as rejected, though the settings were opened.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST(AccessSheet, QuitAndReopenQuitsOnlyOnceTheNewInstanceStarted)
{
    Sheet failed;
    // The desktop still records the call but reports that no new instance started.
    failed.desktop.relaunches = false;
    // Here the state comes before make(), so the sheet must also offer the relaunch when it is
    // built in that state.
    failed.grantDidNotTakeEffect();
    failed.make();
    QTest::mouseClick(failed.button("Quit & Reopen"), Qt::LeftButton);
    // Gives a quit that was merely put off the chance to arrive; without it, the 0 below could
    // just be too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.desktop.calls, QStringList { "relaunch" });
    EXPECT_EQ(failed.quits, 0);
    // The sheet offers the same buttons as before, so the relaunch can be tried again.
    EXPECT_EQ(failed.buttonTitles(), (QStringList { "Not Now", "Quit & Reopen", "Open System Settings" }));

    Sheet started;
    started.grantDidNotTakeEffect();
    started.make();
    QTest::mouseClick(started.button("Quit & Reopen"), Qt::LeftButton);
    // The quit may come by way of the event loop, so the test waits for it instead of checking
    // right after the click.
    EXPECT_TRUE(test::runEventsUntil([&] { return started.quits == 1; }));
}
