#include "shared/process/BuiltEngine.h"
#include "shared/process/FileDigest.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/file.h>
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

// Every install into the build tree, CPack's too, rewrites its install_manifest.txt: one at a time.
fs::path lockFile()
{
    return test::TestPaths::build() / "package-test.lock";
}

std::string lock()
{
    return "flock " + quoted(lockFile()) + " ";
}

// Holds an exclusive lock on a file for as long as it lives.
class FileLock
{
public:
    explicit FileLock(const fs::path &path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        int locked = -1;
        while (m_fd >= 0 && (locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) { }
        if (m_fd >= 0 && locked != 0) {
            m_error = errno;
            ::close(m_fd);
            m_fd = -1;
        } else if (m_fd < 0) {
            m_error = errno;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool held() const { return m_fd >= 0; }
    const char *error() const { return std::strerror(m_error); }

private:
    int m_fd;
    int m_error = 0;
};

// What the package is made from, as text: every file, link and folder an install of this build writes (its
// path, mode, and content or target); CPack's configuration, with every file it names by its full path (the
// control scripts, the templates, the properties file, the tools it runs); the system's list of installed
// packages, which dpkg-shlibdeps reads for Depends; and CPack's version. Scripts that CPack would run or
// include on its own (CPACK_PROJECT_CONFIG_FILE, CPACK_INSTALL_SCRIPTS) are not followed: this build names
// none. The locale is left out: nothing in the package depends on it, so the pass under German looks at the
// package made under English. The build is installed into staging, emptied first.
std::optional<std::string> packageInputs(const fs::path &staging)
{
    std::error_code error;
    fs::remove_all(staging, error);
    const auto install = capture("DESTDIR=" + quoted(staging) + " " + quoted(SORVIK_CMAKE) + " --install " +
                                 quoted(test::TestPaths::build()) + " --prefix /usr");
    if (install.status != 0)
        return std::nullopt;
    std::vector<std::string> lines;
    for (fs::recursive_directory_iterator item(staging, error), end; !error && item != end; item.increment(error)) {
        const auto status = item->symlink_status(error);
        if (error)
            return std::nullopt;
        std::string line = item->path().lexically_relative(staging).string() + "\t" +
            std::to_string(static_cast<unsigned>(status.permissions())) + "\t";
        if (fs::is_symlink(status))
            line += "-> " + fs::read_symlink(item->path(), error).string();
        else if (fs::is_regular_file(status))
            line += sha256(item->path()).value_or("unreadable");
        if (error)
            return std::nullopt;
        lines.push_back(line);
    }
    if (error)
        return std::nullopt;
    std::sort(lines.begin(), lines.end());

    const auto config = capture("cat " + quoted(test::TestPaths::build() / "CPackConfig.cmake"));
    if (config.status != 0)
        return std::nullopt;
    lines.push_back("config\t" + config.output);
    // Its paths stand in double quotes, several to a value separated by ";": every piece between two quotes
    // is tried, so that a quote escaped inside a value cannot hide the ones after it.
    std::set<std::string> named;
    std::istringstream pieces(config.output);
    for (std::string piece; std::getline(pieces, piece, '"');) {
        std::istringstream values(piece);
        for (std::string value; std::getline(values, value, ';');) {
            if (value.starts_with('/') && fs::is_regular_file(value, error))
                named.insert(value);
        }
    }
    for (const auto &file : named)
        lines.push_back(file + "\t" + sha256(file).value_or("unreadable"));

    const fs::path packages = "/var/lib/dpkg/status";
    lines.push_back("packages\t" + std::to_string(fs::file_size(packages, error)) + "\t" +
                    std::to_string(fs::last_write_time(packages, error).time_since_epoch().count()));
    lines.push_back("cpack\t" + capture(quoted(SORVIK_CPACK) + " --version").output);
    std::string out;
    for (const auto &line : lines)
        out += line + "\n";
    return out;
}

// The packages in a folder.
std::vector<fs::path> packagesIn(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".deb")
            found.push_back(entry.path());
    }
    return found;
}

// A package kept for later tests: a folder holding it and its digest, named after what it was made from. A
// folder that lost either, or whose package no longer matches its digest (cut short by a crash), holds none.
std::optional<fs::path> keptPackage(const fs::path &entry)
{
    const auto packages = packagesIn(entry);
    if (packages.size() != 1)
        return std::nullopt;
    std::ifstream in(entry / "digest");
    std::string digest;
    if (!(in >> digest) || sha256(packages.front()) != digest)
        return std::nullopt;
    return packages.front();
}

// Keeps a package for later tests, replacing whatever was kept before. Keeping is worth the while only:
// where it cannot be done (a full disk), the next test packs again.
void keepPackage(const fs::path &package, const fs::path &entry)
{
    const fs::path shared = entry.parent_path();
    const fs::path writing = shared / (entry.filename().string() + ".writing");
    std::error_code error;
    fs::remove_all(shared, error);
    const auto digest = sha256(package);
    if (digest && fs::create_directories(writing, error) &&
        fs::copy_file(package, writing / package.filename(), error)) {
        std::ofstream(writing / "digest") << *digest << "\n";
        fs::rename(writing, entry, error);
    }
    fs::remove_all(writing, error);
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

    // m_package: a copy of the package made from this build. Packing takes most of a test's time, and
    // dpkg-shlibdeps most of that, so the tests share the package made last, kept under the digest of what
    // it was made from (packageInputs), and pack again when any of that has changed.
    void makePackage()
    {
        const FileLock lock(lockFile());
        ASSERT_TRUE(lock.held()) << lockFile() << ": " << lock.error();
        // Installed into the test's own folder, which goes with the test.
        const fs::path staging = m_folder / "installed";
        const auto inputs = packageInputs(staging);
        ASSERT_TRUE(inputs) << "installing the build to read what the package is made from failed";
        const fs::path inputsFile = m_folder / "package-inputs.txt";
        {
            std::ofstream out(inputsFile, std::ios::binary);
            out << *inputs;
            ASSERT_TRUE(out.flush()) << inputsFile;
        }
        const auto key = sha256(inputsFile);
        ASSERT_TRUE(key) << inputsFile;
        const fs::path made = test::TestPaths::build() / "package-test-cache" / *key;
        const auto kept = keptPackage(made);
        if (!kept) {
            const fs::path packed = m_folder / "packed";
            const auto packing =
                capture(quoted(SORVIK_CPACK) + " -G DEB --config " +
                        quoted(test::TestPaths::build() / "CPackConfig.cmake") + " -B " + quoted(packed));
            ASSERT_EQ(packing.status, 0) << packing.output;
            const auto packages = packagesIn(packed);
            ASSERT_EQ(packages.size(), 1u) << packing.output;
            // Kept only when nothing changed while CPack ran (a build, or apt installing beside it).
            if (packageInputs(staging) == inputs)
                keepPackage(packages.front(), made);
            m_package = m_folder / packages.front().filename();
            fs::rename(packages.front(), m_package);
            return;
        }
        m_package = m_folder / kept->filename();
        fs::copy_file(*kept, m_package);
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
    ASSERT_NO_FATAL_FAILURE(makePackage());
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
        lock() +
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
    ASSERT_NO_FATAL_FAILURE(makePackage());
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
    ASSERT_NO_FATAL_FAILURE(makePackage());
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
