// The updates section: the title, detail, action and note line of every update state, and a section
// bound to the real store over the scripted engine.

#include "tests/Disk_Sorvik/settings/SettingsRig.h"

#include "Disk_Sorvik/settings/SettingRow.h"
#include "Disk_Sorvik/settings/UpdatesSection.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/TextLabel.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace sorvik;
using State = UpdateState;
using Action = UpdatesSection::Action;

namespace {

// An offer of 2.2 to an app at 0.1.0; the two version detail checks that expect "Latest 2.2" rely
// on that number.
UpdateInfo offer(std::vector<std::string> notes = {})
{
    return UpdateInfo { "0.1.0", "2.2", true, std::move(notes), 1'765'862'400'500, std::nullopt };
}

} // namespace

// The button depends on nothing but the state and the two flags, so every row can be checked
// without a store or a widget.
TEST(UpdatesSection, ActionOfEachState)
{
    struct Case
    {
        const char *name;
        State state;
        bool jobRuns;
        bool blocked;
        // The expected label, what a press does, and whether the button can be pressed.
        UpdatesSection::Button button;
    };
    // The flags hold back only an install: either one alone disables it. Cancel stays enabled
    // while a job runs, or a download could not be stopped. While checking or about to restart,
    // the check button keeps its label but is disabled.
    const Case cases[] = {
        { "not checked", {}, false, false, { "Check for Updates", Action::check, true } },
        { "up to date", { State::UpToDate {} }, false, false, { "Check for Updates", Action::check, true } },
        { "failed",
          { State::Failed { "Updates are off in this build." } },
          false,
          false,
          { "Check for Updates", Action::check, true } },
        { "checking", { State::Checking {} }, false, false, { "Check for Updates", Action::check, false } },
        { "restarting",
          { State::ReadyToRestart { "2.2" } },
          false,
          false,
          { "Check for Updates", Action::check, false } },
        { "available",
          { State::Available { offer() } },
          false,
          false,
          { "Install and Restart", Action::install, true } },
        { "available while a scan runs",
          { State::Available { offer() } },
          true,
          false,
          { "Install and Restart", Action::install, false } },
        { "available but blocked",
          { State::Available { offer() } },
          false,
          true,
          { "Install and Restart", Action::install, false } },
        { "downloading", { State::Downloading { 50, 200 } }, true, false, { "Cancel", Action::cancel, true } },
        { "verifying", { State::Verifying {} }, true, false, { "Cancel", Action::cancel, true } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdatesSection::actionButton(c.state, c.jobRuns, c.blocked), c.button) << c.name;
}

// The installed version always leads. An offer or a pending restart adds the latest version, a
// finished check adds its time, and a failure adds nothing, as its words belong in the title.
TEST(UpdatesSection, VersionDetailOfEachState)
{
    // A fixed locale and time zone keep the expected text the same on every machine.
    const FormatContext format { "en_US", "UTC", std::nullopt };
    // 1,765,862,400,500 ms are 20,438 whole days and 19,200.5 seconds since 1970. The days lead to
    // Dec 16, 2025, and 19,200 seconds are 5 hours 20 minutes, hence the "5:20" below.
    const SystemTime checked = SystemTime(std::chrono::milliseconds(1'765'862'400'500));
    EXPECT_EQ(UpdatesSection::versionDetail({}, format), "Version 0.1.0");
    EXPECT_EQ(UpdatesSection::versionDetail({ State::Failed { "x" } }, format), "Version 0.1.0");
    EXPECT_EQ(UpdatesSection::versionDetail({ State::Available { offer() } }, format),
              "Version 0.1.0 \u00B7 Latest 2.2");
    EXPECT_EQ(UpdatesSection::versionDetail({ State::ReadyToRestart { "2.2" } }, format),
              "Version 0.1.0 \u00B7 Latest 2.2");
    const std::string upToDate = UpdatesSection::versionDetail({ State::UpToDate { checked } }, format);
    // Only the start and the clock digits are compared, which leaves the separator between date
    // and time and the AM/PM form free to differ.
    EXPECT_TRUE(upToDate.starts_with("Version 0.1.0 \u00B7 Checked Dec 16, 2025")) << upToDate;
    EXPECT_NE(upToDate.find("5:20"), std::string::npos) << upToDate;
}

TEST(UpdatesSection, BoundToTheStore)
{
    test::SettingsRig rig;
    auto available = test::engineLine("update-check.json");
    rig.engine.scriptOnce("update", available);
    UpdatesSection section(rig.model.updates(), rig.model.jobs(), rig.actions);
    // The answer is already scripted, yet the title says nothing was checked: building the section
    // does not start a check.
    EXPECT_EQ(section.statusRow()->title(), "Not checked yet");
    EXPECT_TRUE(section.releaseNotes()->isHidden());
    EXPECT_TRUE(section.noteText()->isHidden());

    QTest::mouseClick(section.actionButton(), Qt::LeftButton);
    // The store changes state within the click, before any answer; the scripted one arrives only
    // in rig.run(). That gap is what makes the disabled button visible to the test.
    EXPECT_EQ(section.statusRow()->title(), "Checking…");
    EXPECT_FALSE(section.actionButton()->isEnabled());
    rig.run();
    EXPECT_EQ(section.statusRow()->title(), "1.10.0 is available");
    EXPECT_EQ(section.statusRow()->subtitle(), "Version 0.1.0 \u00B7 Latest 1.10.0");
    EXPECT_EQ(section.actionButton()->text(), "Install and Restart");
    EXPECT_FALSE(section.releaseNotes()->isHidden());
    // The notes are joined with a line break, one to a line.
    EXPECT_EQ(section.notesText()->text(),
              "Faster scans of large home folders.\nSearch finds files inside archives' folders.");
    EXPECT_EQ(section.noteText()->text(), "Update server: updates.disksorvik.example");
    QTest::mouseClick(section.releaseNotesLink(), Qt::LeftButton);
    // The link carries the offered version as its fragment, so the page opens at that release.
    EXPECT_EQ(rig.recorder.opened, QStringList { "https://disksorvik.qetra.com/changelog#1.10.0" });

    // A scan takes the job centre: installing waits, and says why.
    ASSERT_TRUE(rig.model.jobs().tryStart(JobCenter::Job::Scan));
    // No events are run between taking the job and this check: the section hears of the change
    // from the job centre directly.
    EXPECT_FALSE(section.actionButton()->isEnabled());
    EXPECT_EQ(section.noteText()->text(), "Finish the running task first.");
    // The job has to be given back before the install below, since the button is disabled while it
    // is held.
    rig.model.jobs().finish(JobCenter::Job::Scan);

    // This build answers every install with its own words; Check for Updates is offered again.
    rig.engine.scriptOnce("update", test::engineLine("update-check-unsigned.json"));
    // The same button as for the check, but in the available state a press installs. The scripted
    // answer turns that into a failure, and its words become the title.
    QTest::mouseClick(section.actionButton(), Qt::LeftButton);
    rig.run();
    EXPECT_EQ(section.statusRow()->title(), "Updates are off in this build.");
    // The latest version is gone again, as a failed state has no offer to name.
    EXPECT_EQ(section.statusRow()->subtitle(), "Version 0.1.0");
    EXPECT_EQ(section.actionButton()->text(), "Check for Updates");
    EXPECT_TRUE(section.actionButton()->isEnabled());

    EXPECT_FALSE(section.automaticSwitch()->isChecked());
    QTest::mouseClick(section.automaticSwitch(), Qt::LeftButton);
    // Checked in the store and under its key in the settings, so a switch that changed only the
    // running store would fail.
    EXPECT_TRUE(rig.model.updates().automaticChecks());
    EXPECT_TRUE(rig.settings.boolean(UpdateStore::kAutomaticKey));
}
