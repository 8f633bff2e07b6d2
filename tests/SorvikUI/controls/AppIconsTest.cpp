/*
 * Tests how icons of installed applications are found and drawn. DesktopEntries turns an
 * application id into the path of its desktop file and reads the icon named there; ToolIcon and
 * AgentLogo show such an icon or artwork of the app's own, and shrink to zero size when they have
 * neither. The fixture points the XDG data variables at two folders under a temporary root and
 * writes entries there whose icon is plain red, so a test can recognise an application icon by the
 * colour of a pixel.
 */
#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/files/FileIcons.h"
#include "platform/DesktopEntries.h"
#include "tests/SorvikUI/KitTest.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <sys/stat.h>

using namespace sorvik;

namespace {

// Application folders of a made-up home and system, with an icon file to name.
class AppIconsTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        // With both variables redirected before any lookup, the applications installed on the
        // machine running the tests cannot change the results.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(m_root / "home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(m_root / "system")));
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::red);
        m_icon = path(m_root / "icon.png");
        image.save(m_icon);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so values left behind would point later
        // tests at a folder that is gone.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }

    static QString path(const std::filesystem::path &p) { return QString::fromStdString(p.string()); }
    // Writes a desktop file whose name, less the suffix, is the id, below "home" or "system". The
    // extra lines come last and so still belong to the [Desktop Entry] group.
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
    // The icon key appears twice, first in an action's group and then in [Desktop Entry] with
    // spaces around the equals sign. The reader must skip the first and trim the second.
    m_root.write("system/applications/editor.desktop",
                 "[Desktop Action New]\nIcon=wrong\n[Desktop Entry]\nType=Application\nIcon = " + m_icon.toStdString() +
                     "\n");
    // The same id exists in both folders. The home entry is met first and is hidden, and the
    // search must end there: going on to the system folder would bring back an app the user has
    // removed.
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
    // Opening a pipe for reading blocks until something opens it for writing, so a mistake here
    // shows up as a test that hangs, not as a failed check.
    ASSERT_EQ(mkfifo((folder / "pipe.desktop").c_str(), 0600), 0);
    const QString pipe = path(folder / "pipe.desktop");
    EXPECT_TRUE(platform::DesktopEntries::find("pipe").isEmpty());
    // The path is handed over directly, without find(), so iconName() has to check the kind of
    // file itself.
    EXPECT_TRUE(platform::DesktopEntries::iconName(pipe).isEmpty());
    EXPECT_FALSE(fileIcon(pipe, true).isNull());
}

TEST_F(AppIconsTest, ToolIconShowsTheInstalledAppsIconOrTakesNoSpace)
{
    entry("home", "goose");
    ToolIcon goose(QStringLiteral("Goose"));
    EXPECT_FALSE(goose.isEmpty());
    EXPECT_EQ(goose.size(), QSize(ToolIcon::kAppIconSide, ToolIcon::kAppIconSide));

    // Developer tools show our own monogram, square in the image box.
    for (const char *tool : { "Cargo", "npm", "Go", "uv" }) {
        // No desktop entry exists for these tools, so the size can come from the monogram alone.
        ToolIcon own { QLatin1String(tool) };
        EXPECT_FALSE(own.isEmpty()) << tool;
        EXPECT_EQ(own.size(), QSize(18, 18)) << tool;
    }

    for (const char *tool : { "Zed", "Safari", "Unknown Tool" }) {
        ToolIcon none { QLatin1String(tool) };
        EXPECT_TRUE(none.isEmpty()) << tool;
        EXPECT_EQ(none.size(), QSize(0, 0)) << tool;
    }
}

TEST_F(AppIconsTest, AgentLogoDrawsOurArtworkElseTheVsCodeAppElseNothing)
{
    // Artwork of our own does not depend on what is installed, while "vscode" needs an entry under
    // one of two ids. An unknown agent gets nothing even with VS Code there, so that icon is no
    // general fallback.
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
        // Each row starts with no system entries. Otherwise the "code" entry of the "warp" row
        // would still be there for the next one, and "vscode" would measure 32 px instead of 0.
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
    // The square covers x from 60 to 80. With 3 px more on each side the icon covers 57 to 83, so
    // the pixels at 58 and 81 are red and the one at 85 stays transparent.
    EXPECT_TRUE(AgentLogo::paint(painter, QRectF(60, 10, 20, 20), QStringLiteral("vscode"), Qt::black));
    // This goes over the square already holding the first logo, so the ink pixel checked below
    // also shows that a refused agent paints nothing.
    EXPECT_FALSE(AgentLogo::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("nobody"), Qt::black));
    painter.end();
    // The artwork's outline (1 to 3 px in from its edge) takes the ink colour.
    EXPECT_EQ(canvas.pixelColor(2, 16), ink);
    // The red app icon reaches 15 % (3 px) beyond its 20 px square on each side.
    EXPECT_EQ(canvas.pixelColor(58, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(81, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(85, 20).alpha(), 0);
}

// In a row, the app icon reaches 15 % past the logo's square on each side, whole and uncut, while the
// layout reserves only the square.
TEST_F(AppIconsTest, AgentLogoWidgetLetsTheAppIconOverflowItsSquare)
{
    QImage framed(64, 64, QImage::Format_ARGB32);
    framed.fill(Qt::blue);
    // The unnamed painter is destroyed at the end of this statement, so painting is finished
    // before the image is saved. It leaves a blue frame 8 px wide, which is 6.5 px once the 64 px
    // icon is drawn at 52 px.
    QPainter(&framed).fillRect(8, 8, 48, 48, Qt::red);
    const QString icon = path(m_root / "framed.png");
    ASSERT_TRUE(framed.save(icon));
    m_root.write("system/applications/code.desktop", "[Desktop Entry]\nType=Application\nIcon=" + icon.toStdString());

    QWidget row;
    row.setFixedSize(120, 80);
    auto *logo = new AgentLogo(QStringLiteral("vscode"), 40);
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(40, 20, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignTop);
    // The neighbour begins at x 80, but the icon runs on to 85. The blue pixel at 84 therefore
    // shows that the next widget neither cuts off nor covers the overflow.
    auto *neighbour = new QWidget;
    neighbour->setFixedSize(20, 40);
    layout->addWidget(neighbour, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    EXPECT_EQ(logo->geometry(), QRect(40, 20, 40, 40));
    EXPECT_EQ(neighbour->x(), 80) << "the layout reserves the square only";
    // The whole row is grabbed because the overflow lies outside the logo's own geometry.
    const QImage shown = row.grab().toImage();
    // The 52 px icon spans 34..85: its blue frame on both sides of the square, its red middle inside.
    for (const QPoint at : { QPoint(35, 40), QPoint(84, 40), QPoint(60, 15), QPoint(60, 65) })
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::blue)) << at.x() << "," << at.y();
    EXPECT_EQ(shown.pixelColor(60, 40), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(31, 40), QColor(Qt::blue));

    logo->hide();
    EXPECT_NE(row.grab().toImage().pixelColor(60, 40), QColor(Qt::red)) << "hidden with the logo";
}

} // namespace
