#include "shared/process/BuiltEngine.h"
#include "shared/process/FileDigest.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

struct Command
{
    int status = -1;
    std::string output;
};

// Runs a fixed command line of the test's through the shell; its standard output and error together.
Command capture(const std::string &command)
{
    Command result;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), n);
    result.status = ::pclose(pipe);
    return result;
}

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

std::optional<std::string> sha256(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto digest = FileDigest::sha256(fd);
    ::close(fd);
    return digest;
}

// A package made from this build in a folder of its own beside the build tree: outside it, so the
// engine unpacked there must belong to root like an installed one, and not under a folder everyone
// may write to.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = test::TestPaths::build().parent_path() / "package-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_folder = pattern;
        const auto made = capture(std::string(SORVIK_CPACK) + " -G DEB --config " +
                                  quoted(test::TestPaths::build() / "CPackConfig.cmake") + " -B " + quoted(m_folder));
        ASSERT_EQ(made.status, 0) << made.output;
        for (const auto &entry : fs::directory_iterator(m_folder)) {
            if (entry.path().extension() == ".deb")
                m_package = entry.path();
        }
        ASSERT_FALSE(m_package.empty()) << made.output;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    fs::path m_folder;
    fs::path m_package;
};

// What the package holds: path → "mode owner".
std::map<std::string, std::string> contents(const fs::path &package)
{
    const auto listing = capture("dpkg-deb -c " + quoted(package));
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::map<std::string, std::string> entries;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        entries[path] = mode + " " + owner;
    }
    return entries;
}

std::vector<std::string> programs()
{
    std::vector<std::string> out;
    std::istringstream list(SORVIK_INSTALLED_PROGRAMS);
    for (std::string program; std::getline(list, program, ':');)
        out.push_back(program);
    return out;
}

TEST_F(PackageTest, HoldsTheInstalledLayoutOwnedByRoot)
{
    std::map<std::string, std::string> expected;
    for (const auto &program : programs())
        expected["./usr/" + program] = "-rwxr-xr-x root/root";
    for (const char *file :
         { "lib/systemd/system/disk-sorvik-helper.socket", "lib/systemd/system/disk-sorvik-helper.service",
           "share/polkit-1/actions/com.qetra.DiskSorvik.policy", "share/applications/com.qetra.DiskSorvik.desktop",
           "share/icons/hicolor/scalable/apps/com.qetra.DiskSorvik.svg", "share/doc/disk-sorvik/copyright",
           "share/doc/disk-sorvik/changelog.gz" })
        expected[std::string("./usr/") + file] = "-rw-r--r-- root/root";
    ASSERT_NE(expected.find("./usr/libexec/disk-sorvik/sorvik"), expected.end());
    ASSERT_NE(expected.find("./usr/libexec/disk-sorvik/disk-sorvik-helper"), expected.end());

    std::map<std::string, std::string> files;
    for (const auto &[path, modeOwner] : contents(m_package)) {
        if (path.ends_with("/"))
            EXPECT_EQ(modeOwner, "drwxr-xr-x root/root") << path;
        else
            files[path] = modeOwner;
    }
    EXPECT_EQ(files, expected);

    const auto scripts = capture("dpkg-deb --ctrl-tarfile " + quoted(m_package) + " | tar -tvf -");
    std::map<std::string, std::string> control;
    std::istringstream lines(scripts.output);
    for (std::string line; std::getline(lines, line);)
        control[line.substr(line.rfind(' ') + 1)] = line.substr(0, line.find(' ', line.find(' ') + 1));
    for (const char *script : { "./postinst", "./prerm", "./postrm" })
        EXPECT_EQ(control[script], "-rwxr-xr-x root/root") << script;
    EXPECT_NE(capture("dpkg-deb -I " + quoted(m_package) + " postinst")
                  .output.find("deb-systemd-helper enable disk-sorvik-helper.socket"),
              std::string::npos);
    const auto depends = capture("dpkg-deb -f " + quoted(m_package) + " Depends");
    EXPECT_NE(depends.output.find("polkitd"), std::string::npos);
    EXPECT_NE(depends.output.find("pkexec"), std::string::npos);
}

TEST_F(PackageTest, LintianFindsNoError)
{
    if (capture("command -v lintian").status != 0)
        GTEST_SKIP() << "lintian is not installed (make deps installs it)";
    const auto report = capture("lintian --fail-on error " + quoted(m_package));
    EXPECT_EQ(report.status, 0) << report.output;
    EXPECT_EQ(report.output.find("\nE: "), std::string::npos) << report.output;
}

TEST_F(PackageTest, UnpackedAppStartsTheUnpackedEngine)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an unpacked package belongs to root only when root unpacks it";
    const fs::path root = m_folder / "root";
    const auto unpacked = capture("dpkg-deb -x " + quoted(m_package) + " " + quoted(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;

    // The engine shipped is byte for byte the one whose hash the programs were built with.
    const fs::path engine = root / "usr/libexec/disk-sorvik/sorvik";
    EXPECT_EQ(sha256(engine), std::string(BuiltEngine::sha256()));
    EXPECT_TRUE(BuiltEngine::rulesFor(engine.string()).requireRootOwner);

    // Standing in for the app: a program that starts the engine beside it as the app does.
    const fs::path app = root / "usr/bin/package-probe";
    fs::create_directories(app.parent_path()); // the app's own folder, until the package holds the app
    fs::copy_file(test::TestPaths::packageProbe(), app);
    const auto answer = capture(quoted(app));
    EXPECT_EQ(answer.status, 0) << answer.output;
    EXPECT_NE(answer.output.find("\"status\":\"ok\""), std::string::npos) << answer.output;

    // An engine that is not root's is refused, as an installed copy must be.
    ASSERT_EQ(::chown(engine.c_str(), 65534, 65534), 0);
    EXPECT_NE(capture(quoted(app)).status, 0);

    const std::string service =
        capture("cat " + quoted(root / "usr/lib/systemd/system/disk-sorvik-helper.service")).output;
    EXPECT_NE(service.find("ExecStart=/usr/libexec/disk-sorvik/disk-sorvik-helper\n"), std::string::npos) << service;
}

} // namespace
