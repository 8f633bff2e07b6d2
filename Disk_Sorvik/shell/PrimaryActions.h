#pragma once
// The trailing end of the toolbar: the Scan button, or the edit actions while the overview's cards are
// being edited (on any page).

#include <QWidget>

#include <string>

namespace sorvik {

class EditOverviewActions;
class EngineStore;
class JobCenter;
class OverviewLayoutStore;
class ScanButton;
class ScanStore;

class PrimaryActions : public QWidget
{
    Q_OBJECT
public:
    PrimaryActions(ScanStore &scan, EngineStore &engine, JobCenter &jobs, OverviewLayoutStore &layout,
                   std::string volumeName, QWidget *parent = nullptr);

    ScanButton *scanButton() const { return m_scan; }
    // None while the cards are not being edited; made afresh each time editing begins.
    EditOverviewActions *editActions() const { return m_edit; }

private:
    void refresh();

    OverviewLayoutStore &m_layout;
    ScanButton *m_scan;
    EditOverviewActions *m_edit = nullptr;
};

} // namespace sorvik
