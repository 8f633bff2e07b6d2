// What the feedback mail learns from the desktop's files: the mail app that takes mailto: links, and the
// names of the system and the computer.

#include "platform/MailApps.h"
#include "platform/SystemInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;
using platform::MailApps;

namespace {

// A home of its own: the XDG folders point into a temporary folder for one test.
struct Desktop
{
    // Every folder the lookup uses is set anew for each Desktop, so neither the machine's own
    // files nor an earlier case can supply an answer.
    Desktop()
    {
        set("XDG_CONFIG_HOME", "config");
        set("XDG_CONFIG_DIRS", "etc-xdg");
        set("XDG_DATA_HOME", "data");
        set("XDG_DATA_DIRS", "usr-share");
        // A colon-separated list. Its GNOME part, in lower case, is the prefix of
        // gnome-mimeapps.list in the cases below.
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    }
    // Takes a folder relative to the temporary root and stores its full path; the folder need not
    // exist yet.
    void set(const char *variable, const char *folder)
    {
        qputenv(variable, QByteArray::fromStdString((root / folder).string()));
    }
    // Installs an entry: app("data", "thunderbird", "Thunderbird") writes
    // data/applications/thunderbird.desktop. The folder should be one of the two data folders set
    // above, or the entry is not found. Hidden=true makes an entry count as deleted.
    void app(const std::string &folder, const std::string &id, const std::string &name, bool hidden = false)
    {
        root.write(folder + "/applications/" + id + ".desktop",
                   "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + id + " %u\n" +
                       (hidden ? "Hidden=true\n" : ""));
    }
    test::TempDir root;
};

} // namespace

TEST(MailApps, TheDefaultComesFromTheListsInTheirOrder)
{
    struct Case
    {
        const char *name;
        // Fills a fresh Desktop with the files of the case before the lookup runs.
        std::function<void(Desktop &)> arrange;
        // The expected app as id and name, or no value when no mail app should be found.
        std::optional<MailApps::App> found;
    };
    // Builds a list file with one group and one mailto line. The ids go in as given, so the cases
    // cover lists with and without a closing semicolon.
    const auto list = [](const char *group, const char *ids) {
        return std::string("[") + group + "]\nx-scheme-handler/mailto=" + ids + "\n";
    };
    const Case cases[] = {
        { "nothing set", [](Desktop &) {}, std::nullopt },
        { "the user's default",
          [&](Desktop &d) {
              // The list names only a file; the app's name comes from this entry, and its id is
              // the file name without ".desktop".
              d.app("usr-share", "org.gnome.Evolution", "Evolution");
              d.root.write("config/mimeapps.list", list("Default Applications", "org.gnome.Evolution.desktop;"));
          },
          MailApps::App { "org.gnome.Evolution", "Evolution" } },
        { "the desktop's own list before the user's",
          [&](Desktop &d) {
              // Both apps are installed and both lists name one, so only the order of the lists
              // decides: the file with the desktop's prefix is read before the plain one.
              d.app("usr-share", "org.gnome.Evolution", "Evolution");
              d.app("data", "thunderbird", "Thunderbird");
              d.root.write("config/mimeapps.list", list("Default Applications", "org.gnome.Evolution.desktop"));
              d.root.write("config/gnome-mimeapps.list", list("Default Applications", "thunderbird.desktop"));
          },
          MailApps::App { "thunderbird", "Thunderbird" } },
        { "an app that is gone or hidden is skipped",
          [&](Desktop &d) {
              // The ids are tried from left to right: gone.desktop has no file,
              // hidden-mail.desktop is marked hidden, and the third is taken.
              d.app("usr-share", "hidden-mail", "Hidden", true);
              d.app("usr-share", "thunderbird", "Thunderbird");
              d.root.write("config/mimeapps.list",
                           list("Default Applications", "gone.desktop;hidden-mail.desktop;thunderbird.desktop"));
          },
          MailApps::App { "thunderbird", "Thunderbird" } },
        { "an added association, then the system's cache",
          [&](Desktop &d) {
              // No mimeapps.list exists in this case, so the answer comes from the cache that lies
              // beside the entries.
              d.app("usr-share", "thunderbird", "Thunderbird");
              d.root.write("usr-share/applications/mimeinfo.cache", list("MIME Cache", "thunderbird.desktop;"));
          },
          MailApps::App { "thunderbird", "Thunderbird" } },
        { "a handler of another scheme is no mail app",
          [&](Desktop &d) {
              // The app is installed and is a default, but for https; only the mailto key counts.
              d.app("usr-share", "firefox", "Firefox");
              d.root.write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n");
          },
          std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must stay alive until the lookup is done, because defaultApp takes no arguments and
        // finds the files through the environment set here.
        Desktop desktop;
        c.arrange(desktop);
        EXPECT_EQ(MailApps::defaultApp(), c.found);
    }
}

TEST(SystemInfo, NamesOfTheSystemAndTheComputer)
{
    test::TempDir root;
    // Passed in place of "/", so the files of the machine running the test play no part.
    const QString at = QString::fromStdString(root.path().string());
    // With no files at all the system still gets the general name "Linux", while the computer has
    // no name to fall back on.
    EXPECT_EQ(platform::SystemInfo::systemName(at), "Linux");
    EXPECT_EQ(platform::SystemInfo::hardwareModel(at), std::nullopt);

    root.write("usr/lib/os-release", "NAME=Fedora\nPRETTY_NAME=\"Fedora Linux 40 (Workstation Edition)\"\n");
    // PRETTY_NAME is used rather than NAME, without its quotes.
    EXPECT_EQ(platform::SystemInfo::systemName(at), "Fedora Linux 40 (Workstation Edition)");
    // /etc wins over /usr/lib.
    root.write("etc/os-release", "ID=debian\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(platform::SystemInfo::systemName(at), "Debian GNU/Linux 12 (bookworm)");

    root.write("sys/devices/virtual/dmi/id/product_name", "ThinkPad X1 Carbon Gen 11\n");
    // The file ends in a newline, which must not become part of the name.
    EXPECT_EQ(platform::SystemInfo::hardwareModel(at), "ThinkPad X1 Carbon Gen 11");

    // Unquoted values pass through unchanged, either kind of quote is taken off, and inside double
    // quotes \" becomes a plain quote.
    EXPECT_EQ(platform::SystemInfo::osReleaseValue("plain"), "plain");
    EXPECT_EQ(platform::SystemInfo::osReleaseValue("'single quoted'"), "single quoted");
    EXPECT_EQ(platform::SystemInfo::osReleaseValue(R"("say \"hi\"")"), "say \"hi\"");
}
