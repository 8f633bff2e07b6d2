#pragma once
// The latest progress event of one long engine job, held so views can draw a live progress line. Each
// long-job store owns one; the scan store's is the one every page shares. Main thread only.

#include "SorvikKit/channel/ProgressEvent.h"

#include <QObject>

#include <optional>

namespace sorvik {

class ScanProgress : public QObject
{
    Q_OBJECT
public:
    explicit ScanProgress(QObject *parent = nullptr)
        : QObject(parent)
    { }

    const std::optional<ProgressEvent> &latest() const { return m_latest; }
    void setLatest(std::optional<ProgressEvent> event)
    {
        m_latest = std::move(event);
        emit latestChanged();
    }

signals:
    void latestChanged();

private:
    std::optional<ProgressEvent> m_latest;
};

} // namespace sorvik
