// The engine's answers for apps, maintenance and the command-line link decode with the app's records.
#include "SorvikKit/records/Checkup.h"
#include "SorvikKit/records/DeletedAppLeftovers.h"
#include "SorvikKit/records/InstallResponse.h"
#include "SorvikKit/records/InstalledApp.h"
#include "SorvikKit/records/MaintenanceList.h"
#include "SorvikKit/records/UninstallResult.h"
#include "engine/core/CommandTable.h"
#include "tests/engine/AnswerResults.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace sorvik;
using namespace sorvik::engine;
namespace fs = std::filesystem;

namespace {

// Every test starts from a fresh home holding one installed AppImage, settings named after its
// menu entry, the Flatpak data of an app with no menu entry, and a cached thumbnail. Commands run
// inside the test process through answer(), and the kit's records then decode the parsed line.
class AppAnswersDecode : public ::testing::Test
{
protected:
    AppAnswersDecode()
    {
        home = dir.mkdir("home");
        app = dir.write("home/Applications/Paint.AppImage", std::string(7000, 'p'));
        dir.write("home/.local/share/applications/paint.desktop",
                  "[Desktop Entry]\nType=Application\nName=Paint\nExec=" + app.string() + "\n");
        // The folder carries the menu entry's file name, paint, which is how it comes to be listed
        // among Paint's leftovers.
        dir.write("home/.config/paint/prefs", "x");
        dir.write("home/.var/app/org.gone.Thing/cache/x", "x");
        dir.write("home/.cache/thumbnails/normal/a.png", "png");
    }

    // The final line exactly as the engine would write it.
    json::Json answer(const std::string &command, std::vector<std::string> args)
    {
        CommandContext ctx;
        ctx.args = std::move(args);
        ctx.fromApp = true; // the app's requests over serve
        // The engine sees this environment instead of the machine's. The folder "none" is not
        // created, so menu entries installed on the machine running the test cannot add to the
        // single app expected.
        ctx.environment = { { "HOME", home.string() },
                            { "XDG_DATA_DIRS", (dir / "none").string() },
                            { "SORVIK_DATA_DIR", (dir / "data").string() },
                            { "SORVIK_TEST_SYSTEM_FLATPAK_DIR", (dir / "flatpak").string() } };
        const Answer a = runCommand(ctx, command);
        // Writing the line out and parsing it again means the decoders get what a reader of the
        // text would get, not the engine's own JSON object.
        return json::parse(finalLine(a, command, 7).dump());
    }

    test::TempDir dir;
    fs::path home, app;
};

using test::answerResults;

} // namespace

// Follows one app through the requests in order: list it, read its details, then uninstall it with
// the paths the kit's choice holds. Each step feeds the next, so the early size checks stop the
// test before an index can go out of range.
TEST_F(AppAnswersDecode, AppsAppLeftoversAndUninstall)
{
    const auto apps = answerResults<std::vector<InstalledApp>>(answer("apps", { "--limit", "0" }));
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Paint");
    EXPECT_EQ(apps[0].engineTarget(), app.string());

    const auto details = answerResults<AppDetails>(answer("app", { "--", apps[0].engineTarget() }));
    ASSERT_EQ(details.leftovers.size(), 2u); // the menu entry and ~/.config/paint
    const UninstallChoice choice(details);

    const auto gone = answerResults<DeletedAppLeftovers>(answer("leftovers", { "--limit", "0" }));
    // Paint is installed and forms no group; the one group is the Flatpak folder that no menu
    // entry accounts for.
    ASSERT_EQ(gone.groups.size(), 1u);
    EXPECT_EQ(gone.groups[0].bundleId, "org.gone.Thing");
    EXPECT_EQ(gone.groups[0].offeredItems().size(), 1u);

    std::vector<std::string> args = { "--yes", "--progress", "--" };
    args.push_back(apps[0].engineTarget());
    for (const auto &p : choice.paths())
        args.push_back(p);
    const json::Json line = answer("uninstall", args);
    EXPECT_EQ(line["status"], "ok") << line.dump();
    const auto removed = answerResults<UninstallResult>(line);
    EXPECT_EQ(removed.app.name, "Paint");
    // Leftovers that were not ticked would be listed as kept. Both of Paint's were sent, so the
    // list is empty, and there is one item for each path sent.
    EXPECT_TRUE(removed.kept.empty());
    EXPECT_EQ(removed.items.size(), choice.paths().size());
    EXPECT_FALSE(fs::exists(app));
}

// An app whose path cannot be written exactly is named by its id alone; the kit's uninstall arguments
// must be ones the engine accepts, with and without a leftover ticked.
TEST_F(AppAnswersDecode, AppWithALossyPathUninstallsWithTheKitsArguments)
{
    // Both rounds build the app anew, because each uninstall deletes it.
    for (const bool tickLeftover : { true, false }) {
        SCOPED_TRACE(tickLeftover ? "a leftover ticked" : "no leftover ticked");
        // The byte 0xff never occurs in valid UTF-8, so JSON text cannot carry this name exactly.
        // The dot after it is no hex digit, which ends the escape there.
        const fs::path lossy = dir.write("home/Applications/Draw\xff.AppImage", std::string(6000, 'd'));
        dir.write("home/.local/share/applications/draw.desktop",
                  "[Desktop Entry]\nType=Application\nName=Draw\nExec=" + lossy.string() + "\n");
        const fs::path settings = dir.write("home/.config/draw/prefs", "x");

        const auto details = answerResults<AppDetails>(answer("app", { "--", "draw" }));
        ASSERT_TRUE(details.app.path.lossy);
        UninstallChoice choice(details); // ~/.config/draw and the menu entry start ticked
        // toggling() returns a new choice. The loop walks the details rather than the choice, so
        // replacing the choice on the way is harmless.
        for (const auto &leftover : details.leftovers) {
            if (!tickLeftover && choice.isTicked(leftover))
                choice = choice.toggling(leftover);
        }
        ASSERT_EQ(choice.ticked.size(), tickLeftover ? 2u : 0u);
        std::vector<std::string> args = choice.arguments({});
        ASSERT_EQ(args.front(), "uninstall");
        // The kit's arguments start with the command's name, which answer() takes separately.
        args.erase(args.begin());

        const json::Json line = answer("uninstall", args);
        EXPECT_EQ(line["status"], "ok") << line.dump();
        EXPECT_FALSE(fs::exists(lossy));
        EXPECT_EQ(fs::exists(settings), !tickLeftover);
        // Clears what the unticked round leaves, so the rounds do not depend on their order. Both
        // calls accept a path that is already gone.
        fs::remove_all(home / ".config/draw");
        fs::remove(home / ".local/share/applications/draw.desktop");
    }
}

TEST_F(AppAnswersDecode, MaintenanceCheckupAndFixes)
{
    const auto list = answerResults<MaintenanceList>(answer("maintain", {}));
    EXPECT_EQ(list.tasks.size(), 4u);

    const auto checkup = answerResults<Checkup>(answer("optimize", { "--check" }));
    EXPECT_FALSE(checkup.items(Checkup::Item::Group::fine).empty());

    // Three names go in and come back in two lists: thumbnails under fixes, fonts and dns under
    // tasks. That is why dns is at index 1.
    const json::Json run = answer("optimize", { "thumbnails", "fonts", "dns", "--progress" });
    const auto result = answerResults<OptimizeResult>(run);
    ASSERT_TRUE(result.fixes);
    EXPECT_EQ(result.fixes->at(0).id, "thumbnails");
    ASSERT_EQ(result.tasks.size(), 2u);
    EXPECT_EQ(result.tasks[1].id, "dns"); // administrator tasks never run here
    EXPECT_EQ(result.tasks[1].result, TaskOutcome::Result::skipped);
    EXPECT_FALSE(fs::exists(home / ".cache/thumbnails/normal"));
}

// Runs the built program through a shell, so its real output is decoded, not an answer made inside
// the test process.
TEST(OneShotAnswers, InstallAndMaintainOutputDecodeWhole)
{
    test::TempDir dir;
    auto run = [&](const std::string &args) {
        // env -i drops the caller's environment, so the program finds just the home, search path,
        // shell and data folder given here. Input comes from /dev/null, so a question could not
        // leave the test waiting.
        const std::string command = "env -i HOME=" + (dir / "home").string() +
            " PATH=/usr/bin:/bin SHELL=/bin/bash SORVIK_DATA_DIR=" + (dir / "data").string() + " " +
            test::TestPaths::engine().string() + " " + args + " </dev/null";
        std::string output;
        FILE *pipe = ::popen(command.c_str(), "r");
        std::array<char, 4096> buffer {};
        // A line longer than the buffer arrives in pieces and is joined again by appending. If the
        // pipe could not be opened the output stays empty and the decoding checks fail.
        while (pipe && std::fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        if (pipe)
            ::pclose(pipe);
        return output;
    };
    dir.mkdir("home");

    const auto linked = json::decodeText<InstallResponse>(run("install --cli --json"));
    ASSERT_TRUE(linked.results && linked.results->cli);
    EXPECT_EQ(linked.results->cli->status, LinkStatus::installed);
    // is_symlink looks at the link itself, so this holds whatever the link points to.
    EXPECT_TRUE(fs::is_symlink(dir / "home/.local/bin/sorvik"));

    const auto checked = json::decodeText<InstallResponse>(run("install --check --json"));
    ASSERT_TRUE(checked.results && checked.results->agents);
    EXPECT_EQ(checked.results->agents->size(), 4u);

    // An unknown task must still give an answer that decodes, with the failure recorded on the
    // task itself.
    const auto maintained = MaintenanceRun::fromEngineOutput(run("maintain no-such-task --yes --json"));
    ASSERT_TRUE(maintained);
    EXPECT_EQ(maintained->tasks.at(0).result, TaskOutcome::Result::failed);
}
