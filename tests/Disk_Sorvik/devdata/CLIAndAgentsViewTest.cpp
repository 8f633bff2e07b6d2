// The CLI and Agents page over a model answered from a table: the sentence and the switch for each state
// of the link, the block shown once linked, a flip of the switch, and the agents' rows.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include "Disk_Sorvik/devdata/AgentGroupsView.h"
#include "Disk_Sorvik/devdata/CLIAndAgentsView.h"
#include "Disk_Sorvik/devdata/SkillGroupRow.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/settings/MemorySettingsStore.h"

#include <QApplication>
#include <QLabel>

#include <fstream>

#include <gtest/gtest.h>

using namespace sorvik;
using Args = std::vector<std::string>;

namespace {

// Stands in for the install process: each call's arguments are recorded in sent and, when answers
// is true, answered at once with the same JSON. The process lambda keeps a pointer to the rig, so
// a rig must stay where it was built.
struct PageRig
{
    explicit PageRig(json::Json cli, std::string appPath = "/usr/bin/disk-sorvik", bool answers = true)
    {
        test::ensureQtApplication<QApplication>();
        // Filled before the page is built, because the process lambda reads it when called and the
        // model may ask as soon as the page exists.
        answer = test::with(test::engineLine("install.json"), "/results/cli", std::move(cli));
        auto run = [this, answers](InstallProcess::Arguments arguments, InstallProcess::Done done) {
            sent.push_back(*arguments());
            // With answers false, done is not called at all, which keeps the page in its state
            // before the first answer.
            if (answers)
                done({ InstallProcess::Result::Outcome::answered, answer.dump() });
        };
        page = std::make_unique<CLIAndAgentsView>(
            std::make_unique<CLIAndAgentsModel>(run, settings, std::move(appPath)), ShowInFiles {});
        page->resize(860, 1200);
        page->show();
    }

    MemorySettingsStore settings;
    json::Json answer;
    std::vector<Args> sent;
    // Declared last and so destroyed first: the page's model uses settings and the process lambda,
    // which in turn reads answer and sent.
    std::unique_ptr<CLIAndAgentsView> page;
};

// Status and path are written over whatever extra holds, so a case passes only what sets it apart,
// such as on_path or a target.
json::Json link(const std::string &status, json::Json extra = json::Json::object())
{
    extra["status"] = status;
    extra["path"] = { { "display", "/home/ana/.local/bin/sorvik" }, { "lossy", false } };
    return extra;
}

json::Json target(const std::string &path)
{
    return { { "target", { { "display", path }, { "lossy", false } } } };
}

} // namespace

TEST(CLIAndAgentsView, EachLinkStateHasItsSentenceAndSwitch)
{
    // The page cuts the part from /libexec on and names only the folder of the copy,
    // /opt/disk-sorvik-0.1. A target without that layout, such as /opt/tools/sorvik, is not taken
    // for a copy: its whole path is shown and the switch is disabled.
    const std::string otherCopy = "/opt/disk-sorvik-0.1/libexec/disk-sorvik/sorvik";
    // enabled and on are separate, because a link to another copy or to one that is gone leaves
    // the switch off yet usable. The case with a bare status, without path or target, checks the
    // wording used when the engine names neither.
    struct Case
    {
        json::Json cli;
        std::string sentenceStart;
        bool enabled;
        bool on;
    } cases[] {
        { link("not_installed"), "Off. Turn it on", true, false },
        { link("installed"), "Ready in a terminal", true, true },
        { link("installed", { { "on_path", false } }), "Linked, but Disk Sorvik can\u2019t set up your shell", true,
          true },
        { link("installed_other", target(otherCopy)),
          "Linked to another copy of Disk Sorvik, at /opt/disk-sorvik-0.1. Turn it off", true, false },
        { link("installed_other", target("/opt/tools/sorvik")), "/home/ana/.local/bin/sorvik runs /opt/tools/sorvik",
          false, false },
        { { { "status", "installed_other" } }, "~/.local/bin/sorvik runs something else", false, false },
        { link("conflict"), "Another file is already at", false, false },
        { link("broken"), "The link points to a copy of Disk Sorvik that\u2019s gone", true, false },
        { link("unknown"), "Disk Sorvik couldn\u2019t tell", true, false },
    };
    for (const Case &c : cases) {
        PageRig rig(c.cli);
        const QString sentence = rig.page->status()->text();
        EXPECT_TRUE(sentence.startsWith(QString::fromStdString(c.sentenceStart))) << sentence.toStdString();
        EXPECT_EQ(rig.page->linkSwitch()->isEnabled(), c.enabled) << c.sentenceStart;
        EXPECT_EQ(rig.page->linkSwitch()->isChecked(), c.on) << c.sentenceStart;
        // The block belongs to the link and not to the shell setup, so it is there in the on_path
        // false case too.
        EXPECT_EQ(rig.page->linkBlock() != nullptr, c.on) << c.sentenceStart;
    }
}

TEST(CLIAndAgentsView, BeforeTheAnswerAndFromATemporaryCopyTheSwitchStaysOff)
{
    // The scripted state is "installed", but it is not delivered. The page must not guess from it:
    // the switch is disabled and the agents are hidden until an answer comes.
    PageRig waiting(link("installed"), "/usr/bin/disk-sorvik", false);
    EXPECT_EQ(waiting.page->status()->text(), QStringLiteral("Checking\u2026"));
    EXPECT_FALSE(waiting.page->linkSwitch()->isEnabled());
    EXPECT_FALSE(waiting.page->agents()->isVisibleTo(waiting.page.get()));

    // An AppImage runs from a mount under /tmp that is gone once the app ends, so a link into it
    // would soon lead nowhere. The page refuses even though the link state alone would allow
    // turning it on.
    PageRig temporary(link("not_installed"), "/tmp/.mount_DiskSoXY/usr/bin/disk-sorvik");
    EXPECT_TRUE(temporary.page->status()->text().endsWith(QStringLiteral("would break when it moves.")));
    EXPECT_FALSE(temporary.page->linkSwitch()->isEnabled());
}

TEST(CLIAndAgentsView, TheSwitchAndTheAgentsRowsChangeThroughTheModel)
{
    PageRig rig(link("installed"));
    ASSERT_TRUE(rig.page->linkSwitch()->isChecked());
    rig.page->linkSwitch()->click();
    // The click sends two calls: the removal, then a new check, so that the switch shows the state
    // found afterwards and not the one assumed.
    EXPECT_EQ(rig.sent.at(rig.sent.size() - 2), (Args { "--cli", "--remove" }));
    EXPECT_EQ(rig.sent.back(), Args { "--check" });

    const auto groups = rig.page->agents()->findChildren<SkillGroupRow *>();
    EXPECT_EQ(groups.size(), 2) << "Claude Code and Codex are present";
}

TEST(CLIAndAgentsView, TheExplainerSitsSideBySideOnlyWhenBothColumnsFitAndThePrivacyNoteFollowsTheLook)
{
    PageRig rig(link("installed"));
    auto labelWith = [&](const QString &text) {
        for (QLabel *label : rig.page->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        // The cast gives this return the same type as the one in the loop; a lambda's return type
        // can be deduced only when all of them agree.
        return static_cast<QLabel *>(nullptr);
    };
    QLabel *how = labelWith(QStringLiteral("How it works"));
    QLabel *can = labelWith(QStringLiteral("What your agent can do"));
    ASSERT_TRUE(how && can);
    // The two labels may sit in different parent widgets, so their positions are compared in the
    // page's coordinates.
    auto top = [&](QLabel *label) {
        return label->mapTo(rig.page.get(), QPoint()).y();
    };
    auto left = [&](QLabel *label) {
        return label->mapTo(rig.page.get(), QPoint()).x();
    };
    // Layouts settle through events, so the positions are awaited. Side by side means equal tops
    // and left edges 372 + 36 = 408 pixels apart.
    EXPECT_TRUE(test::runEventsUntil([&] { return top(how) == top(can) && left(can) - left(how) == 372 + 36; }))
        << "a wide window shows both blocks in one row";

    rig.page->resize(560, 1200);
    EXPECT_TRUE(test::runEventsUntil([&] { return top(can) > top(how) && left(can) == left(how); }))
        << "a narrow window stacks them";

    // Found by its accessible name, since the text itself carries the colours and changes with the
    // look.
    QLabel *privacy = nullptr;
    for (QLabel *label : rig.page->findChildren<QLabel *>())
        if (label->accessibleName().startsWith(QStringLiteral("Stays on this computer. ")))
            privacy = label;
    ASSERT_NE(privacy, nullptr);
    // Both looks are set in turn, so at least one of them is a real change whatever the page
    // started with. The text is read straight after setPalette, without running events, so the
    // colours must be renewed in the palette change itself.
    for (const Look look : { Look::dark, Look::light }) {
        rig.page->setPalette(Theme::palette(look));
        EXPECT_TRUE(privacy->text().contains(Theme::ink.resolve(look).name()));
        EXPECT_TRUE(privacy->text().contains(Theme::inkSecondary.resolve(look).name()));
    }
}
