/*
 * Checks the settings stores: how typed values read back as text or flags and, for the file store,
 * what happens on disk when the file is damaged, unreadable or written by two processes. Tests
 * that apply to both stores share one parameterised fixture, while the others open a file store in
 * a temporary folder. A store answers from the copy it loaded, so results on disk are judged
 * through a second store or the raw file. Work that needs another process or an ordinary user runs
 * in a forked child, which reports through its exit status.
 */
#include "shared/core/Log.h"
#include "shared/settings/FileSettingsStore.h"
#include "shared/settings/LocalNotificationCenter.h"
#include "shared/settings/MemorySettingsStore.h"
#include "shared/settings/SharedSettingsNotices.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;

namespace {

constexpr char kDomain[] = "com.qetra.DiskSorvik.Test";

// The same contract holds for the in-memory store and the file store.
class SettingsContractTest : public ::testing::TestWithParam<bool>
{
protected:
    std::unique_ptr<SettingsStore> makeStore()
    {
        if (GetParam())
            return std::make_unique<FileSettingsStore>(m_dir.path(), kDomain);
        return std::make_unique<MemorySettingsStore>();
    }

    // Belongs to the fixture and so outlives the store a test makes in it. Each test gets a new
    // one, so the file store starts without a file.
    test::TempDir m_dir;
};

TEST_P(SettingsContractTest, ReadsWritesAndRemoves)
{
    auto store = makeStore();
    EXPECT_EQ(store->string("never"), std::nullopt);
    // boolean() gives false for a missing key as well; only value() can tell that from a stored
    // false.
    EXPECT_FALSE(store->boolean("never"));

    store->set("text", std::string("dark"));
    store->set("flag", true);
    // Too large for 32 bits, so a narrowing conversion on the way would change the text read back
    // below.
    store->set("count", std::int64_t { 1'234'567'890'123 });
    store->set("ratio", 0.25);
    store->set("blob", PropertyData { { 0, 1, 2, 250 } });
    // A pointer converts to bool more readily than to std::string in overload resolution, so a
    // literal could easily end up stored as true.
    store->set("literal", "auto"); // a string literal stays text, never a flag

    EXPECT_EQ(store->string("text"), "dark");
    EXPECT_EQ(store->string("count"), "1234567890123"); // numbers read back as decimal text
    EXPECT_EQ(store->string("ratio"), "0.25");
    EXPECT_EQ(store->string("blob"), std::nullopt); // data has no string form
    EXPECT_EQ(store->value("literal"), PropertyValue(std::string("auto")));
    EXPECT_TRUE(store->boolean("flag"));
    // A number other than zero reads as true, while ordinary text such as "dark" reads as false.
    EXPECT_TRUE(store->boolean("count"));
    EXPECT_FALSE(store->boolean("text"));

    // Setting nullopt does the same as remove().
    store->set("text", std::nullopt);
    EXPECT_EQ(store->string("text"), std::nullopt);
    store->remove("flag");
    EXPECT_FALSE(store->boolean("flag"));
    EXPECT_EQ(store->value("blob"), PropertyValue(PropertyData { { 0, 1, 2, 250 } }));
}

TEST_P(SettingsContractTest, FlagReadingOfText)
{
    auto store = makeStore();
    // The whole text has to match, so "yes please" is false although it starts with a yes. Digits
    // are read as a number, which makes "7" true and "0" false.
    const std::pair<const char *, bool> cases[] = { { "YES", true }, { "true", true },       { "1", true },
                                                    { "7", true },   { "no", false },        { "0", false },
                                                    { "", false },   { "yes please", false } };
    for (const auto &[text, flag] : cases) {
        store->set("key", std::string(text));
        EXPECT_EQ(store->boolean("key"), flag) << text;
    }
}

// The parameter picks the store, and the name given here shows which one failed.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsContractTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "File" : "Memory"; });

TEST(FileSettingsStoreTest, KeepsTypesAcrossInstancesAndSeesOthersAfterSynchronize)
{
    test::TempDir dir;
    // Both stores are opened before anything is written, so the reader begins with a copy that has
    // none of the keys.
    FileSettingsStore writer(dir.path(), kDomain);
    FileSettingsStore reader(dir.path(), kDomain);

    writer.set("hidden", false);
    writer.set("size", std::int64_t { 42 });
    // 0xFF cannot occur in UTF-8, so these bytes would not survive being written as plain JSON
    // text.
    writer.set("blob", PropertyData { { 'h', 'i', 0xFF } });
    EXPECT_EQ(reader.value("hidden"), std::nullopt); // still the copy it loaded

    reader.synchronize();
    EXPECT_EQ(reader.value("hidden"), PropertyValue(false)); // a flag, and false
    EXPECT_EQ(reader.value("size"), PropertyValue(std::int64_t { 42 }));
    EXPECT_EQ(reader.value("blob"), PropertyValue(PropertyData { { 'h', 'i', 0xFF } }));

    // A write re-reads the file first, so the reader's stale copy does not undo the writer's keys.
    reader.set("tab", std::string("clean"));
    // A third store sees only what is on disk, where the keys of both earlier stores must now be
    // present.
    FileSettingsStore fresh(dir.path(), kDomain);
    EXPECT_EQ(fresh.value("hidden"), PropertyValue(false));
    EXPECT_EQ(fresh.string("tab"), "clean");
    // The mask keeps the nine access bits, so this asks for exactly 0600: settings are readable by
    // their owner alone.
    EXPECT_EQ(std::filesystem::status(fresh.filePath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileSettingsStoreTest, UnknownEntriesAreIgnoredButKept)
{
    test::TempDir dir;
    const auto file = dir.write(std::string(kDomain) + ".json",
                                R"({"list": [1, 2], "nothing": null, "odd": {"x": 1}, "name": "ana"})");
    // A list, a null and an object have no matching value type. They must not make the file count
    // as damaged, and "name" beside them still has to be readable.
    FileSettingsStore store(dir.path(), kDomain);
    EXPECT_EQ(store.value("list"), std::nullopt);
    EXPECT_EQ(store.string("name"), "ana");

    // This write saves the whole file again, which is the moment when entries the store does not
    // understand could get lost.
    store.set("other", true);
    const std::string written = test::readFile(file);
    // The raw text is searched because the store itself reports such entries as absent.
    EXPECT_NE(written.find("\"list\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"odd\""), std::string::npos) << written;
}

TEST(FileSettingsStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    // An object cut off before its closing brace, valid JSON that is not an object, and bytes that
    // are not JSON at all.
    for (const char *contents : { "{\"name\": \"ana\"", "[1, 2, 3]", "\x01\x02 not json" }) {
        test::TempDir dir;
        const auto file = dir.write(std::string(kDomain) + ".json", contents);
        std::vector<std::string> lines;
        // The sink refers to the local vector, so it must be removed before lines goes out of
        // scope. It covers just the constructor, which shows that the damage is found and logged
        // while loading.
        Log::setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
        FileSettingsStore store(dir.path(), kDomain);
        Log::setSink({});

        EXPECT_EQ(store.string("name"), std::nullopt) << contents;
        EXPECT_EQ(lines.size(), 1u) << contents;
        auto aside = file;
        aside += ".damaged";
        // The old contents are moved, not rewritten, so they can still be recovered by hand.
        EXPECT_EQ(test::readFile(aside), contents);
        EXPECT_FALSE(std::filesystem::exists(file));

        store.set("name", std::string("bo"));
        EXPECT_EQ(FileSettingsStore(dir.path(), kDomain).string("name"), "bo");
    }
}

// The preferences file is read as the engine reads its state files. A file nested too deeply to copy
// safely, a pipe, a link to an endless device or a file far larger than any preferences is set aside as
// damaged with one log line, without blocking or crashing, and the defaults stand; the next preference
// written starts a fresh file.
TEST(FileSettingsStoreTest, WhatIsNoPreferencesFileIsSetAsideAndTheDefaultsStand)
{
    struct Case
    {
        const char *what;
        // Puts the entry at the path where the store will look; it has to run before the store is
        // constructed.
        std::function<void(const std::filesystem::path &file)> make;
    };
    const Case cases[] = {
        { "nested 200,000 deep",
          [](const std::filesystem::path &file) {
              // The result is valid JSON with 200,000 objects inside one another, so depth is its
              // only flaw. Code that calls itself once per level could run out of stack on it.
              std::string text;
              for (int i = 0; i < 200'000; ++i)
                  text += "{\"name\":";
              text += "1" + std::string(200'000, '}');
              std::ofstream(file, std::ios::binary) << text;
          } },
        { "a pipe",
          [](const std::filesystem::path &file) {
              // Opening a pipe for reading normally waits for a writer, and here none ever comes.
              ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
          } },
        { "a link to /dev/zero",
          [](const std::filesystem::path &file) {
              // The device reports a size of 0 but never reaches an end, so checking the size
              // beforehand would not stop the read.
              std::filesystem::create_symlink("/dev/zero", file);
          } },
        { "17 MiB of text",
          [](const std::filesystem::path &file) {
              // 17u << 20 is 17,825,792 letters in an otherwise valid object, so only the size
              // speaks against it.
              std::ofstream(file, std::ios::binary) << "{\"other\": \"" << std::string(17u << 20, 'x') << "\"}";
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto file = dir / (std::string(kDomain) + ".json");
        c.make(file);
        std::vector<std::string> lines;
        Log::setSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
        FileSettingsStore store(dir.path(), kDomain);
        Log::setSink({});

        EXPECT_EQ(store.string("name"), std::nullopt);
        EXPECT_EQ(lines.size(), 1u);
        auto aside = file;
        aside += ".damaged";
        // symlink_status looks at the entry itself, so for the link this shows that the link was
        // moved and not that its target exists.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));

        EXPECT_TRUE(store.set("name", std::string("bo")));
        EXPECT_EQ(FileSettingsStore(dir.path(), kDomain).string("name"), "bo");
    }
}

TEST(FileSettingsStoreTest, TextThatIsNotUtf8IsRefusedAndTheFileKept)
{
    test::TempDir dir;
    FileSettingsStore store(dir.path(), kDomain);
    store.set("theme", std::string("dark"));
    // Taken after a good write, so there is a file with contents that the refused writes could
    // spoil.
    const std::string before = test::readFile(store.filePath());

    // A folder name on Linux may be any bytes; JSON can only hold UTF-8.
    EXPECT_NO_THROW(store.set("folder", std::string("/home/u/\xff")));
    // Keys are held to the same rule as values.
    EXPECT_NO_THROW(store.set("\xfe", std::string("x")));
    EXPECT_EQ(test::readFile(store.filePath()), before);
    // The refused value must not linger in memory either, or the store would disagree with its
    // file.
    EXPECT_EQ(store.value("folder"), std::nullopt);
    EXPECT_EQ(store.string("theme"), "dark");
}

// Runs body in a child process and returns its exit status.
pid_t spawn(const std::function<int()> &body)
{
    // The parent gets the child's process id, or -1 if fork fails, and has to call waitpid to
    // learn what body returned.
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and buffered output copied from the parent. Returning instead
    // would let the child carry on with the rest of the tests.
    if (pid == 0)
        ::_exit(body());
    return pid;
}

TEST(FileSettingsStoreTest, TwoProcessesWritingDifferentKeysLoseNeitherWrite)
{
    test::TempDir dir;
    // Each write saves the whole file, so many of them from two processes are likely to overlap.
    // Without a lock around reading and writing, one process would put back a copy lacking the
    // other's newest key.
    constexpr int kWrites = 60;
    auto writer = [&](const char *prefix) {
        // prefix is copied because it is a parameter of the outer lambda and is gone once that
        // returns; dir lives until the test ends.
        return [&dir, prefix] {
            // Opened inside the child, so the two processes share nothing but the files.
            FileSettingsStore store(dir.path(), kDomain);
            for (int i = 0; i < kWrites; ++i)
                store.set(prefix + std::to_string(i), std::int64_t { i });
            return 0;
        };
    };
    // Both children are started before either is waited for, otherwise they would run one after
    // the other.
    const pid_t first = spawn(writer("a"));
    const pid_t second = spawn(writer("b"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (pid_t pid : { first, second }) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    FileSettingsStore store(dir.path(), kDomain);
    for (int i = 0; i < kWrites; ++i) {
        // Every key of both writers must be there; the numbers come back as decimal text.
        EXPECT_EQ(store.string("a" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(store.string("b" + std::to_string(i)), std::to_string(i));
    }
}

TEST(FileSettingsStoreTest, AFileThatCannotBeReadIsNotReplaced)
{
    test::TempDir dir;
    const std::string original = R"({"name": "ana", "theme": "dark"})";
    const auto file = dir.write(std::string(kDomain) + ".json", original);
    // The file cannot be read, but its folder stays writable. Replacing a file by rename needs
    // only the folder's permission, so a store that took the failed read for an empty file could
    // wipe out the settings.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // Root reads whatever the mode says, so then the writer runs as an ordinary user.
    const bool asRoot = ::geteuid() == 0;
    const uid_t user = asRoot ? 65534 : ::geteuid();
    if (asRoot) {
        // The folder has to belong to the ordinary user too, or the write would fail for lack of
        // access to it and prove nothing about the unreadable file.
        ASSERT_EQ(::chown(dir.path().c_str(), user, user), 0);
        ASSERT_EQ(::chown(file.c_str(), user, user), 0);
    }
    const pid_t pid = spawn([&] {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (asRoot && (::setgid(user) != 0 || ::setuid(user) != 0))
            return 2;
        if (::access(dir.path().c_str(), W_OK | X_OK) != 0 || ::access(file.c_str(), R_OK) == 0)
            return 3; // the situation could not be set up here
        FileSettingsStore store(dir.path(), kDomain);
        store.set("other", true);
        return 0;
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means the store ran under the intended conditions, 2 that the user could not be changed,
    // and 3 that the permissions did not come out as needed.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Gives read access back so that the contents can be compared, since the parent may be an
    // ordinary user too.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(test::readFile(file), original);
}

// A write that cannot be made safely fails where the caller sees it: the value, the file and the shared
// notice all stay as they were. The folder cannot be written by an ordinary user (root runs the store as
// one), or the lock file cannot be opened.
TEST(FileSettingsStoreTest, AWriteThatCannotBeMadeSafelyChangesNothing)
{
    // These values must read back equal to a default MenuBarSettings, because the child compares
    // with one to see that nothing changed.
    const std::string original = R"({"DiskSorvikMenuBarHidden": false, "DiskSorvikMenuBarContent": "percent"})";
    for (const bool lockOpens : { true, false }) {
        SCOPED_TRACE(lockOpens ? "the folder is read-only" : "the lock cannot be opened");
        test::TempDir dir;
        const auto file = dir.write(std::string(kDomain) + ".json", original);
        const auto lock = dir.path() / (std::string(kDomain) + ".lock");
        // In the read-only case the lock file already exists, so it can be opened and the failure
        // comes from the folder. In the other case a folder stands where the lock file should be,
        // and it cannot be opened for writing.
        if (lockOpens)
            dir.write(lock.filename().string(), "");
        else
            std::filesystem::create_directory(lock);
        const bool asRoot = ::geteuid() == 0;
        const uid_t user = asRoot ? 65534 : ::geteuid();
        for (const auto &path : { file, lock, dir.path() }) {
            // When run by root, the file and the lock go to the ordinary user in both cases. The
            // folder goes along only in the lock case, where its mode of 0700 would otherwise shut
            // that user out.
            if (asRoot && (path != dir.path() || !lockOpens)) {
                ASSERT_EQ(::chown(path.c_str(), user, user), 0);
            }
        }
        ASSERT_EQ(::chmod(dir.path().c_str(), lockOpens ? 0555 : 0700), 0);
        const pid_t pid = spawn([&] {
            if (asRoot && (::setgid(user) != 0 || ::setuid(user) != 0))
                return 2;
            // Confirms that the folder really refuses writes, so that a success further down
            // cannot come from a wrong setup.
            if (lockOpens && ::access(dir.path().c_str(), W_OK) == 0)
                return 3; // the situation could not be set up here
            FileSettingsStore store(dir.path(), kDomain);
            LocalNotificationCenter center;
            int posted = 0;
            // Registered before publishing, so that a notice sent in spite of the failed write is
            // counted.
            center.addObserver(MenuBarSettings::changed, [&](const PropertyDictionary *) { ++posted; });
            // Both fields differ from what is stored, so a write that got through would show in
            // the values, the file and the notice.
            const bool published = SharedSettingsNotices::publishMenuBar({ true, MenuBarContent::free }, store, center);
            const bool unchanged = MenuBarSettings::read(store) == MenuBarSettings {} && posted == 0;
            // 4 means that publishing claimed success, a value changed or a notice went out.
            return !published && unchanged ? 0 : 4;
        });
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::chmod(dir.path().c_str(), 0700);
        // The folder is writable again by now, so its contents can be removed even if this
        // assertion ends the test.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(test::readFile(file), original);
    }
}

TEST(FileSettingsStoreTest, DefaultFolderNeedsAConfigFolderOrAHome)
{
    const std::filesystem::path config = "/home/ana/.config/com.qetra.DiskSorvik";
    // An absolute XDG_CONFIG_HOME wins over HOME, and a relative one counts as unset. Without it
    // the folder is .config under HOME, and with no usable HOME either there is no answer, so
    // callers must handle nullopt.
    const std::pair<Environment, std::optional<std::filesystem::path>> cases[] = {
        { { { "HOME", "/home/ana" } }, config },
        { { { "HOME", "/home/ana" }, { "XDG_CONFIG_HOME", "/cfg" } }, "/cfg/com.qetra.DiskSorvik" },
        { { { "HOME", "/home/ana" }, { "XDG_CONFIG_HOME", "relative" } }, config },
        { {}, std::nullopt }, // never a folder other users share, such as /tmp
        { { { "HOME", "" } }, std::nullopt },
        { { { "XDG_CONFIG_HOME", "relative" } }, std::nullopt },
    };
    for (const auto &[environment, folder] : cases)
        EXPECT_EQ(FileSettingsStore::defaultDirectory(environment), folder);
}

} // namespace
