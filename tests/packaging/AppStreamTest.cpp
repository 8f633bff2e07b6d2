/*
 * Holds the AppStream metadata and the icon bitmaps to the rest of the packaging. One test hands
 * the XML to appstreamcli. Another reads it into a map of element texts and compares those with
 * the files in the packaging folder and the top line of the changelog. The last loads the PNGs
 * from SORVIK_ICON_FOLDER, so the build must have drawn them before it runs.
 */
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace sorvik;

namespace {

const std::filesystem::path kPackaging = test::TestPaths::source() / "packaging";

// Each element's text by name, the first of each.
std::map<std::string, std::string> metainfo()
{
    QXmlStreamReader xml(QByteArray::fromStdString(test::readFile(kPackaging / "com.qetra.DiskSorvik.metainfo.xml")));
    std::map<std::string, std::string> values;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const std::string name = xml.name().toString().toStdString();
        if (name == "release") {
            // The version is an attribute, not text. emplace keeps the first value, so the newest
            // release has to stand first in the XML.
            values.emplace("release", xml.attributes().value("version").toString().toStdString());
            continue;
        }
        // These elements are entered, not read: taking the text of "provides" whole would swallow
        // the "binary" inside it.
        static const std::set<std::string> kGroups { "component",  "description", "ul",      "releases",
                                                     "categories", "keywords",    "provides" };
        if (kGroups.contains(name))
            continue;
        values.emplace(name, xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString());
    }
    // A syntax error also ends the loop above, so a half-read file would otherwise look complete.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return values;
}

} // namespace

TEST(AppStream, MetainfoPassesThePedanticValidator)
{
    if (std::system("command -v appstreamcli >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "appstreamcli is not installed (make deps installs appstream)";
    const std::string command = "appstreamcli validate --pedantic --no-net '" +
        (kPackaging / "com.qetra.DiskSorvik.metainfo.xml").string() + "' >&2";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Software centres find the app by its desktop entry and show the newest release the changelog has.
TEST(AppStream, MetainfoNamesTheDesktopEntryAndTheReleaseOfTheChangelog)
{
    auto values = metainfo();
    EXPECT_EQ(values["id"], "com.qetra.DiskSorvik");
    EXPECT_TRUE(std::filesystem::exists(kPackaging / values["launchable"])) << values["launchable"];
    EXPECT_TRUE(std::filesystem::exists(kPackaging / "icons" / (values["icon"] + ".svg"))) << values["icon"];
    EXPECT_EQ(values["binary"], "disk-sorvik");
    const std::string changelog = test::readFile(kPackaging / "changelog");
    // rfind from position 0 tests for a prefix. The closing bracket makes the version match whole:
    // "1.2" does not pass for "(1.2.0)".
    EXPECT_EQ(changelog.rfind("disk-sorvik (" + values["release"] + ")", 0), 0u) << values["release"];
}

// The bitmaps the build draws from the SVG: each of its size, something drawn in the middle.
TEST(AppStream, IconsAreDrawnAtEverySize)
{
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const QImage icon(
            QString::fromStdString(std::string(SORVIK_ICON_FOLDER) + "/" + folder + "/com.qetra.DiskSorvik.png"));
        // A null image has no pixels to read, so the test stops here.
        ASSERT_FALSE(icon.isNull()) << folder;
        EXPECT_EQ(icon.size(), QSize(size, size)) << folder;
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 0) << folder;
    }
}
