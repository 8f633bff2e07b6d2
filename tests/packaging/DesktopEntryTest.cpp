/*
 * Checks the desktop entry as a file and for what it promises. desktop-file-validate judges the
 * syntax. The other test reads the keys into a map, compares the link type with the scheme in
 * deeplink, and renders the SVG that the Icon key names into an image in memory.
 */
#include "shared/links/DeepLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

using namespace sorvik;

namespace {

const std::string kPackaging = (test::TestPaths::source() / "packaging/").string();

// The keys of the entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry()
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(test::readFile(kPackaging + "com.qetra.DiskSorvik.desktop"));
    for (std::string line; std::getline(lines, line);) {
        // The split is at the first '=', so a value may hold others. Group headings and blank
        // lines have none and drop out, which also means line[0] exists below.
        const auto equals = line.find('=');
        if (equals != std::string::npos && line[0] != '#')
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

} // namespace

TEST(DesktopEntry, PassesTheValidator)
{
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (make deps installs it)";
    const std::string command = "desktop-file-validate '" + kPackaging + "com.qetra.DiskSorvik.desktop' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(DesktopEntry, OpensOurLinksInTheAppWithItsOwnIcon)
{
    auto entry = desktopEntry();
    EXPECT_EQ(entry["MimeType"], "x-scheme-handler/" + std::string(deeplink::scheme) + ";");
    EXPECT_EQ(entry["Exec"], "disk-sorvik %u"); // the link reaches the app as its argument

    // QGuiApplication keeps references to argc and argv, so both are locals that outlive it.
    int argc = 1;
    char name[] = "tests_packaging";
    char *argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    QSvgRenderer icon(QString::fromStdString(kPackaging + "icons/" + entry["Icon"] + ".svg"));
    ASSERT_TRUE(icon.isValid());
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this the alpha check below could pass with
    // nothing drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.render(&painter);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(32, 32)), 0); // something was drawn where the icon sits
}
