#include "shared/process/BuiltEngine.h"
#include "shared/process/FileDigest.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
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

// A path as one word of the shell, whatever it holds.
std::string quoted(const fs::path &path)
{
    std::string out = "'";
    for (const char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::optional<std::string> sha256(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto digest = FileDigest::sha256(fd);
    ::close(fd);
    return digest;
}

// A folder of its own beside the build tree for each test: outside it, so the engine unpacked there must
// belong to root like an installed one, and not under a folder everyone may write to.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = test::TestPaths::build().parent_path() / "package-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    // m_package: the package CPack made from this build before the first of these tests ran (the package
    // fixture of CTest), which the tests only read.
    void findPackage()
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(SORVIK_TEST_PACKAGE_FOLDER, error)) {
            if (entry.path().extension() == ".deb")
                found.push_back(entry.path());
        }
        ASSERT_EQ(found.size(), 1u) << SORVIK_TEST_PACKAGE_FOLDER << " (made by the test package.make)";
        m_package = found.front();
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
    ASSERT_NO_FATAL_FAILURE(findPackage());
    std::map<std::string, std::string> expected;
    for (const auto &program : programs())
        expected["./usr/" + program] = "-rwxr-xr-x root/root";
    for (const char *file :
         { "lib/systemd/system/disk-sorvik-helper.socket", "lib/systemd/system/disk-sorvik-helper.service",
           "share/polkit-1/actions/com.qetra.DiskSorvik.policy", "share/applications/com.qetra.DiskSorvik.desktop",
           "share/applications/com.qetra.DiskSorvik.Widgets.desktop",
           "share/metainfo/com.qetra.DiskSorvik.metainfo.xml",
           "share/icons/hicolor/scalable/apps/com.qetra.DiskSorvik.svg", "share/man/man1/sorvik.1.gz",
           "share/man/man1/disk-sorvik.1.gz", "share/doc/disk-sorvik/copyright", "share/doc/disk-sorvik/changelog.gz" })
        expected[std::string("./usr/") + file] = "-rw-r--r-- root/root";
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
        expected["./usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                 "/apps/com.qetra.DiskSorvik.png"] = "-rw-r--r-- root/root";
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
    // Qt draws every icon through its SVG plugins, which no program links.
    for (const char *package : { "polkitd", "pkexec", "libqt6svg6" })
        EXPECT_NE(depends.output.find(package), std::string::npos) << package << " in " << depends.output;
    const auto recommends = capture("dpkg-deb -f " + quoted(m_package) + " Recommends").output;
    for (const char *package : { "plocate | mlocate", "xdg-utils", "udisks2", "fonts-inter" })
        EXPECT_NE(recommends.find(package), std::string::npos) << package << " in " << recommends;
    const auto suggests = capture("dpkg-deb -f " + quoted(m_package) + " Suggests").output;
    EXPECT_NE(suggests.find("systemd-resolved"), std::string::npos) << suggests;
    EXPECT_NE(capture("dpkg-deb -I " + quoted(m_package) + " postrm").output.find("rm -rf /var/lib/disk-sorvik"),
              std::string::npos);
}

// Installed under another prefix, the programs named by the service and the widget host's entry are
// that prefix's; uninstalling removes every file installing wrote, and our own folders.
TEST_F(PackageTest, InstallsUnderAPrefixAndUninstallsAgain)
{
    const fs::path destination = m_folder / "destdir";
    const fs::path manifest = m_folder / "installed-files.txt";
    const auto installed = capture(
        "sh -c 'DESTDIR=\"$0\" cmake --install \"$1\" --prefix /opt/ds && cp \"$1/install_manifest.txt\" \"$2\"' " +
        quoted(destination) + " " + quoted(test::TestPaths::build()) + " " + quoted(manifest));
    ASSERT_EQ(installed.status, 0) << installed.output;
    const fs::path prefix = destination / "opt/ds";
    const std::string entry =
        capture("cat " + quoted(prefix / "share/applications/com.qetra.DiskSorvik.Widgets.desktop")).output;
    EXPECT_NE(entry.find("Exec=/opt/ds/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("TryExec=/opt/ds/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos) << entry;
    const std::string service =
        capture("cat " + quoted(prefix / "lib/systemd/system/disk-sorvik-helper.service")).output;
    EXPECT_NE(service.find("ExecStart=/opt/ds/libexec/disk-sorvik/disk-sorvik-helper\n"), std::string::npos);

    // Something of someone else's beside ours stays.
    const fs::path theirs = prefix / "share/applications/theirs.desktop";
    ASSERT_EQ(capture("touch " + quoted(theirs)).status, 0);
    const auto removed = capture("DESTDIR=" + quoted(destination) + " cmake -DMANIFEST=" + quoted(manifest) +
                                 " -DPREFIX=/opt/ds -P " + quoted(test::TestPaths::source() / "cmake/Uninstall.cmake"));
    ASSERT_EQ(removed.status, 0) << removed.output;
    std::vector<std::string> left;
    for (const auto &item : fs::recursive_directory_iterator(prefix)) {
        if (!item.is_directory() && item.path() != theirs)
            left.push_back(item.path().string());
    }
    EXPECT_EQ(left, std::vector<std::string>());
    EXPECT_FALSE(fs::exists(prefix / "libexec/disk-sorvik"));
    EXPECT_FALSE(fs::exists(prefix / "share/doc/disk-sorvik"));
    EXPECT_TRUE(fs::exists(theirs));
}

// Lintian at its most pedantic finds nothing but the tags we keep on purpose. Hardening is the release
// build's (dpkg-buildflags): the package end-to-end run checks its package for those tags; this build's
// programs are built for the tests.
TEST_F(PackageTest, LintianFindsOnlyWhatWeKeep)
{
    if (capture("command -v lintian").status != 0)
        GTEST_SKIP() << "lintian is not installed (make deps installs it)";
    ASSERT_NO_FATAL_FAILURE(findPackage());
    const std::set<std::string> kept {
        // The helper starts through its socket only, which an init script cannot offer.
        "package-supports-alternative-init-but-no-init.d-script",
        // The engine's page: the engine is on PATH once the user links it (`sorvik install --cli`).
        "spare-manual-page",
        // Words read out of machine code, "wasn’t" cut at its typographic apostrophe, and the JSON
        // library's own messages.
        "spelling-error-in-binary",
    };
    const auto report =
        capture("lintian -I --pedantic --display-experimental --tag-display-limit 0 " + quoted(m_package));
    // It fails on errors only, and when it cannot look at the package at all.
    EXPECT_EQ(report.status, 0) << report.output;
    std::istringstream lines(report.output);
    for (std::string line; std::getline(lines, line);) {
        // "<kind>: disk-sorvik: <tag> <details>"
        std::istringstream fields(line);
        std::string kind, package, tag;
        fields >> kind >> package >> tag;
        if (kind.size() != 2 || kind[1] != ':' || tag.starts_with("hardening-"))
            continue;
        EXPECT_TRUE(kind != "E:" && kind != "W:" && kept.contains(tag)) << line;
    }
}

TEST_F(PackageTest, UnpackedAppStartsTheUnpackedEngine)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an unpacked package belongs to root only when root unpacks it";
    ASSERT_NO_FATAL_FAILURE(findPackage());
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
