/*
 * Runs the commands apps, app, uninstall and leftovers against an invented home and compares their
 * answers with what is left on disk; the parsing of menu entries is also tested by itself. The
 * fixture writes the apps, their menu entries and their data, and run() leads the engine there
 * through the environment and hands back its answer. Tests read the JSON payload of that answer,
 * and one reads its terminal text. An uninstall takes the app's name, then the app's own path,
 * then the ticked leftovers, and the tests depend on that order. Each test gets its own tree, so
 * deletions do not carry over.
 */
#include "engine/apps/DesktopEntry.h"
#include "engine/core/CommandTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace sorvik;
using namespace sorvik::engine;
namespace fs = std::filesystem;

namespace {

// A home with an AppImage, a user Flatpak, a system app, and data of apps that are gone.
class AppsTest : public ::testing::Test
{
protected:
    AppsTest()
    {
        home = dir.mkdir("home");
        appImage = dir.write("home/Applications/MyTool-1.2.AppImage", std::string(5000, 'x'));
        // The app can be recognised by three names: its id mytool from this file's name, its
        // display name My Tool, and its program MyTool-1.2 from the AppImage without the
        // extension. Each of the three folders below uses a different one, so a lookup that
        // forgets one changes the leftover count.
        dir.write("home/.local/share/applications/mytool.desktop",
                  "[Desktop Entry]\nType=Application\nName=My Tool\nExec=\"" + appImage.string() + "\" %U\n");
        dir.write("home/.config/MyTool-1.2/settings.ini", "a=1\n");
        dir.write("home/.config/mytool/state", "x");
        dir.write("home/.cache/My Tool/blob", std::string(9000, 'y'));

        // This entry lies in the Flatpak exports folder, which run() puts first in XDG_DATA_DIRS.
        // The id in X-Flatpak ties it to the data under ~/.var/app.
        dir.write("home/.local/share/flatpak/exports/share/applications/org.example.Notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=Notes\nExec=/usr/bin/flatpak run org.example.Notes\n"
                  "X-Flatpak=org.example.Notes\n");
        dir.write("home/.local/share/flatpak/app/org.example.Notes/current/files/bin/notes", "bin");
        dir.write("home/.var/app/org.example.Notes/config/notes.conf", "n");

        dir.write("usr/share/applications/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");
        // This entry and the next must stay out of the list: one is marked hidden, the other is a
        // link and not an application.
        dir.write("usr/share/applications/hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Hidden\nExec=x\nHidden=true\n");
        dir.write("usr/share/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=x\n");

        // No menu entry names org.gone.Game or oldsnap, so their data counts as left by apps that
        // are gone.
        dir.write("home/.var/app/org.gone.Game/data/save", std::string(3000, 's'));
        dir.write("home/snap/oldsnap/common/x", "x");
        dir.mkdir("snap");
        dir.mkdir("flatpak-system/app");
    }

    // Runs one command in this process against the fixture's tree. The cancel flag is passed as a
    // pointer and must outlive the call; a test may set it from the progress callback while the
    // command is running. Without a dataDir, SORVIK_DATA_DIR is left out of the environment.
    Answer run(const std::string &command, std::vector<std::string> args, const std::string &dataDir = {},
               const std::atomic<bool> *cancel = nullptr, std::function<void(const Json &)> progress = {}) const
    {
        CommandContext ctx;
        ctx.args = std::move(args);
        ctx.cancelFlag = cancel;
        ctx.progressSink = std::move(progress);
        ctx.humanOutput = true; // as run by hand, so the terminal text is there to check
        ctx.environment = { { "HOME", home.string() },
                            { "XDG_DATA_DIRS",
                              (dir / "home/.local/share/flatpak/exports/share").string() + ":" +
                                  (dir / "usr/share").string() },
                            { "SORVIK_TEST_SYSTEM_FLATPAK_DIR", (dir / "flatpak-system").string() } };
        if (!dataDir.empty())
            ctx.environment["SORVIK_DATA_DIR"] = dataDir;
        return runCommand(ctx, command);
    }

    // Finds the first app with this name, or returns null. The pointer leads into the list, so the
    // answer that owns the list must be kept while it is used.
    static const Json *byName(const Json &list, const std::string &name)
    {
        for (const auto &a : list)
            if (a["name"] == name)
                return &a;
        return nullptr;
    }

    test::TempDir dir;
    fs::path home;
    fs::path appImage;
};

} // namespace

TEST_F(AppsTest, ListsUserAppsAndSystemAppsOnlyWithAll)
{
    const Answer some = run("apps", { "--limit", "0" });
    ASSERT_EQ(some.status, "ok");
    const Json &list = some.payload["results"];
    // These two are dereferenced further down, so a missing app has to end the test here.
    ASSERT_NE(byName(list, "My Tool"), nullptr);
    ASSERT_NE(byName(list, "Notes"), nullptr);
    EXPECT_EQ(byName(list, "Editor"), nullptr);
    EXPECT_EQ(byName(list, "Hidden"), nullptr);
    EXPECT_EQ(byName(list, "Web"), nullptr);

    const Json &tool = *byName(list, "My Tool");
    EXPECT_EQ(tool["path"]["display"], appImage.string());
    EXPECT_EQ(tool["system"], false);
    // Disk use is counted in whole blocks, so it can exceed the file's length: 5000 bytes take
    // 8192 with blocks of 4 KiB.
    EXPECT_GE(tool["allocated_bytes"].get<std::uint64_t>(), 5000u);
    // The menu entry, ~/.config/MyTool-1.2 (its program), ~/.config/mytool (its id), ~/.cache/My Tool (its name).
    EXPECT_EQ(tool["leftover_count"], 4u);
    EXPECT_EQ(tool["total_bytes"].get<std::uint64_t>(),
              tool["allocated_bytes"].get<std::uint64_t>() + tool["leftover_bytes"].get<std::uint64_t>());
    EXPECT_EQ((*byName(list, "Notes"))["bundle_id"], "org.example.Notes");

    // The same request with --all brings in the system's Editor, marked as such.
    const Answer all = run("apps", { "--limit", "0", "--all" });
    const Json *editor = byName(all.payload["results"], "Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ((*editor)["system"], true);
}

TEST_F(AppsTest, DetailsNameTheDataAnAppKeeps)
{
    const Answer a = run("app", { "--", "org.example.Notes" });
    ASSERT_EQ(a.status, "ok");
    const Json &leftovers = a.payload["results"]["leftovers"];
    // The whole data folder is one leftover, not the file inside it. The exported menu entry is
    // not counted, unlike the entry of the AppImage installed by hand.
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0]["path"]["display"], (home / ".var/app/org.example.Notes").string());
    EXPECT_EQ(leftovers[0]["confidence"], "high");
    EXPECT_EQ(run("app", { "--", "No Such App" }).status, "not_found");
}

TEST_F(AppsTest, UninstallRemovesTheAppAndOnlyTheTickedLeftoversItListed)
{
    const fs::path outsider = dir.write("home/Documents/thesis.tex", "precious");
    // After the app's name come its own path, one of its four leftovers, and a document that was
    // never listed for it. The refused document is what makes the status partial.
    const Answer a = run("uninstall",
                         { "--yes", "--progress", "--", "My Tool", appImage.string(),
                           (home / ".config/mytool").string(), outsider.string() });
    ASSERT_EQ(a.status, "partial") << a.payload.dump();
    const Json &r = a.payload["results"];
    EXPECT_FALSE(fs::exists(appImage));
    EXPECT_FALSE(fs::exists(home / ".config/mytool"));
    EXPECT_EQ(test::readFile(outsider), "precious");
    // Leftovers that were listed but not ticked must survive the uninstall.
    EXPECT_TRUE(fs::exists(home / ".cache/My Tool/blob"));
    EXPECT_TRUE(fs::exists(home / ".local/share/applications/mytool.desktop"));

    // Keyed by path, so the checks do not depend on the order of the items.
    std::map<std::string, std::string> outcomes;
    for (const auto &item : r["items"])
        outcomes[item["path"]["display"]] = item["outcome"]["result"];
    EXPECT_EQ(outcomes[appImage.string()], "deleted");
    EXPECT_EQ(outcomes[(home / ".config/mytool").string()], "deleted");
    EXPECT_EQ(outcomes[outsider.string()], "refused");
    EXPECT_EQ(r["kept"].size(), 3u); // the menu entry, the program's settings and the cache stay
    // The AppImage alone holds 5000 bytes and the ticked folder adds its own, so the sum must be
    // larger.
    EXPECT_GT(r["freed_bytes"].get<std::uint64_t>(), 5000u);
}

// A cancel that came while the apps were looked up and measured stops the uninstall before the app goes.
TEST_F(AppsTest, UninstallCancelledBeforeItStartsRemovesNothing)
{
    // The flag is already set when the command starts, so neither the app nor the ticked folder
    // may go.
    const std::atomic<bool> cancel { true };
    const Answer a = run(
        "uninstall", { "--yes", "--", "My Tool", appImage.string(), (home / ".config/mytool").string() }, {}, &cancel);
    EXPECT_EQ(a.status, "cancelled");
    EXPECT_TRUE(fs::exists(appImage));
    EXPECT_TRUE(fs::exists(home / ".config/mytool"));
}

// The app stops its run of uninstalls only on a cancelled answer, so a cancel that lands during the last
// item must still say so.
TEST_F(AppsTest, UninstallCancelledDuringTheLastItemSaysCancelled)
{
    std::atomic<bool> cancel { false };
    const Answer a = run(
        "uninstall", { "--yes", "--progress", "--", "My Tool", appImage.string(), (home / ".config/mytool").string() },
        {}, &cancel, [&](const Json &line) {
            // Progress lines without a count read as 0. At 1 the AppImage has been deleted and the
            // flag goes up before the second item. The test leaves open whether that leftover
            // still goes; it requires the cancelled status.
            if (line.value("items_done", 0) == 1) // the app is gone, the leftover is next
                cancel = true;
        });
    EXPECT_EQ(a.status, "cancelled") << a.payload.dump();
    EXPECT_FALSE(fs::exists(appImage));
}

TEST_F(AppsTest, UninstallRefusals)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *code;
    };
    // Each case breaks one condition: no approval given, an app that belongs to the system, a
    // leftover's path where the app's own path is due, and a name no app has.
    const Case cases[] = {
        { { "--", "My Tool", appImage.string() }, "approval_unavailable" }, // no app listening, no terminal
        { { "--yes", "--", "Editor", (dir / "usr/share/applications/editor.desktop").string() }, "system_app" },
        { { "--yes", "--", "My Tool", (home / ".config/mytool").string() }, "app_path_mismatch" },
        { { "--yes", "--", "Nobody", "/x" }, "app_not_found" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The data folder does not exist, so no running app can be reached through it to approve
        // the first case.
        const Answer a = run("uninstall", c.args, (dir / "nobody-listens").string());
        EXPECT_NE(a.status, "ok");
        ASSERT_FALSE(a.errors.empty());
        EXPECT_EQ(a.errors[0].code, c.code);
    }
    // Checked after all the cases, so a deletion in any one of them shows.
    EXPECT_TRUE(fs::exists(appImage));
    EXPECT_TRUE(fs::exists(dir / "usr/share/applications/editor.desktop"));
}

TEST_F(AppsTest, LeftoversOfAppsThatAreGone)
{
    const Answer a = run("leftovers", { "--limit", "0" });
    ASSERT_EQ(a.status, "ok");
    std::vector<std::string> ids;
    for (const auto &g : a.payload["results"]["groups"]) {
        ids.push_back(g["bundle_id"]);
        EXPECT_EQ(g["items"].size(), 1u);
        EXPECT_EQ(g["offered"], true);
    }
    // The comparison covers order as well: org.gone.Game, with 3000 bytes, comes before oldsnap
    // with one byte, though by name it would come after. Notes is missing because it is still
    // installed.
    EXPECT_EQ(ids, (std::vector<std::string> { "org.gone.Game", "oldsnap" }));
}

// Any program of the user can write a menu entry, so its Flatpak id is only taken when it is an id:
// a path or a climb out of ~/.var/app never becomes the app's data, and an uninstall that ticks such
// folders anyway leaves them and every other app's data alone.
TEST_F(AppsTest, AMenuEntryCannotMakeAnyFolderTheAppsData)
{
    const fs::path thesis = dir.write("home/Documents/thesis.tex", "precious");
    const fs::path notes = home / ".var/app/org.example.Notes/config/notes.conf";
    const fs::path var = home / ".var/app";
    // An absolute path, climbs with and without a plausible start, the two dot names, and an id
    // with an empty part. Each round rewrites the same menu entry with the next value.
    for (const std::string &value :
         { thesis.parent_path().string(), std::string("../../Documents"), std::string(".."), std::string("."),
           std::string("org.example/../../../Documents"), std::string("org..example") }) {
        SCOPED_TRACE(value);
        dir.write("home/.local/share/flatpak/exports/share/applications/crafted.desktop",
                  "[Desktop Entry]\nType=Application\nName=Crafted\nExec=crafted\nX-Flatpak=" + value + "\n");
        const Answer details = run("app", { "--", "Crafted" });
        ASSERT_EQ(details.status, "ok");
        const Json &results = details.payload["results"];
        // The app's path is taken from its details, because uninstall refuses a first path that is
        // not the app's own.
        std::vector<std::string> args = { "--yes", "--", "Crafted", results["app"]["path"]["display"] };
        for (const auto &l : results["leftovers"]) {
            const std::string path = l["path"]["display"];
            // Two opposite conditions must differ, so a path lies under ~/.var/app exactly when
            // its location says Flatpak data. For such a path the left side is true and the right
            // side false. The slash added to the prefix keeps a sibling such as ~/.var/apples from
            // matching.
            EXPECT_NE(path.rfind(var.string() + "/", 0) == 0, l["location"] != "Flatpak data (~/.var/app)") << path;
            args.push_back(path);
        }
        // Ticked although they were not offered: the documents folder, the folder holding every
        // Flatpak's data, and its parent.
        for (const fs::path &victim : { thesis.parent_path(), var, home / ".var" })
            args.push_back(victim.string());
        // The answer is not looked at; the two files on disk decide.
        run("uninstall", args);
        EXPECT_EQ(test::readFile(thesis), "precious");
        EXPECT_EQ(test::readFile(notes), "n");
    }
}

// A folder the engine never deletes (here the user's music folder, kept where an app's data would be)
// stays when it is listed as an app's data and ticked.
TEST_F(AppsTest, UninstallLeavesProtectedFoldersThatLookLikeTheAppsData)
{
    // Makes the folder named after My Tool the user's music folder, so one path is both a match
    // for the app's data and protected.
    dir.write("home/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/.local/share/My Tool\"\n");
    const fs::path song = dir.write("home/.local/share/My Tool/song.ogg", "la");
    const Answer a = run("uninstall", { "--yes", "--", "My Tool", appImage.string(), song.parent_path().string() });
    EXPECT_FALSE(fs::exists(appImage));
    EXPECT_EQ(test::readFile(song), "la");
    bool refused = false;
    // The reason is read just for the item whose path matches, since items that were deleted need
    // not have one.
    for (const auto &item : a.payload["results"]["items"])
        refused = refused ||
            (item["path"]["display"] == song.parent_path().string() && item["outcome"]["reason"] == "protected");
    EXPECT_TRUE(refused) << a.payload.dump();
}

// Run from a terminal, app prints the app and the data it keeps rather than a bare "done".
TEST_F(AppsTest, DetailsForTheTerminalNameTheAppAndItsData)
{
    // The terminal text is filled because run() asks for human output.
    const Answer a = run("app", { "--", "org.example.Notes" });
    EXPECT_NE(a.humanText.find("Notes"), std::string::npos) << a.humanText;
    EXPECT_NE(a.humanText.find((home / ".var/app/org.example.Notes").string()), std::string::npos) << a.humanText;
}

TEST(DesktopEntry, ProgramOfExec)
{
    // In turn: a field code is not part of the program, quotes keep a path with a space whole, env
    // and its assignments are skipped, and an empty Exec still parses but gives an empty program.
    const std::pair<const char *, const char *> cases[] = {
        { "Exec=gedit %U", "gedit" },
        { "Exec=\"/opt/My App/run\" --x", "/opt/My App/run" },
        { "Exec=env GDK_BACKEND=x11 /usr/bin/tool %f", "/usr/bin/tool" },
        { "Exec=", "" },
    };
    for (const auto &[line, program] : cases) {
        const auto e = DesktopEntry::parse(std::string("[Desktop Entry]\nType=Application\nName=A\n") + line + "\n",
                                           "a.desktop", "a");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->program(), program) << line;
    }
    // Neither a link nor a file without a [Desktop Entry] group gives an entry.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nName=A\n", "a", "a"));
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nType=Application\nName=A\n", "a", "a"));
}

// An app installed by hand leaves the icons its menu entry names in the user's icon folders; only the
// app theme's and the folder's own files of exactly that name, and never an icon another entry names.
TEST_F(AppsTest, IconsTheMenuEntryNamesAreTheAppsUnlessAnotherEntryNamesThem)
{
    // The first three files are the ones the entry's icon name should claim. The others are near
    // misses: another theme's artwork, a longer name with the same start, an icon Editor also
    // names, and a picture beside the AppImage.
    const fs::path large = dir.write("home/.local/share/icons/hicolor/256x256/apps/appimagekit_3f2a.png", "png");
    const fs::path scalable = dir.write("home/.local/share/icons/hicolor/scalable/apps/appimagekit_3f2a.svg", "svg");
    const fs::path legacy = dir.write("home/.icons/appimagekit_3f2a.png", "png");
    dir.write("home/.local/share/icons/Papirus/48x48/apps/appimagekit_3f2a.svg", "a theme's own artwork");
    dir.write("home/.local/share/icons/hicolor/256x256/apps/appimagekit_3f2a-beta.png", "another name");
    const fs::path editorIcon = dir.write("home/.local/share/icons/hicolor/48x48/apps/editor.png", "png");
    const fs::path beside = dir.write("home/Applications/mytool.png", "png");
    dir.write("usr/share/applications/editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\nIcon=editor\n");

    struct Case
    {
        std::string icon;
        std::set<fs::path> leftovers;
    };
    // A bare name claims the file in every accepted folder and format, while a full path claims
    // that one file and not its namesakes.
    const Case cases[] = {
        { "appimagekit_3f2a", { large, scalable, legacy } },
        { large.string(), { large } },
        { "editor", {} }, // the system's Editor names it too
        { beside.string(), {} }, // not in an icon folder
        { "", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.icon);
        dir.write("home/.local/share/applications/mytool.desktop",
                  "[Desktop Entry]\nType=Application\nName=My Tool\nExec=\"" + appImage.string() +
                      "\" %U\nIcon=" + c.icon + "\n");
        const Answer a = run("app", { "--", "My Tool" });
        ASSERT_EQ(a.status, "ok");
        std::set<fs::path> icons;
        // The menu entry and the settings are leftovers too, so the location's prefix picks out
        // the icons. Sets make the order irrelevant.
        for (const auto &l : a.payload["results"]["leftovers"])
            if (l["location"].get<std::string>().rfind("Icons (", 0) == 0)
                icons.insert(l["path"]["display"].get<std::string>());
        EXPECT_EQ(icons, c.leftovers);
    }

    // Uninstalled with its icons ticked, the app takes them along and nothing else.
    dir.write("home/.local/share/applications/mytool.desktop",
              "[Desktop Entry]\nType=Application\nName=My Tool\nExec=\"" + appImage.string() +
                  "\" %U\nIcon=appimagekit_3f2a\n");
    // Depends on the entry being rewritten just above, because the last case of the loop left it
    // without an icon. Of the paths sent, the editor's icon is the one that does not belong to the
    // app.
    const Answer a = run("uninstall",
                         { "--yes", "--", "My Tool", appImage.string(), large.string(), scalable.string(),
                           legacy.string(), editorIcon.string() });
    EXPECT_EQ(a.status, "partial") << a.payload.dump(); // the editor's icon is refused
    for (const auto &gone : { large, scalable, legacy })
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::exists(editorIcon));
    EXPECT_TRUE(fs::exists(home / ".local/share/icons/Papirus/48x48/apps/appimagekit_3f2a.svg"));
    EXPECT_TRUE(fs::exists(home / ".local/share/icons/hicolor/256x256/apps/appimagekit_3f2a-beta.png"));
}
