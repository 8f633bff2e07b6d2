// The folder browser: rows in the engine's order with their notes, shares and colours, opening read
// folders through the overview store and previewing everything else, the row menu, Space, the path
// bar's crumbs and going back.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"
#include "tests/support/TabStops.h"

#include "Disk_Sorvik/overview/ReportCrumbs.h"
#include "Disk_Sorvik/overview/browser/FolderBrowser.h"
#include "Disk_Sorvik/overview/browser/FolderRowModel.h"
#include "Disk_Sorvik/overview/browser/PathBar.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikUI/theme/ChartPalette.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace sorvik;

namespace {

// The browser is driven against a scripted engine: a test sets the next "ls" reply, opens a
// folder, runs the pending work and then inspects the rows, the path bar and the arguments the
// engine was called with. Folder changes go through the overview store, whose trail of paths is
// the state that both the list and the crumbs follow. Previews and "Show in Files" are recorded
// instead of carried out. A reply stays scripted until the next one replaces it, so a reply must
// be set before the step that asks for it, and nothing shows until run() has delivered it.
json::Json listingOf(const std::string &folder, std::uint64_t total, json::Json entries, std::uint64_t truncated = 0)
{
    auto line = test::engineLine("ls.json");
    line["results"]["directory"] = { { "path", { { "display", folder }, { "lossy", false } } },
                                     { "allocated_bytes", total } };
    line["results"]["entries"] = std::move(entries);
    line["results"]["truncated"] = truncated;
    return line;
}

// An entry made here has no read state. A folder that a test wants to open in the browser needs
// its "state" set afterwards.
json::Json entry(const std::string &name, std::uint64_t bytes, const char *kind = "file")
{
    return { { "name", { { "display", name }, { "lossy", false } } }, { "kind", kind }, { "allocated_bytes", bytes } };
}

// The constructor ends with a drive scan loaded and its first folder listed, so a test can act on
// rows at once.
struct Browser : test::OverviewRig
{
    Browser()
    {
        // Set first, since browse() below lists a folder straight away.
        engine.script("ls", test::engineLine("ls.json"));
        loadDriveReport();
        // The store needs the report and its scope before it can browse, so this comes after
        // loadDriveReport().
        model.overview().refresh(model.scan().report(), model.scan().scope());
        run();
        model.overview().browse();
        run();
        // Built once the first listing is there. Both file actions only note their paths, in shown
        // and previewed, so tests can check what would have been opened.
        browser = std::make_unique<FolderBrowser>(
            model.overview(),
            [this] {
                // Dereferences the report, so crumbs can be built only while a scan is loaded.
                return ReportCrumbs::build(*model.scan().report(), model.overview().trail(), "/home/ana", "Computer");
            },
            [this] { model.overview().goBack(0); },
            FileActions { [this](const QStringList &paths) { shown.append(paths); },
                          [this](const QString &path) {
                              previewed.append(path);
                          } });
    }

    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < browser->model()->rowCount(); ++row)
            out << browser->model()->index(row).data(FolderRowModel::nameRole).toString();
        return out;
    }

    // Gives each role as text. Tests that need the exact fraction read the model's value as a
    // double instead.
    QString data(int row, FolderRowModel::Role role) const
    {
        return browser->model()->index(row).data(role).toString();
    }

    // Fills a fresh menu as a right click would and returns its texts in order, with "-" for a
    // separator. An empty list means the row offers no menu.
    QStringList menu(const QString &name)
    {
        QMenu menu;
        browser->fillMenu(&menu, name);
        QStringList out;
        for (QAction *action : menu.actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Does nothing when no action has that text, so the caller has to check the effect.
    void trigger(const QString &name, const QString &item)
    {
        QMenu menu;
        browser->fillMenu(&menu, name);
        for (QAction *action : menu.actions())
            if (action->text() == item)
                action->trigger();
    }

    // Destroyed before the rig's model, because members go before the base class.
    std::unique_ptr<FolderBrowser> browser;
    QStringList shown;
    QStringList previewed;
};

} // namespace

TEST(FolderBrowser, RowsInTheEnginesOrderWithTheirReadStatesAndShares)
{
    Browser b;
    // The names come neither sorted by alphabet nor regrouped, but in the order of the reply. The
    // one with the replacement character U+FFFD stands for a name that isn't valid text.
    EXPECT_EQ(
        b.names(),
        QStringList({ "Videos", "Projects", ".cache", "debian-12.5.0-amd64-DVD-1.iso", ".local",
                      QString::fromUtf8("Caf\xEF\xBF\xBD notes"), "lost+found", "current-project", "mpd.socket" }));
    EXPECT_EQ(b.data(0, FolderRowModel::noteRole), "");
    EXPECT_EQ(b.data(1, FolderRowModel::noteRole), "Partly read");
    EXPECT_EQ(b.data(4, FolderRowModel::noteRole), "Not scanned");
    EXPECT_EQ(b.data(6, FolderRowModel::noteRole), "Couldn't be read");
    EXPECT_EQ(b.data(0, FolderRowModel::percentRole), "54%");
    // A small share above zero is "<1%", so it can be told from the exact "0%" of the next row.
    EXPECT_EQ(b.data(6, FolderRowModel::percentRole), "<1%");
    EXPECT_EQ(b.data(7, FolderRowModel::percentRole), "0%");
    EXPECT_EQ(b.data(3, FolderRowModel::pathRole), "/home/ana/debian-12.5.0-amd64-DVD-1.iso");
    EXPECT_TRUE(b.browser->truncatedNote()->isHidden());
}

TEST(FolderBrowser, SharesAndColoursFollowTheFoldersTotalAndItsFirstEightSlices)
{
    Browser b;
    // Ten entries of 100 bytes, one larger than the folder's own total and one of 0, to reach both
    // ends of the share and run past the eight colours.
    json::Json entries = json::Json::array();
    for (int i = 0; i < 10; ++i)
        entries.push_back(entry("file" + std::to_string(i), 100));
    entries.push_back(entry("huge", 5000));
    entries.push_back(entry("empty", 0));
    b.engine.script("ls", listingOf("/", 2000, entries, 1));
    b.model.overview().open("/");
    b.run();
    // The model is the same object for each listing and is refilled, so the reference still serves
    // after the second folder is opened below.
    const FolderRowModel &model = *b.browser->model();
    ASSERT_EQ(model.rowCount(), 12);
    // Directly under the root the path has one slash, not two.
    EXPECT_EQ(b.data(0, FolderRowModel::pathRole), "/file0");
    // 100 of the folder's 2,000 bytes. The total comes from the reply, not from adding up the
    // rows, which would give 6,000.
    EXPECT_EQ(b.data(0, FolderRowModel::percentRole), "5%");
    // Larger than the folder: a full bar.
    EXPECT_EQ(model.index(10).data(FolderRowModel::fractionRole).toDouble(), 1.0);
    EXPECT_EQ(model.color(0), ChartPalette::categories[0]);
    EXPECT_EQ(model.color(7), ChartPalette::categories[7]);
    // The palette's colours are for rows 0 to 7; from the ninth row on they share the colour for
    // the rest.
    EXPECT_EQ(model.color(8), ChartPalette::other);
    EXPECT_EQ(model.color(11), ChartPalette::other);
    EXPECT_EQ(b.browser->truncatedNote()->text(), "1 item not shown");
    EXPECT_FALSE(b.browser->truncatedNote()->isHidden());

    // A folder with a total of 0 that still holds an entry of 10 bytes: the share must come out as
    // 0 and not as a division by zero.
    b.engine.script("ls", listingOf("/empty", 0, json::Json::array({ entry("a", 10) })));
    b.model.overview().open("/empty");
    b.run();
    EXPECT_EQ(model.index(0).data(FolderRowModel::fractionRole).toDouble(), 0.0);
    EXPECT_EQ(b.data(0, FolderRowModel::percentRole), "0%");
}

TEST(FolderBrowser, ItemsLeftOutByTheLimitAreListedOnRequest)
{
    Browser b;
    EXPECT_TRUE(b.browser->showMoreButton()->isHidden()) << "nothing left out";
    // Reads the value that follows "--limit" in the latest call. If the option were missing, the
    // index would lie past the end and at() would throw, which fails the test.
    const auto limit = [&b] {
        const auto &args = b.engine.last("ls").args;
        return args.at(std::find(args.begin(), args.end(), "--limit") - args.begin() + 1);
    };
    const auto files = [](int count) {
        json::Json entries = json::Json::array();
        for (int i = 0; i < count; ++i)
            entries.push_back(entry("file" + std::to_string(i), 100));
        return entries;
    };

    // 8,000 left out: more than one step.
    b.engine.script("ls", listingOf("/big", 20'000, files(2), 8'000));
    b.model.overview().open("/big");
    b.run();
    EXPECT_EQ(limit(), "200");
    EXPECT_EQ(b.browser->truncatedNote()->text(), "8,000 items not shown");
    ASSERT_FALSE(b.browser->showMoreButton()->isHidden());
    EXPECT_EQ(b.browser->showMoreButton()->text(), "Show 5,000 More");

    // The new reply goes in before the click that fetches it. The limit grows by a step to 200 +
    // 5,000 = 5,200, and as the remaining 3,000 fit into another step, the button changes to "Show
    // All".
    b.engine.script("ls", listingOf("/big", 20'000, files(3), 3'000));
    QTest::mouseClick(b.browser->showMoreButton(), Qt::LeftButton);
    b.run();
    EXPECT_EQ(limit(), "5200");
    // Listing more of a folder isn't a move: the path stays at the end of the trail.
    EXPECT_EQ(b.model.overview().trail().back(), "/big");
    EXPECT_EQ(b.browser->model()->rowCount(), 3);
    EXPECT_EQ(b.browser->showMoreButton()->text(), "Show All");

    b.engine.script("ls", listingOf("/big", 20'000, files(4)));
    QTest::mouseClick(b.browser->showMoreButton(), Qt::LeftButton);
    b.run();
    // "Show All" adds one more step as well, 5,200 + 5,000, rather than dropping the limit.
    EXPECT_EQ(limit(), "10200");
    EXPECT_EQ(b.browser->model()->rowCount(), 4);
    EXPECT_TRUE(b.browser->truncatedNote()->isHidden());
    EXPECT_TRUE(b.browser->showMoreButton()->isHidden());

    // Another folder starts again at the first rows.
    b.engine.script("ls", listingOf("/big/sub", 100, files(1)));
    b.model.overview().open("/big/sub");
    b.run();
    // The raised limit belonged to the folder before and isn't carried over.
    EXPECT_EQ(limit(), "200");
}

TEST(FolderBrowser, ReadFoldersOpenInTheBrowserEverythingElseInThePreview)
{
    Browser b;
    b.browser->open("Projects"); // partly read
    b.run();
    // The root of the scan and the folder just opened.
    ASSERT_EQ(b.model.overview().trail().size(), 2u);
    EXPECT_EQ(b.model.overview().trail().back(), "/home/ana/Projects");
    EXPECT_EQ(b.engine.last("ls").args.at(1), "/home/ana/Projects");

    // Remembered to prove that none of the rows below makes the engine list a folder.
    const auto lists = b.engine.count("ls");
    for (const char *name : { ".local", "lost+found", "current-project", "debian-12.5.0-amd64-DVD-1.iso" })
        b.browser->open(QString::fromUtf8(name));
    b.browser->open(QString::fromUtf8("Caf\xEF\xBF\xBD notes")); // not valid text: nothing
    // A name that isn't in the listing is ignored and leads to no preview either.
    b.browser->open("gone");
    b.run();
    EXPECT_EQ(b.engine.count("ls"), lists);
    EXPECT_EQ(b.previewed,
              QStringList({ "/home/ana/.local", "/home/ana/lost+found", "/home/ana/current-project",
                            "/home/ana/debian-12.5.0-amd64-DVD-1.iso" }));
}

TEST(FolderBrowser, TheRowMenuSpaceAndCopyPath)
{
    Browser b;
    EXPECT_EQ(b.menu("Videos"), QStringList({ "Open", "Preview", "Show in Files", "-", "Copy Path" }));
    // "Open" is missing because the folder wasn't scanned and has nothing to list. The other
    // actions need just its path.
    EXPECT_EQ(b.menu(".local"), QStringList({ "Preview", "Show in Files", "-", "Copy Path" }));
    // A name that isn't valid text can't be turned back into the real path, so it gets no menu at
    // all, like a name that isn't listed.
    EXPECT_TRUE(b.menu(QString::fromUtf8("Caf\xEF\xBF\xBD notes")).isEmpty());
    EXPECT_TRUE(b.menu("gone").isEmpty());

    b.trigger("debian-12.5.0-amd64-DVD-1.iso", "Copy Path");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/home/ana/debian-12.5.0-amd64-DVD-1.iso");
    b.trigger("Videos", "Show in Files");
    EXPECT_EQ(b.shown, QStringList({ "/home/ana/Videos" }));

    // Space with nothing selected does nothing; on a row it previews that row, whatever its kind.
    QTest::keyClick(b.browser->list(), Qt::Key_Space);
    // The list has no current row after the browser is built, which this relies on.
    EXPECT_TRUE(b.previewed.isEmpty());
    b.browser->select("Videos");
    // Videos is a read folder that Return would open, yet Space previews it.
    QTest::keyClick(b.browser->list(), Qt::Key_Space);
    EXPECT_EQ(b.previewed, QStringList({ "/home/ana/Videos" }));
    // Return opens it.
    QTest::keyClick(b.browser->list(), Qt::Key_Return);
    b.run();
    EXPECT_EQ(b.model.overview().trail().back(), "/home/ana/Videos");
}

TEST(FolderBrowser, ThePathBarGoesBackAndADriveScanLeavesForTheCategories)
{
    Browser b;
    b.browser->open("Videos");
    b.run();
    // The scripted reply is still the first listing, so "Projects" is among the rows inside Videos
    // too and can be opened from there.
    b.browser->open("Projects");
    b.run();
    PathBar &bar = *b.browser->pathBar();
    ASSERT_EQ(bar.crumbs().size(), 3u);
    EXPECT_EQ(bar.crumbs()[0].title, "debian-root");
    EXPECT_EQ(bar.crumbs()[2].title, "Projects");
    // Three crumbs but two buttons: the last crumb is the folder on screen and isn't clickable.
    // The two chevrons stand between the three.
    EXPECT_EQ(bar.buttons().size(), 2);
    EXPECT_EQ(bar.chevrons(), 2);
    ASSERT_NE(bar.categories(), nullptr);

    // The first crumb cuts the trail back to the root, which then is the current folder, so
    // neither buttons nor chevrons remain.
    bar.buttons()[0]->click();
    b.run();
    EXPECT_EQ(b.model.overview().trail(), std::vector<std::string>({ "/" }));
    EXPECT_EQ(bar.crumbs().size(), 1u);
    EXPECT_TRUE(bar.buttons().isEmpty());
    EXPECT_EQ(bar.chevrons(), 0);

    // An empty trail means the browser is left and the categories are back.
    bar.categories()->click();
    b.run();
    EXPECT_TRUE(b.model.overview().trail().empty());

    // A folder scan offers no way out of its root.
    PathBar folderBar([](int) {}, {});
    EXPECT_EQ(folderBar.categories(), nullptr);
}

TEST(FolderBrowser, TabReachesThePathBarBeforeTheListAfterEveryFolderOpened)
{
    Browser b;
    // Declared after the rig, so it is destroyed first, together with any child it still has at
    // that time.
    QWidget window;
    // Gives the walk through the tab stops a known place to start, just ahead of the browser.
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(b.browser.get());
    // The rig owns the browser: the window hands it back before it goes.
    const struct HandBack
    {
        QWidget *browser;
        // Runs before the window's destructor, since handBack is declared after the window.
        // Otherwise the window would delete the browser as its child and the rig's unique_ptr
        // would delete it a second time.
        ~HandBack() { browser->setParent(nullptr); }
    } handBack { b.browser.get() };
    window.resize(700, 600);
    window.show();
    // Opening folders makes new crumb buttons. Qt puts a new widget at the end of the tab order,
    // which would be after the list, so the order has to be set again each time.
    b.browser->open("Videos");
    b.run();
    b.browser->open("Projects");
    b.run();
    PathBar &bar = *b.browser->pathBar();
    ASSERT_EQ(bar.buttons().size(), 2);
    // Widgets added to a visible window may be shown a little later, and a hidden button is no tab
    // stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.buttons()[1]->isVisible(); })) << "new crumbs show";

    const QList<QWidget *> expected { bar.buttons()[0], bar.buttons()[1], bar.categories(),
                                      b.browser->findChild<QListView *>(QStringLiteral("overview.folder.list")) };
    EXPECT_EQ(test::tabStopsAfter(before, 4), expected) << "the crumbs and Categories, then the list below them";
}

TEST(FolderBrowser, ANewlyOpenedFolderStartsAtItsTop)
{
    Browser b;
    // 200 folders in falling size, marked as read so that they open in the browser and not in the
    // preview.
    auto rows = [](const std::string &prefix) {
        json::Json entries = json::Json::array();
        for (int i = 0; i < 200; ++i) {
            entries.push_back(entry(prefix + std::to_string(i), 1000 - i, "folder"));
            entries.back()["state"] = "read";
        }
        return entries;
    };
    b.engine.script("ls", listingOf("/home/ana", 200'000, rows("folder")));
    b.model.overview().open("/home/ana");
    b.run();
    b.browser->resize(500, 400);
    b.browser->show();
    QScrollBar *scroll = b.browser->list()->verticalScrollBar();
    // Makes sure there is something to scroll. With a range of 0 the checks below would hold
    // whatever the browser did.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());

    // The same folder listed again keeps the place; another folder starts at its first rows.
    b.engine.script("ls", listingOf("/home/ana", 300'000, rows("folder")));
    b.model.overview().open("/home/ana");
    b.run();
    EXPECT_EQ(scroll->value(), scroll->maximum());
    b.engine.script("ls", listingOf("/home/ana/folder150", 200'000, rows("inner")));
    b.browser->open("folder150");
    b.run();
    // Confirms that the folder really opened; a position of 0 means little without it.
    ASSERT_EQ(b.model.overview().trail().back(), "/home/ana/folder150");
    EXPECT_EQ(scroll->value(), 0);
}

TEST(FolderBrowser, ThePathBarShowsEveryNameOnOneLineEscaped)
{
    Browser b;
    // The second folder lies in the first, which puts one odd name on a button and the other in
    // the current crumb. The names hold a line break and U+202E, which makes the text after it run
    // from right to left.
    for (const char *folder : { "/home/ana/two\nlines", "/home/ana/two\nlines/Tom & Jerry\u202Egpj.exe" }) {
        b.engine.script("ls", listingOf(folder, 10, json::Json::array({ entry("a", 10) })));
        b.model.overview().open(folder);
        b.run();
    }
    PathBar &bar = *b.browser->pathBar();
    ASSERT_EQ(bar.buttons().size(), 2);
    // The line break becomes visible as \x0a, so the name stays on one line.
    EXPECT_EQ(bar.buttons()[1]->text(), "two\\x0alines");
    EXPECT_EQ(bar.buttons()[1]->accessibleName(), "two\\x0alines");
    EXPECT_EQ(bar.current()->accessibleName(), "Tom & Jerry\\u202egpj.exe");
    QStringList texts;
    // The current crumb is made of child widgets, so its visible text is looked for among their
    // labels. The "&" must appear once, neither doubled nor taken as a shortcut mark.
    for (const auto *label : bar.current()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Tom & Jerry\\u202egpj.exe")) << texts.join('|').toStdString();
}

TEST(FolderBrowser, TheRowTheKeyboardIsOnShowsARing)
{
    Browser b;
    b.browser->resize(700, 500);
    b.browser->show();
    b.browser->activateWindow();
    // Keyboard focus needs an active window; without it hasFocus() below would fail for a reason
    // unrelated to the ring.
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.browser.get()));
    auto *list = b.browser->findChild<QListView *>(QStringLiteral("overview.folder.list"));
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(b.browser->model()->index(0)).center());
    ASSERT_TRUE(list->hasFocus());
    ASSERT_EQ(list->currentIndex().row(), 0);
    // The picture to compare with: the row is current and focused, but was reached by mouse.
    const QImage clicked = list->viewport()->grab().toImage();
    // Down and Up end on the same row, so selection and position match the first picture and the
    // difference left is how the row was reached.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), 0);
    EXPECT_NE(list->viewport()->grab().toImage(), clicked) << "the same row, now with the keyboard's ring";
}
