/*
 * Checks how the helper derives its paths and limits from its own installed location, and how test
 * options replace them. A list it can't use has to come back as an error.
 */
#include "helper/HelperSetup.h"
#include "shared/process/BuiltEngine.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

TEST(HelperSetupTest, InstalledHelperTakesEverythingFromItsPrefix)
{
    // The prefix here is /usr: the app is looked for in its bin directory, the engine beside the
    // helper itself.
    const auto setup = HelperSetup::installed("/usr/libexec/disk-sorvik/disk-sorvik-helper");
    EXPECT_EQ(setup.appProgram, "/usr/bin/disk-sorvik");
    EXPECT_EQ(setup.engine, "/usr/libexec/disk-sorvik/sorvik");
    EXPECT_EQ(setup.engineRules.sha256, BuiltEngine::sha256());
    EXPECT_TRUE(setup.engineRules.requireRootOwner);
    EXPECT_EQ(setup.pkcheck, "/usr/bin/pkcheck");
    EXPECT_EQ(setup.runLimit, 900s);
    EXPECT_EQ(setup.idleExit, 30s);
    EXPECT_EQ(setup.socketPath, std::nullopt);
}

TEST(HelperSetupTest, TestOptions)
{
    auto setup = HelperSetup::installed("/opt/x/libexec/disk-sorvik/disk-sorvik-helper");
    // Names and values alternate, and no value back means the whole list was taken. "0.5" is in
    // seconds, hence 500ms below.
    EXPECT_EQ(setup.applyTestOptions({ "--socket", "/s", "--app-exe", "/a", "--pkcheck", "/p", "--engine", "/e",
                                       "--engine-sha256", "ab", "--run-limit", "2", "--idle-exit", "0.5" }),
              std::nullopt);
    EXPECT_EQ(setup.socketPath, "/s");
    EXPECT_EQ(setup.appProgram, "/a");
    EXPECT_EQ(setup.pkcheck, "/p");
    EXPECT_EQ(setup.engine, "/e");
    EXPECT_EQ(setup.engineRules.sha256, "ab");
    // An engine given with its own hash need not belong to root.
    EXPECT_FALSE(setup.engineRules.requireRootOwner);
    EXPECT_EQ(setup.runLimit, 2s);
    EXPECT_EQ(setup.idleExit, 500ms);

    const std::vector<std::vector<std::string>> refused = {
        { "--engine", "/e" }, // an engine of the test's without its hash
        { "--engine-sha256", "ab" }, { "--run-limit", "soon" }, { "--idle-exit", "0" }, { "--socket" },
        { "--verbose", "1" },
    };
    // Each list gets a fresh setup, so an earlier refusal can't influence the next.
    for (const auto &options : refused) {
        HelperSetup other = HelperSetup::installed("/usr/libexec/disk-sorvik/disk-sorvik-helper");
        EXPECT_NE(other.applyTestOptions(options), std::nullopt) << options.front();
    }
}

} // namespace
