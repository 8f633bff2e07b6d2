#pragma once
// The Optimize page over the scripted maintenance store: a running engine, the navigation, and the page
// itself, shown offscreen. Checkups of each shape are the fixture's answer with its groups changed.

#include "tests/SorvikKit/maintenance/MaintenanceRig.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/maintenance/OptimizeView.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/shell/NavigationModel.h"

#include <QApplication>


#include <map>
#include <memory>
#include <string>

namespace sorvik::test {

// The fixture's checkup with some checks moved to other groups ("worth_fixing", "fine", …).
inline json::Json checkupWith(const std::map<std::string, std::string> &groups)
{
    auto line = engineLine("optimize-check.json");
    for (auto &check : line["results"]["checks"]) {
        const auto group = groups.find(check["id"].get<std::string>());
        if (group != groups.end())
            check["group"] = group->second;
    }
    return line;
}

struct OptimizeRig : MaintenanceRig
{
    // startEngine: false leaves the engine store as it was made, for a test that starts it its own way.
    explicit OptimizeRig(bool startEngine = true)
    {
        ensureQtApplication<QApplication>();
        if (!startEngine)
            return;
        engineStore.start();
        run();
    }

    ~OptimizeRig() { view.reset(); }

    // Makes and shows the page; it asks for the task list at once.
    OptimizeView &show()
    {
        view = std::make_unique<OptimizeView>(
            OptimizeView::Stores { engineStore, store, navigation, scan, clock, nullptr });
        view->resize(900, 1400);
        view->show();
        run();
        return *view;
    }

    // Shows the page and answers its task list and its checkup.
    OptimizeView &showChecked(const json::Json &checkup = engineLine("optimize-check.json"))
    {
        show();
        answerLoad();
        answerCheck(checkup);
        return *view;
    }

    EngineStore engineStore { engine.client(), executor, clock, &jobs };
    NavigationModel navigation;
    std::unique_ptr<OptimizeView> view;
};

} // namespace sorvik::test
