#pragma once
// Admits one long engine job (a scan, a duplicate search, a cleanup, a maintenance run, an update) at a
// time, and tells the views which one runs and whether the app quits once it ends. Main thread only.

#include <QObject>

#include <optional>

namespace sorvik {

class JobCenter : public QObject
{
    Q_OBJECT
public:
    enum class Job { Scan, Duplicates, Cleanup, Maintenance, Update };

    explicit JobCenter(QObject *parent = nullptr);

    std::optional<Job> running() const { return m_running; }
    bool isIdle() const { return !m_running; }

    // Claims the centre for job when nothing runs; otherwise changes nothing and returns false.
    bool tryStart(Job job);
    // Releases the centre when job is the one running; any other job leaves it as it is.
    void finish(Job job);

    // The user asked to quit while the job runs: the app ends with it.
    bool quitsAfterJob() const { return m_quitsAfterJob; }
    void setQuitsAfterJob(bool quits);

signals:
    void runningChanged();
    void quitsAfterJobChanged();

private:
    std::optional<Job> m_running;
    bool m_quitsAfterJob = false;
};

} // namespace sorvik
