#pragma once
// The toolbar's Scan button: scans the current scope, and while a scan runs turns into Stop. Scanning
// needs a ready engine and no other long job; stopping is always possible.

#include "SorvikUI/controls/ProminentButton.h"

#include <string>

namespace sorvik {

class EngineStore;
class JobCenter;
class ScanStore;

class ScanButton : public ProminentButton
{
    Q_OBJECT
public:
    // volumeName: the startup disk's name, for the help text of a drive scan.
    ScanButton(ScanStore &scan, EngineStore &engine, JobCenter &jobs, std::string volumeName,
               QWidget *parent = nullptr);

private:
    void refresh();
    void act();
    bool scanning() const;

    ScanStore &m_scan;
    EngineStore &m_engine;
    JobCenter &m_jobs;
    const std::string m_volumeName;
    const std::string m_homeFolder;
};

} // namespace sorvik
