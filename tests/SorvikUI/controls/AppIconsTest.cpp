#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/files/FileIcons.h"
#include "platform/DesktopEntries.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <sys/stat.h>

using namespace sorvik;

namespace {

// Application folders of a made-up home and system, with an icon file to name.
class AppIconsTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(m_root / "home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(m_root / "system")));
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::red);
        m_icon = path(m_root / "icon.png");
        image.save(m_icon);
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }

    static QString path(const std::filesystem::path &p) { return QString::fromStdString(p.string()); }
    void entry(const std::string &where, const std::string &id, const std::string &extra = {})
    {
        m_root.write(where + "/applications/" + id + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + id + "\nIcon=" + m_icon.toStdString() + "\n" + extra);
    }

    test::TempDir m_root;
    QString m_icon;
};

TEST_F(AppIconsTest, DesktopEntriesAreFoundHomeFirstAndHiddenOnesHideTheApp)
{
    m_root.write("system/applications/editor.desktop",
                 "[Desktop Action New]\nIcon=wrong\n[Desktop Entry]\nType=Application\nIcon = " + m_icon.toStdString() +
                     "\n");
    entry("home", "viewer", "Hidden=true\n");
    entry("system", "viewer");
    EXPECT_EQ(platform::DesktopEntries::find("editor"), path(m_root / "system/applications/editor.desktop"));
    EXPECT_EQ(platform::DesktopEntries::iconName(platform::DesktopEntries::find("editor")), m_icon);
    EXPECT_TRUE(platform::DesktopEntries::find("viewer").isEmpty());
    EXPECT_TRUE(platform::DesktopEntries::find("missing").isEmpty());
    EXPECT_TRUE(platform::DesktopEntries::find("../system/applications/editor").isEmpty());
}

// A file row may name a pipe that ends in ".desktop": asking for its icon must not wait for a writer.
TEST_F(AppIconsTest, AnEntryThatIsNotARegularFileIsNeverOpened)
{
    const auto folder = m_root / "system/applications";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mkfifo((folder / "pipe.desktop").c_str(), 0600), 0);
    const QString pipe = path(folder / "pipe.desktop");
    EXPECT_TRUE(platform::DesktopEntries::find("pipe").isEmpty());
    EXPECT_TRUE(platform::DesktopEntries::iconName(pipe).isEmpty());
    EXPECT_FALSE(fileIcon(pipe, true).isNull());
}

TEST_F(AppIconsTest, ToolIconShowsTheInstalledAppsIconOrTakesNoSpace)
{
    entry("home", "goose");
    ToolIcon goose(QStringLiteral("Goose"));
    EXPECT_FALSE(goose.isEmpty());
    EXPECT_EQ(goose.size(), QSize(ToolIcon::kAppIconSide, ToolIcon::kAppIconSide));

    for (const char *tool : { "Zed", "Safari", "Unknown Tool" }) {
        ToolIcon none { QLatin1String(tool) };
        EXPECT_TRUE(none.isEmpty()) << tool;
        EXPECT_EQ(none.size(), QSize(0, 0)) << tool;
    }
}

TEST_F(AppIconsTest, AgentLogoDrawsOurArtworkElseTheVsCodeAppElseNothing)
{
    const struct
    {
        const char *agent;
        const char *installed; // the desktop-file id of the VS Code that is installed, if any
        QSize size;
    } cases[] = {
        { "claude", nullptr, QSize(32, 32) },
        { "warp", "code", QSize(32, 32) },
        { "vscode", nullptr, QSize(0, 0) },
        { "vscode", "code", QSize(32, 32) },
        { "vscode", "com.visualstudio.code", QSize(32, 32) }, // the Flatpak
        { "unknown", "code", QSize(0, 0) },
        { "../agents/claude", nullptr, QSize(0, 0) },
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(m_root / "system");
        if (c.installed)
            entry("system", c.installed);
        AgentLogo logo(QLatin1String(c.agent), 32);
        EXPECT_EQ(logo.size(), c.size) << c.agent << " with " << (c.installed ? c.installed : "nothing");
        EXPECT_TRUE(logo.accessibleName().isEmpty());
    }
}

TEST_F(AppIconsTest, AgentArtworkIsDrawnInTheInkColourAndAppIconsOverflowTheSquare)
{
    entry("system", "code");
    QImage canvas(100, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QColor ink(200, 100, 50);
    EXPECT_TRUE(AgentLogo::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("claude"), ink));
    EXPECT_TRUE(AgentLogo::paint(painter, QRectF(60, 10, 20, 20), QStringLiteral("vscode"), Qt::black));
    EXPECT_FALSE(AgentLogo::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("nobody"), Qt::black));
    painter.end();
    // The artwork's outline (1 to 3 px in from its edge) takes the ink colour.
    EXPECT_EQ(canvas.pixelColor(2, 16), ink);
    // The red app icon reaches 15 % (3 px) beyond its 20 px square on each side.
    EXPECT_EQ(canvas.pixelColor(58, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(81, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(85, 20).alpha(), 0);
}

// A widget cannot paint past its edge: cut there, a 30 % larger icon would lose its own border.
TEST_F(AppIconsTest, AgentLogoWidgetShowsTheWholeAppIcon)
{
    QImage framed(64, 64, QImage::Format_ARGB32);
    framed.fill(Qt::blue);
    QPainter(&framed).fillRect(8, 8, 48, 48, Qt::red);
    const QString icon = path(m_root / "framed.png");
    ASSERT_TRUE(framed.save(icon));
    m_root.write("system/applications/code.desktop", "[Desktop Entry]\nType=Application\nIcon=" + icon.toStdString());

    AgentLogo logo(QStringLiteral("vscode"), 32);
    const QImage shown = logo.grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 16), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(Qt::red));
}

} // namespace
