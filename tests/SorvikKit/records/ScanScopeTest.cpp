// The scan scope's titles and symbols, and the choice saved in the preferences.

#include "tests/support/TempDir.h"

#include "SorvikKit/records/ScanScope.h"
#include "shared/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sorvik;

TEST(ScanScope, TitlesAndSymbols)
{
    struct Case
    {
        ScanScope scope;
        std::string title;
        std::string symbol;
    };
    const Case cases[] = {
        { ScanScope::drive(), "debian-root", "internaldrive" },
        { ScanScope::forFolder("/home/ana"), "Home", "house" },
        { ScanScope::forFolder("/home/ana/."), "Home", "house" },
        { ScanScope::forFolder("/home/ana/Projects/.."), "Home", "house" },
        { ScanScope::forFolder("/home/ana/"), "Home", "house" },
        { ScanScope::forFolder("/srv/Home"), "Home", "house" }, // another folder that reads "Home"
        { ScanScope::forFolder("/home/ana/My Projects"), "My Projects", "folder" },
        { ScanScope::forFolder("/"), "debian-root", "folder" },
    };
    for (const auto &c : cases) {
        // The home folder, given with a trailing slash, and the volume name are passed in, so the
        // expected titles do not depend on the machine. The spellings with a trailing slash, "/."
        // and "Projects/.." must all match it, which a plain string comparison would miss.
        const std::string title = c.scope.title("/home/ana/", "debian-root");
        EXPECT_EQ(title, c.title) << c.scope.folder;
        // The symbol depends on both scope and title: "/" and the drive share the title
        // "debian-root" but get "folder" and "internaldrive", while "/srv/Home" gets "house"
        // through its title alone.
        EXPECT_EQ(c.scope.symbolFor(title), c.symbol) << c.scope.folder;
    }
    EXPECT_EQ(ScanScope::home().title(), "Home");
    EXPECT_FALSE(ScanScope::startupVolumeName().empty());
}

TEST(ScanScope, TheSavedChoiceMustStillBeAFolder)
{
    test::TempDir dir;
    const auto folder = dir.mkdir("Photos");
    const auto file = dir.write("notes.txt", "x");
    dir.mkdir("drive");
    // "drive" means the drive even with a folder of that name where we stand.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());

    struct Case
    {
        std::optional<std::string> stored;
        ScanScope loaded;
    };
    const Case cases[] = {
        { std::nullopt, ScanScope::drive() },
        { "drive", ScanScope::drive() },
        { folder.string(), ScanScope::forFolder(folder.string()) },
        { file.string(), ScanScope::drive() },
        { (dir / "gone").string(), ScanScope::drive() },
    };
    for (const auto &c : cases) {
        MemorySettingsStore settings;
        // An empty case leaves the key unset, as before any choice was saved, and load must then
        // pick the drive, as it does for a file or a path that is gone.
        if (c.stored)
            settings.set(ScanScope::kDefaultsKey, *c.stored);
        EXPECT_EQ(ScanScope::load(settings), c.loaded) << c.stored.value_or("(none)");
    }
    // The working directory belongs to the whole process, so later tests would otherwise start in
    // this test's folder.
    std::filesystem::current_path(previous);

    MemorySettingsStore settings;
    ScanScope::forFolder(folder.string()).save(settings);
    EXPECT_EQ(settings.string(ScanScope::kDefaultsKey), folder.string());
    // The second save replaces the folder path with the same word that load reads as the drive
    // above.
    ScanScope::drive().save(settings);
    EXPECT_EQ(settings.string(ScanScope::kDefaultsKey), "drive");
}
