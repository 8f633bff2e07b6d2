#pragma once
// The main window over the scripted app model, with a page table of the test's own: Overview, Settings
// and "CLI and Agents" have pages (plain labels named after their item) unless the test names others, the
// rest have none.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/shell/MainWindow.h"
#include "Disk_Sorvik/shell/PageContext.h"
#include "SorvikUI/appearance/AppAppearance.h"
#include "SorvikUI/appearance/AppLook.h"
#include "platform/DesktopAppearance.h"
#include "shared/settings/LocalNotificationCenter.h"

#include <QApplication>
#include <QLabel>

#include <map>
#include <memory>
#include <set>

namespace sorvik::test {

struct WindowRig : AppRig
{
    explicit WindowRig(PropertyDictionary preferences = {}, MainWindow::Sheets sheets = {},
                       std::set<SidebarItem> itemsWithPages = { SidebarItem::overview, SidebarItem::settings,
                                                                SidebarItem::cliAgents })
        : AppRig(std::move(preferences))
        , withPages(std::move(itemsWithPages))
    {
        ensureQtApplication<QApplication>();
        window = std::make_unique<MainWindow>(pages, "Computer", lookup(), std::move(sheets));
    }

    ~WindowRig() { window.reset(); }

    PageLookup lookup()
    {
        return [this](SidebarItem item) -> PageFactory {
            if (!withPages.contains(item))
                return {};
            return [this, item](PageContext &) -> QWidget * {
                ++made[item];
                auto *page = new QLabel;
                const auto title = sidebar::title(item);
                page->setObjectName(QString::fromUtf8(title.data(), qsizetype(title.size())));
                return page;
            };
        };
    }

    // Engine ready and the saved scan of the fixture loaded, nothing else.
    void loadReport()
    {
        engine.script("report", engineLine("report.json"));
        model.engine().start();
        model.scan().loadSaved();
        run();
    }

    const std::set<SidebarItem> withPages;
    platform::DesktopAppearance desktop;
    AppLook look { desktop };
    LocalNotificationCenter notices;
    AppAppearance appearance { settings, nullptr, notices, look };
    PageContext pages { model, appearance };
    std::map<SidebarItem, int> made;
    std::unique_ptr<MainWindow> window;
};

} // namespace sorvik::test
