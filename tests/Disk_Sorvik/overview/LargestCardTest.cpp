// The Largest card: the store's preview as rows, the failure and empty texts, the picker between files
// and folders, and rows and "Show All" that open the Large Files page.

#include "tests/Disk_Sorvik/overview/OverviewRig.h"

#include "Disk_Sorvik/overview/EditingFlag.h"
#include "Disk_Sorvik/overview/cards/CardPicker.h"
#include "Disk_Sorvik/overview/cards/LargestCard.h"
#include "Disk_Sorvik/overview/cards/LargestRow.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/controls/Spinner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Checks the Largest card alone, on the app model with a scripted engine and no page around it. A
// test scripts the engine's "large" answer, asks the store for a preview and runs the queue, after
// which the card shows the store's new state. Clicks go the other way: the picker changes the
// store's filter and reloads, while a row or Show All changes the navigation.
struct Card : test::OverviewRig
{
    Card()
        : card(model.largeFiles(), model.navigation(), editing, "/home/ann")
    {
        // Starts on the overview so that a later selection of largeFiles can come from a click
        // alone.
        model.navigation().setSelection(SidebarItem::overview);
    }

    void loadPreview()
    {
        loadDriveReport();
        // The preview is asked for a report and its scope, so the drive report has to be in the
        // model first.
        model.largeFiles().loadPreview(model.scan().report(), model.scan().scope());
        run();
    }

    EditingFlag editing;
    LargestCard card;
};

} // namespace

TEST(LargestCard, ShowsThePreviewAsRows)
{
    Card c;
    // isHidden() reads the widget's own flag, so it works although the card itself is not shown;
    // isVisible() would be false throughout.
    EXPECT_FALSE(c.card.spinner()->isHidden());
    c.loadPreview();
    EXPECT_TRUE(c.card.spinner()->isHidden());
    EXPECT_TRUE(c.card.message()->isHidden());
    ASSERT_EQ(c.card.rows().size(), 3);
    EXPECT_EQ(c.card.dividers(), 2);
    EXPECT_EQ(c.card.rows()[0]->name(), "holiday-2023.mkv");
    EXPECT_EQ(c.card.rows()[0]->location(), "~/Videos");
    EXPECT_EQ(c.card.rows()[1]->name(), "debian-12.4.0-amd64-DVD-1.iso");
}

TEST(LargestCard, FailureAndEmptyTextsReplaceTheRows)
{
    Card c;
    c.loadPreview();
    // The new script replaces the good answer for the same report, so the three old rows must give
    // way to the message.
    c.engine.script("large", test::ScriptedEngine::line("large", "failed", "The scan index is damaged."));
    c.model.largeFiles().loadPreview(c.model.scan().report(), c.model.scan().scope());
    c.run();
    EXPECT_TRUE(c.card.rows().isEmpty());
    EXPECT_EQ(c.card.message()->text(), "The scan index is damaged.");

    // Files come first because the picker starts there. In the second pass the click on Folders is
    // itself the reload, so no preview is asked for by hand.
    for (const bool folders : { false, true }) {
        auto empty = test::engineLine("large.json");
        empty["results"]["items"] = json::Json::array();
        c.engine.script("large", empty);
        if (folders)
            c.card.picker()->control()->segments()[1]->click();
        else
            c.model.largeFiles().loadPreview(c.model.scan().report(), c.model.scan().scope());
        c.run();
        EXPECT_TRUE(c.card.rows().isEmpty());
        EXPECT_EQ(c.card.message()->text(), folders ? "No folders to list." : "No files to list.");
    }
}

TEST(LargestCard, PickingFoldersReloadsThePreviewAndRowsOpenTheLargeFilesPage)
{
    Card c;
    c.loadPreview();
    const auto before = c.engine.count("large");
    c.card.picker()->control()->segments()[1]->click();
    c.run();
    EXPECT_TRUE(c.model.largeFiles().filters().folders);
    ASSERT_GT(c.engine.count("large"), before);
    const auto &args = c.engine.last("large").args;
    EXPECT_NE(std::find(args.begin(), args.end(), "--folders"), args.end());
    EXPECT_EQ(c.card.picker()->selected(), 1);

    ASSERT_FALSE(c.card.rows().isEmpty());
    c.card.rows()[0]->click();
    c.run();
    EXPECT_EQ(c.model.navigation().selection(), SidebarItem::largeFiles);

    // Back to the overview first, or the row's click would already satisfy the check for Show All.
    c.model.navigation().setSelection(SidebarItem::overview);
    c.card.showAll()->click();
    EXPECT_EQ(c.model.navigation().selection(), SidebarItem::largeFiles);
}

TEST(LargestCard, ThePickerAndShowAllHideWhileTheGridIsEdited)
{
    Card c;
    c.card.show();
    c.editing.set(true);
    EXPECT_TRUE(c.card.picker()->isHidden());
    EXPECT_TRUE(c.card.showAll()->isHidden());
    c.editing.set(false);
    EXPECT_FALSE(c.card.picker()->isHidden());
    EXPECT_FALSE(c.card.showAll()->isHidden());
}
