/*
 * Checks what the widget host keeps on disk: the list of placed widgets, saved and loaded through
 * a settings store or decoded from raw text, and the autostart entry that sync creates, keeps or
 * removes. Tests that touch files work in a temporary folder. The autostart tests start from a
 * given state of the entry, call sync with whether a widget is placed, and compare the file's text
 * afterwards. Where desktop-file-validate is installed, it judges the entries as well.
 */
#include "Disk_Sorvik_Widgets/host/WidgetAutostart.h"
#include "Disk_Sorvik_Widgets/host/WidgetPlacements.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorvik {
namespace {

TEST(WidgetPlacements, SurviveARestartInTheirOwnDomain)
{
    test::TempDir dir;
    // The second widget has a negative x, so the sign must survive the round trip too.
    const std::vector<WidgetPlacement> placed {
        { "a", WidgetSize::medium, 40, 60, { ChangeOption::week } },
        { "b", WidgetSize::small, -300, 1200, { ChangeOption::off } },
    };
    {
        // The store lives in its own scope and is destroyed before the next one opens, so the list
        // below can only come from the file.
        FileSettingsStore store(dir.path(), std::string(WidgetPlacements::kDomain));
        WidgetPlacements(store).save(placed);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "com.qetra.DiskSorvik.Widgets.json"));
    FileSettingsStore reopened(dir.path(), std::string(WidgetPlacements::kDomain));
    EXPECT_EQ(WidgetPlacements(reopened).load(), placed);

    // Saving an empty list removes the key instead of storing an empty array, and a missing key
    // loads as an empty list.
    WidgetPlacements(reopened).save({});
    EXPECT_FALSE(reopened.value(WidgetPlacements::kKey));
    EXPECT_TRUE(WidgetPlacements(reopened).load().empty());
}

TEST(WidgetPlacements, UnreadablePlacementsAreSkippedNotTheList)
{
    struct Row
    {
        std::string text;
        std::vector<std::string> ids;
    };
    // A valid entry sits beside each damaged one, which shows that the damage costs only its own
    // entry.
    const std::string good = R"({"id":"g","size":"large","x":1,"y":2,"change":"month"})";
    // Text that is not an array gives an empty list. An unknown size, an empty id, a coordinate
    // given as text or an element that is no object is skipped, and a repeated id is kept once.
    const Row rows[] = {
        { "not json", {} },
        { "{}", {} },
        { "[" + good + R"(,{"id":"s","size":"huge","x":1,"y":2}])", { "g" } },
        { "[" + good + R"(,{"id":"","size":"small","x":1,"y":2}])", { "g" } },
        { "[" + good + R"(,{"id":"x","size":"small","x":"1","y":2}])", { "g" } },
        { "[" + good + "," + good + "]", { "g" } },
        { "[7," + good + "]", { "g" } },
    };
    for (const Row &row : rows) {
        std::vector<std::string> ids;
        for (const auto &placement : WidgetPlacements::decode(row.text))
            ids.push_back(placement.id);
        EXPECT_EQ(ids, row.ids) << row.text;
    }
    const auto placements = WidgetPlacements::decode("[" + good + "]");
    EXPECT_EQ(placements.at(0).configuration.change, ChangeOption::month);
    // Unlike an unknown size, this spelling of the change option does not cost the entry: it is
    // kept and shows the week.
    const auto unknown = WidgetPlacements::decode(R"([{"id":"u","size":"small","x":0,"y":0,"change":"Week"}])");
    EXPECT_EQ(unknown.at(0).configuration.change, ChangeOption::week);
}

TEST(WidgetAutostart, EntryExistsOnlyWhileAWidgetIsPlaced)
{
    test::TempDir dir;
    const WidgetAutostart autostart(dir / "autostart", "/opt/disk sorvik/libexec/disk-sorvik-widgets");
    // Removing an entry that was never written counts as success.
    EXPECT_TRUE(autostart.sync(false));
    EXPECT_FALSE(autostart.exists());
    EXPECT_TRUE(autostart.sync(true));
    ASSERT_TRUE(autostart.exists());
    const std::string text = test::readFile(autostart.filePath());
    // Exec is split into arguments at spaces, so the program path is quoted and --placed stays
    // outside the quotes. TryExec holds a single path and takes the space as it is.
    EXPECT_NE(text.find("Exec=\"/opt/disk sorvik/libexec/disk-sorvik-widgets\" --placed\n"), std::string::npos);
    // After the package is removed the session skips the entry instead of starting a missing program.
    EXPECT_NE(text.find("TryExec=/opt/disk sorvik/libexec/disk-sorvik-widgets\n"), std::string::npos);
    // The shell's command -v succeeds only when the tool is found, so a machine without it skips
    // this check instead of failing.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string validate = "desktop-file-validate '" + autostart.filePath().string() + "'";
        EXPECT_EQ(std::system(validate.c_str()), 0);
    }
    EXPECT_TRUE(autostart.sync(false));
    EXPECT_FALSE(autostart.exists());
}

TEST(WidgetAutostart, AnEntryTheUserSwitchedOffIsLeftAsItIs)
{
    test::TempDir dir;
    const WidgetAutostart autostart(dir / "autostart", "/usr/libexec/disk-sorvik/disk-sorvik-widgets");
    // Hidden=true is how a desktop entry is marked as switched off. The name and command differ
    // from the host's own too, yet sync must report success and leave the text unchanged.
    const std::string disabled = "[Desktop Entry]\nType=Application\nName=x\nExec=x\nHidden=true\n";
    dir.write("autostart/com.qetra.DiskSorvik.Widgets.desktop", disabled);
    EXPECT_TRUE(autostart.sync(true));
    EXPECT_EQ(test::readFile(autostart.filePath()), disabled);
}

// An entry an earlier version wrote, unchanged since, gains TryExec.
TEST(WidgetAutostart, AnOlderEntryOfOursGainsTryExec)
{
    test::TempDir dir;
    const WidgetAutostart autostart(dir / "autostart", "/usr/libexec/disk-sorvik/disk-sorvik-widgets");
    const std::string older = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Disk Sorvik Widgets\n"
                              "Comment=Shows the Disk Sorvik widgets you placed on the desktop\n"
                              "Icon=com.qetra.DiskSorvik\n"
                              "Exec=/usr/libexec/disk-sorvik/disk-sorvik-widgets --placed\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-enabled=true\n";
    dir.write("autostart/com.qetra.DiskSorvik.Widgets.desktop", older);
    EXPECT_TRUE(autostart.sync(true));
    EXPECT_NE(test::readFile(autostart.filePath()).find("TryExec=/usr/libexec/disk-sorvik/disk-sorvik-widgets\n"),
              std::string::npos);
}

TEST(WidgetAutostart, ExecArgumentsAreQuotedAsDesktopEntriesWant)
{
    EXPECT_EQ(WidgetAutostart::quoteArgument("/usr/libexec/disk-sorvik/disk-sorvik-widgets"),
              "/usr/libexec/disk-sorvik/disk-sorvik-widgets");
    EXPECT_EQ(WidgetAutostart::quoteArgument("/a b/c"), "\"/a b/c\"");
    // Two layers of escaping apply: quoting puts a backslash before the dollar sign, then the rule
    // for string values doubles that backslash.
    EXPECT_EQ(WidgetAutostart::quoteArgument("/a$b"), "\"/a\\\\$b\"");
    // A single percent sign would start a field code in Exec, so it is doubled.
    EXPECT_EQ(WidgetAutostart::quoteArgument("/100%/x"), "\"/100%%/x\"");
    // Escaping a plain string leaves spaces and percent signs alone. Only the Exec form needs
    // quotes and doubled percents.
    EXPECT_EQ(WidgetAutostart::escapeString("/a b/c%"), "/a b/c%");
    EXPECT_EQ(WidgetAutostart::escapeString("/a\\b\nc"), "/a\\\\b\\nc");
}

// Installing fills in the prefix's libexec folder.
TEST(WidgetAutostart, TheHostsOwnDesktopEntryStartsItFromLibexec)
{
    test::TempDir dir;
    std::string text =
        test::readFile(test::TestPaths::source() / "packaging" / "com.qetra.DiskSorvik.Widgets.desktop.in");
    // The placeholder is 16 characters long. Each pass searches from the start again, and the loop
    // ends because the inserted path does not contain the placeholder.
    for (std::size_t at; (at = text.find("@SORVIK_LIBEXEC@")) != std::string::npos;)
        text.replace(at, 16, "/opt/ds/libexec/disk-sorvik");
    EXPECT_NE(text.find("Exec=/opt/ds/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos);
    EXPECT_NE(text.find("TryExec=/opt/ds/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos);
    dir.write("com.qetra.DiskSorvik.Widgets.desktop", text);
    const std::filesystem::path entry = dir / "com.qetra.DiskSorvik.Widgets.desktop";
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string validate = "desktop-file-validate '" + entry.string() + "'";
        EXPECT_EQ(std::system(validate.c_str()), 0);
    }
}

} // namespace
} // namespace sorvik
