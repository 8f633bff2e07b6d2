/*
 * Holds back the end of the app while approvals are pending or a deleting job runs. A closed
 * window or an unmet quit request is remembered in a flag, and reconsider() tests both flags again
 * whenever the running job changes.
 */
#include "Disk_Sorvik/app/AppLifetime.h"

#include "SorvikKit/channel/JobCenter.h"

namespace sorvik {

AppLifetime::AppLifetime(JobCenter &jobs, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
{
    connect(&m_jobs, &JobCenter::runningChanged, this, &AppLifetime::reconsider);
}

bool AppLifetime::deletingJobRuns() const
{
    const auto job = m_jobs.running();
    return job == JobCenter::Job::Cleanup || job == JobCenter::Job::Maintenance;
}

bool AppLifetime::shouldTerminateAfterLastWindowClosed() const
{
    if (m_approvalsPending && m_approvalsPending())
        return false;
    return !deletingJobRuns();
}

void AppLifetime::windowClosed()
{
    m_windowClosed = true;
    reconsider();
}

bool AppLifetime::quitWhenFree()
{
    // True leaves the quitting to the caller; quitRequested() is not emitted for it.
    if (shouldTerminateAfterLastWindowClosed())
        return true;
    m_quitAsked = true;
    m_jobs.setQuitsAfterJob(true);
    return false;
}

void AppLifetime::keepRunning()
{
    m_quitAsked = false;
    m_jobs.setQuitsAfterJob(false);
}

void AppLifetime::reconsider()
{
    if ((m_windowClosed || m_quitAsked) && shouldTerminateAfterLastWindowClosed())
        Q_EMIT quitRequested();
}

} // namespace sorvik

#include "moc_AppLifetime.cpp"
