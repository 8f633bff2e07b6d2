/*
 * Checks that an engine executable is started only when its content, file kind and permissions are
 * as expected, and that a refused one leaves no process behind. Tests that launch or alter an
 * engine use a temporary copy, so the built one stays as it is. Lines gathers the transport's
 * callbacks, and a test waits on it first for an answer and then for the end of the stream. The
 * last tests cover which paths need root as owner and where the engine lies relative to the
 * program.
 */
#include "SorvikKit/shell/VerifiedTransport.h"
#include "SorvikKit/channel/WireLines.h"
#include "shared/core/JsonDecode.h"
#include "shared/process/BuiltEngine.h"
#include "shared/process/EngineLocation.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>

using namespace sorvik;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A copy of the engine this build made, laid out as an installed prefix would be.
struct EngineCopy
{
    // Members are initialized in this order, and each path is built from the one before it, so
    // they cannot be reordered.
    test::TempDir root;
    fs::path folder = root.mkdir("libexec/disk-sorvik");
    fs::path engine = folder / "sorvik";

    // The modes are set outright so that they do not depend on the umask. Every case then starts
    // from 0755 and differs in just the one thing it changes.
    EngineCopy()
    {
        fs::copy_file(test::TestPaths::engine(), engine);
        ::chmod(root.path().c_str(), 0755);
        ::chmod((root / "libexec").c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
        ::chmod(engine.c_str(), 0755);
    }
};

// The handlers capture this object, so it must stay in place until the last callback. The mutex
// guards both the lines and the end flag, because callbacks may come from another thread.
struct Lines
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool ended = false;

    EngineTransport::Handlers handlers()
    {
        return { [this](std::string line) {
                    std::lock_guard lock(mutex);
                    lines.push_back(std::move(line));
                    changed.notify_all();
                },
                 [this](std::optional<EngineError>) {
                     std::lock_guard lock(mutex);
                     ended = true;
                     changed.notify_all();
                 } };
    }
    bool waitForLine()
    {
        std::unique_lock lock(mutex);
        // The end of the stream also wakes the wait, so an engine that dies early fails the test
        // at once instead of after 20 seconds. The last condition tells an answer from a bare end.
        return changed.wait_for(lock, 20s, [&] { return !lines.empty() || ended; }) && !lines.empty();
    }
    // The transport calls back until the engine's stream has ended, stopped or not: whoever owns the
    // handlers waits for that before they go.
    bool waitForEnd()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return ended; });
    }
};

} // namespace

TEST(VerifiedTransport, RefusesAnEngineThatIsNotOurs)
{
    struct Case
    {
        const char *name;
        std::function<void(EngineCopy &)> change;
    };
    const std::vector<Case> cases = {
        { "one byte changed",
          [](EngineCopy &c) {
              std::fstream f(c.engine, std::ios::in | std::ios::out | std::ios::binary);
              f.seekg(1000);
              const char byte = static_cast<char>(f.get());
              // A file stream needs a seek between a read and a write, and the read has moved past
              // the byte. Flipping its lowest bit always changes the value while size and mode
              // stay the same, so only the content can give the copy away.
              f.seekp(1000);
              f.put(static_cast<char>(byte ^ 1));
          } },
        { "symbolic link in its place",
          [](EngineCopy &c) {
              // The link leads to the same bytes with the same mode, so the refusal must come from
              // the link itself.
              fs::rename(c.engine, c.root / "real");
              fs::create_symlink(c.root / "real", c.engine);
          } },
        { "group-writable engine",
          [](EngineCopy &c) {
              ::chmod(c.engine.c_str(), 0775);
          } },
        { "group-writable parent folder",
          [](EngineCopy &c) {
              ::chmod(c.folder.c_str(), 0775);
          } },
        { "missing",
          [](EngineCopy &c) {
              fs::remove(c.engine);
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineCopy copy;
        c.change(copy);
        VerifiedTransport transport(copy.engine, { std::string(BuiltEngine::sha256()), false });
        Lines lines;
        EXPECT_EQ(transport.start(lines.handlers()), EngineError::launchFailed(VerifiedTransport::damagedMessage()));
        EXPECT_EQ(transport.pid(), -1);
        EXPECT_EQ(transport.send("{}"), EngineError::notRunning());
    }
    EXPECT_EQ(EngineError::launchFailed(VerifiedTransport::damagedMessage()).message(),
              "The engine could not start: Disk Sorvik is damaged. Download it again from disksorvik.qetra.com.");
}

// The package manager put the engine under /usr: the package is reinstalled rather than downloaded.
TEST(VerifiedTransport, ARefusedPackagedEngineSaysToReinstallThePackage)
{
    VerifiedTransport packaged("/usr/libexec/disk-sorvik-absent/sorvik", { std::string(BuiltEngine::sha256()), false });
    Lines lines;
    EXPECT_EQ(packaged.start(lines.handlers()),
              EngineError::launchFailed(
                  "Disk Sorvik is damaged. Reinstall its package: sudo apt install --reinstall disk-sorvik"));
    // This folder is under /usr as well but is not the package manager's, so the message goes back
    // to downloading.
    VerifiedTransport local("/usr/local/libexec/disk-sorvik-absent/sorvik",
                            { std::string(BuiltEngine::sha256()), false });
    EXPECT_EQ(local.start(lines.handlers()),
              EngineError::launchFailed("Disk Sorvik is damaged. Download it again from disksorvik.qetra.com."));
}

TEST(VerifiedTransport, StartsTheUntouchedEngine)
{
    EngineCopy copy;
    VerifiedTransport transport(copy.engine, { std::string(BuiltEngine::sha256()), false });
    Lines lines;
    // An empty optional means success here, for start() as for send().
    ASSERT_FALSE(transport.start(lines.handlers()));
    EXPECT_GT(transport.pid(), 0);
    ASSERT_FALSE(transport.send(*requestLine(1, { "version" })));
    ASSERT_TRUE(lines.waitForLine());
    const auto answer = json::parse(lines.lines.front());
    EXPECT_EQ(answer.at("id"), 1);
    EXPECT_EQ(answer.at("status"), "ok");
    EXPECT_TRUE(answer.at("results").at("version").is_string());
    // The wait after stop() is needed because lines is declared after transport and so is
    // destroyed first, and a late callback would lock a mutex that is gone.
    transport.stop();
    EXPECT_TRUE(lines.waitForEnd());
}

TEST(VerifiedTransport, OnlyTheBuildTreeMayHoldAnEngineNotOwnedByRoot)
{
    const std::string tree(BuiltEngine::buildTree());
    EXPECT_FALSE(BuiltEngine::rulesFor(tree + "/libexec/disk-sorvik/sorvik").requireRootOwner);
    EXPECT_TRUE(BuiltEngine::rulesFor("/usr/libexec/disk-sorvik/sorvik").requireRootOwner);
    // This sibling folder begins with the same characters as the build tree, so a bare string
    // prefix would wrongly match it.
    EXPECT_TRUE(BuiltEngine::rulesFor(tree + "-copy/libexec/disk-sorvik/sorvik").requireRootOwner);
}

TEST(EngineLocation, LibexecBesideTheProgramsFolder)
{
    EXPECT_EQ(engineExecutableBeside("/usr/bin/disk-sorvik"), "/usr/libexec/disk-sorvik/sorvik");
    EXPECT_EQ(engineExecutableBeside("/opt/ds/build/bin/disk-sorvik"), "/opt/ds/build/libexec/disk-sorvik/sorvik");
}
