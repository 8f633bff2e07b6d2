/*
 * Supplies the base scene that others copy and alter, and turns a finished scene into a list entry
 * with one function to build the shot and one to capture it.
 */
#include "tools/render-pages/window/WindowScenes.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "tools/render-pages/EngineLines.h"
#include "tools/render-pages/window/WindowShot.h"

namespace sorvik::render {
namespace {

// Carries no id, because the fixture engine fills in the one from the request.
const std::string kAccess = R"({"schema_version":5,"command":"access","status":"ok","exit_code":0,"errors":[],)"
                            R"("warnings":[],"results":{"status":"granted"}})";

} // namespace

bool WindowScenes::engineReady(AppModel &model)
{
    return model.engine().state().kind == EngineStore::State::Kind::Ready;
}

WindowScene WindowScenes::withoutReport()
{
    WindowScene scene;
    scene.answers = { { "access", kAccess }, { "report", kNoReport } };
    scene.prepare = [](AppModel &model, MainWindow &) {
        model.scan().loadSaved();
    };
    scene.settled = [](AppModel &model) {
        return engineReady(model) && model.scan().hasLoaded();
    };
    return scene;
}

void WindowScenes::add(RenderList &list, const QString &view, const QString &state, WindowScene scene)
{
    // The scene is captured by value, since the parameter is gone when the builder runs. The cast
    // holds because the widget comes from that same builder.
    list.add(
        view, state, [scene](RenderContext &context) { return new WindowShot(context, scene); },
        [](QWidget *shot) { return static_cast<WindowShot *>(shot)->capture(); });
}

} // namespace sorvik::render
