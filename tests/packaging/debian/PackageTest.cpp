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

// What the package holds: path → "mode owner" (and " -> target" for a link).
std::map<std::string, std::string> contents(const fs::path &package)
{
    const auto listing = capture("dpkg-deb -c " + quoted(package));
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::map<std::string, std::string> entries;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path, link;
        fields >> mode >> owner >> size >> date >> time >> path;
        std::getline(fields, link);
        entries[path] = mode + " " + owner + link;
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
    expected["./usr/bin/sorvik"] = "lrwxrwxrwx root/root -> ../libexec/disk-sorvik/sorvik";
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

// Two packings of one tree are the same bytes: every time in the package, of its members, of its files
// and of its control files, is the date of the changelog's newest entry.
TEST_F(PackageTest, EveryTimeInThePackageIsTheChangelogsDate)
{
    ASSERT_NO_FATAL_FAILURE(findPackage());
    const std::string epoch =
        "$(dpkg-parsechangelog -l " + quoted(test::TestPaths::source() / "packaging/changelog") + " -STimestamp)";
    const auto dated = [&](const std::string &format) {
        std::string text = capture("TZ=UTC date -d @" + epoch + " '+" + format + "'").output;
        return text.substr(0, text.find('\n'));
    };
    const struct
    {
        std::string listing;
        std::string time;
    } listings[] = {
        { "ar tv " + quoted(m_package), dated("%b %e %H:%M %Y") },
        { "dpkg-deb --fsys-tarfile " + quoted(m_package) + " | tar -tvf -", dated("%Y-%m-%d %H:%M") },
        { "dpkg-deb --ctrl-tarfile " + quoted(m_package) + " | tar -tvf -", dated("%Y-%m-%d %H:%M") },
    };
    for (const auto &l : listings) {
        ASSERT_FALSE(l.time.empty()) << "no date from the changelog";
        const auto listed = capture("TZ=UTC " + l.listing);
        ASSERT_EQ(listed.status, 0) << listed.output;
        std::istringstream lines(listed.output);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_NE(line.find(" " + l.time + " "), std::string::npos) << l.listing << ": " << line;
        EXPECT_GT(count, 2) << l.listing;
    }
}

// What lies under a folder: its files (links too) and its folders, relative to it, each sorted.
struct Tree
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    bool operator==(const Tree &) const = default;
};

Tree treeOf(const fs::path &root)
{
    Tree tree;
    for (const auto &item : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(item.path(), root).string();
        (item.is_directory() && !item.is_symlink() ? tree.folders : tree.files).push_back(relative);
    }
    std::sort(tree.files.begin(), tree.files.end());
    std::sort(tree.folders.begin(), tree.folders.end());
    return tree;
}

// `make install` under two prefixes, then `make uninstall` of the first: under another prefix the
// programs named by the service and the widget host's entry are that prefix's, and the engine is a
// command in its bin/. Uninstalling one prefix removes every file it wrote there and the folders it
// made, and leaves the other prefix, a folder that was there before and a file of someone else's.
TEST_F(PackageTest, InstallsUnderTwoPrefixesAndUninstallsOne)
{
    const fs::path destination = m_folder / "destdir";
    const fs::path one = destination / "opt/one", two = destination / "opt/two";
    fs::create_directories(one / "bin");
    const auto run = [&](const char *script, const std::string &prefix) {
        return capture("DESTDIR=" + quoted(destination) + " cmake -DBUILD=" + quoted(test::TestPaths::build()) +
                       " -DPREFIX=" + prefix + " -P " + quoted(test::TestPaths::source() / "cmake" / script));
    };
    for (const char *prefix : { "/opt/one", "/opt/two/" }) {
        const auto installed = run("Install.cmake", prefix);
        ASSERT_EQ(installed.status, 0) << installed.output;
    }
    const std::string entry =
        capture("cat " + quoted(two / "share/applications/com.qetra.DiskSorvik.Widgets.desktop")).output;
    EXPECT_NE(entry.find("Exec=/opt/two/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("TryExec=/opt/two/libexec/disk-sorvik/disk-sorvik-widgets\n"), std::string::npos) << entry;
    const std::string service = capture("cat " + quoted(two / "lib/systemd/system/disk-sorvik-helper.service")).output;
    EXPECT_NE(service.find("ExecStart=/opt/two/libexec/disk-sorvik/disk-sorvik-helper\n"), std::string::npos);
    EXPECT_EQ(fs::read_symlink(two / "bin/sorvik"), "../libexec/disk-sorvik/sorvik");
    EXPECT_EQ(treeOf(one), treeOf(two));

    const Tree twoBefore = treeOf(two);
    ASSERT_EQ(capture("touch " + quoted(one / "share/applications/theirs.desktop")).status, 0);
    const auto removed = run("Uninstall.cmake", "/opt/one");
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_EQ(treeOf(one), (Tree { { "share/applications/theirs.desktop" }, { "bin", "share", "share/applications" } }));
    EXPECT_EQ(treeOf(two), twoBefore);
    // What was removed is no longer recorded.
    EXPECT_NE(run("Uninstall.cmake", "/opt/one").status, 0);
    ASSERT_EQ(run("Uninstall.cmake", "/opt/two").status, 0);
    EXPECT_FALSE(fs::exists(two));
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
