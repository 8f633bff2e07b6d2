/*
 * Runs an activity model on scripted input and a fake clock, and hosts the widget drawn from it.
 * Time moves by reading: each process sample steps the shared clock on until the passes are used
 * up, and the disk counters are looked up by that clock, so both follow the same pass. The
 * constructor wires script, files, replay and model together, setContent() then takes the widget,
 * and settled() tells when the last pass is on show.
 */
#include "tools/render-pages/activity/ActivityScene.h"

#include <QDateTime>
#include <QScrollArea>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

namespace sorvik::render {

using std::chrono::seconds;

namespace {

constexpr auto kStep = seconds(2);
constexpr std::chrono::milliseconds kRenderInterval { 5 };

} // namespace

// Replays the script: counters that grow at its rates, processes that add their bytes, one sample
// after another two seconds apart on the scene's clock, until the script's passes are used up.
class ActivityScene::Replay final : public ActivitySampler
{
public:
    Replay(test::FakeClock &clock, const ActivityScript &script)
        : m_clock(clock)
        , m_script(script)
        , m_start(clock.now())
    {
        // Running totals for passes + 1 samples, so the last pass is a valid index. A rate is
        // doubled because a pass spans two seconds: a read rate of 1,000 puts entry 1 at
        // 40,000,002,000.
        CounterSample sum { m_start, 40'000'000'000, 25'000'000'000, std::nullopt };
        for (int pass = 0; pass <= script.passes; ++pass) {
            m_counters.push_back(sum);
            const auto &[read, written] = script.rates[std::size_t(pass) % script.rates.size()];
            sum.readBytes += std::uint64_t(read * 2);
            sum.writtenBytes += std::uint64_t(written * 2);
        }
    }

    std::optional<CounterSample> diskCounters(SystemTime at) override
    {
        // Whole steps since the start, held within the table: five seconds in is pass 2, and a
        // time past the end keeps the last totals.
        const auto pass = std::clamp<std::int64_t>((at - m_start) / kStep, 0, m_script.passes);
        CounterSample sample = m_counters[std::size_t(pass)];
        sample.date = at;
        return sample;
    }

    // The bytes use the pass before it moves on, so the first call returns the script's own
    // totals. After the last pass neither the pass nor the clock moves.
    std::vector<ProcessSample> processes() override
    {
        std::lock_guard lock(m_mutex);
        std::vector<ProcessSample> out;
        for (const auto &process : m_script.processes) {
            ProcessSample sample = process.sample;
            sample.readBytes += process.readPerPass * std::uint64_t(m_pass);
            sample.writtenBytes += process.writtenPerPass * std::uint64_t(m_pass);
            out.push_back(sample);
        }
        if (m_pass < m_script.passes) {
            ++m_pass;
            m_clock.advance(kStep);
        }
        return out;
    }

    std::optional<SystemTime> bootTime() override { return m_start - std::chrono::hours(3); }
    std::optional<DriveHealth> driveHealth() override { return m_script.health; }

    bool ended() const
    {
        std::lock_guard lock(m_mutex);
        return m_pass >= m_script.passes;
    }

private:
    test::FakeClock &m_clock;
    const ActivityScript &m_script;
    SystemTime m_start;
    std::vector<CounterSample> m_counters;
    mutable std::mutex m_mutex;
    int m_pass = 0;
};

// A worker that never gets round to anything: the page as it looks before its first read answers.
class ActivityScene::Held final : public Executor
{
public:
    void post(Task) override { }
    TimerId postAfter(Duration, Task) override { return ++m_next; }
    void cancel(TimerId) override { }

private:
    TimerId m_next = 0;
};

SystemTime ActivityScene::startTime()
{
    return SystemTime(
        std::chrono::milliseconds(QDateTime(QDate(2024, 3, 14), QTime(15, 42), Qt::LocalTime).toMSecsSinceEpoch()));
}

ActivityScene::ActivityScene(const QString &folder, ActivityScript script)
    : m_script(std::move(script))
    , m_clock(startTime())
{
    if (m_script.held)
        m_worker = std::make_unique<Held>();
    else
        m_worker = std::make_unique<SerialExecutor>("render-activity");
    m_settings.set(activityrange::defaultsKey, m_script.range);
    const SharedFiles files { std::filesystem::path(folder.toStdString()) / "container" };
    // Clears what an earlier render left in the same folder, before the script writes its files.
    std::filesystem::remove_all(files.directory);
    if (m_script.files)
        m_script.files(files, m_clock.now());
    m_replay = std::make_shared<Replay>(m_clock, m_script);
    m_files = std::make_unique<SharedFilesReader>(files, SharedFilesReader::all(), m_main, *m_worker);
    m_model = std::make_unique<ActivityModel>(ActivityModel::Parts {
        .main = m_main,
        .worker = *m_worker,
        .clock = m_clock,
        .sampler = m_replay,
        .files = m_files.get(),
        .defaults = m_settings,
        .interval = kRenderInterval,
    });
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ActivityScene::~ActivityScene()
{
    // The view reads the model to its end.
    delete m_content;
    // The model uses the reader and the worker, and the reader uses the worker, so users go first.
    // Left to member order, the clock would be destroyed before the worker.
    m_model.reset();
    m_files.reset();
    m_worker.reset();
}

void ActivityScene::setContent(QWidget *content, int width)
{
    m_content = content;
    layout()->addWidget(content);
    resize(width, std::max(content->sizeHint().height(), 100));
}

bool ActivityScene::settled() const
{
    if (m_script.held)
        return true;
    // ended() already holds after the read that moves the clock for the last time. The date test
    // waits for a further sample, taken at that final time.
    return m_replay->ended() && m_model->healthRead() && m_model->live() && m_model->live()->date == m_clock.now();
}

void ActivityScene::fitHeight()
{
    // A page scrolls: what counts is the height of what it scrolls.
    QWidget *tall = m_content;
    if (auto *scroll = m_content->findChild<QScrollArea *>()) {
        // A visible bar would take width from the content and change the height measured below.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tall = scroll->widget();
    }
    QLayout *inner = tall->layout();
    const int height =
        inner && inner->hasHeightForWidth() ? inner->totalHeightForWidth(width()) : tall->sizeHint().height();
    resize(width(), height);
}

} // namespace sorvik::render
