/*
 * Keeps one job slot and one quit flag, and signals only when either really changes.
 */
#include "SorvikKit/channel/JobCenter.h"

namespace sorvik {

JobCenter::JobCenter(QObject *parent)
    : QObject(parent)
{ }

bool JobCenter::tryStart(Job job)
{
    if (m_running)
        return false;
    m_running = job;
    emit runningChanged();
    return true;
}

void JobCenter::finish(Job job)
{
    if (m_running != job)
        return;
    // Cleared before the signal, so that a waiting EngineStore already finds the centre idle.
    m_running.reset();
    emit runningChanged();
}

void JobCenter::setQuitsAfterJob(bool quits)
{
    if (quits == m_quitsAfterJob)
        return;
    m_quitsAfterJob = quits;
    emit quitsAfterJobChanged();
}

} // namespace sorvik

#include "moc_JobCenter.cpp"
