#pragma once
// The activity page's renders over a real activity model: fixture files in a container of their own,
// a system that replays a few minutes of disk and process activity at render speed, and a clock that
// moves two seconds with every sample until the replay ends. The scene owns the model and everything
// it runs on, and shows what a render builds from it.

#include "SorvikKit/activity/ActivityModel.h"
#include "platform/QtExecutor.h"
#include "shared/core/SerialExecutor.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/FakeClock.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::render {

struct ActivityScript
{
    // One of the user's processes and the bytes it adds at every sample.
    struct Process
    {
        ProcessSample sample;
        std::uint64_t readPerPass = 0;
        std::uint64_t writtenPerPass = 0;
    };

    // Whole-disk bytes per second, by sample, repeated.
    std::vector<std::pair<double, double>> rates { { 0, 0 } };
    std::vector<Process> processes;
    std::optional<DriveHealth> health;
    // Samples replayed before the clock stops.
    int passes = 30;
    // The files and the health are never read: the model stays as it was at the page's first frame.
    bool held = false;
    std::string range = "hour";
    // What the monitor wrote into the container before the page opened.
    std::function<void(const SharedFiles &, SystemTime now)> files;
};

class ActivityScene : public QWidget
{
public:
    // Thursday 14 March 2024, 15:42 in the render's zone.
    static SystemTime startTime();

    ActivityScene(const QString &folder, ActivityScript script);
    ~ActivityScene() override;

    ActivityModel &model() { return *m_model; }
    // The view to show, made from the model, at a width; the scene deletes it before the model.
    void setContent(QWidget *content, int width);
    QWidget *content() const { return m_content; }
    // The replay has ended and its last sample is on show.
    bool settled() const;
    // Makes the scene as tall as its content asks at its width.
    void fitHeight();

private:
    class Replay;
    class Held;

    ActivityScript m_script;
    QtExecutor m_main;
    std::unique_ptr<Executor> m_worker;
    std::unique_ptr<SharedFilesReader> m_files;
    test::FakeClock m_clock;
    MemorySettingsStore m_settings;
    std::shared_ptr<Replay> m_replay;
    std::unique_ptr<ActivityModel> m_model;
    QWidget *m_content = nullptr;
};

} // namespace sorvik::render
