#pragma once
// What the status-item controller meets of the desktop and the system, as fakes: a tray that records what
// it shows, links that are noted instead of opened, an ejector that answers as told and a sampler the
// test sets.

#include "Disk_Sorvik_Monitor/MonitorSampler.h"
#include "Disk_Sorvik_Monitor/tray/TrayIcon.h"
#include "platform/instance/LinkOpener.h"
#include "platform/volumes/VolumeEjector.h"

#include <QIcon>
#include <QRect>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QMenu;

namespace sorvik::test {

struct FakeTray final : TrayIcon
{
    bool available = true;
    bool visible = false;
    int icons = 0;
    QIcon icon;
    QString tip;
    QRect place;
    QMenu *menu = nullptr;
    std::function<void()> activated;

    bool isAvailable() const override { return available; }
    void setVisible(bool shown) override { visible = shown; }
    void setIcon(const QIcon &shown) override
    {
        ++icons;
        icon = shown;
    }
    void setToolTip(const QString &text) override { tip = text; }
    QString toolTip() const override { return tip; }
    void setContextMenu(QMenu *m) override { menu = m; }
    QRect geometry() const override { return place; }
    void setOnActivated(std::function<void()> onActivated) override { activated = std::move(onActivated); }
};

struct FakeLinks final : platform::LinkOpener
{
    bool appOpens = true;
    std::vector<std::string> opened;
    std::vector<std::string> sent;

    void open(const std::string &link) override { opened.push_back(link); }
    void openInBackground(const std::string &link, std::function<void(bool)> delivered) override
    {
        sent.push_back(link);
        delivered(appOpens);
    }
};

// Answers with the queued results, then with success.
struct FakeEjector final : platform::VolumeEjector
{
    std::mutex mutex;
    std::deque<platform::EjectResult> answers;
    std::vector<std::string> calls;

    platform::EjectResult eject(const std::string &mountPoint) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(mountPoint);
        if (answers.empty())
            return { platform::EjectResult::Outcome::ejected, {} };
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::size_t callCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Counters that grow steadily, a capacity the test sets, and how often each was read.
struct TraySampler final : MonitorSampler
{
    std::optional<VolumeCapacity> startup;
    SystemTime start;
    int capacityReads = 0;
    int counterReads = 0;
    int processReads = 0;

    std::optional<VolumeCapacity> startupDisk() override
    {
        ++capacityReads;
        return startup;
    }
    std::optional<VolumeCapacity> homeVolume() override { return std::nullopt; }
    std::optional<CounterSample> diskCounters(SystemTime at) override
    {
        ++counterReads;
        const double seconds = std::chrono::duration<double>(at - start).count();
        return CounterSample { at, static_cast<std::uint64_t>(seconds * 3e6), static_cast<std::uint64_t>(seconds * 1e6),
                               std::nullopt };
    }
    std::optional<std::uint64_t> allDisksActivity() override { return std::nullopt; }
    std::optional<SystemTime> bootTime() override { return SystemTime(std::chrono::seconds(1'700'000'000)); }
    std::vector<ProcessSample> processes() override
    {
        ++processReads;
        return {};
    }
};

} // namespace sorvik::test
