/*
 * Swaps the toolbar's trailing end as the layout store's editing state changes. The scan button
 * lives as long as this widget and is merely hidden, while the edit actions are made when editing
 * begins and deleted when it ends.
 */
#include "Disk_Sorvik/shell/PrimaryActions.h"

#include "Disk_Sorvik/shell/EditOverviewActions.h"
#include "Disk_Sorvik/shell/ScanButton.h"
#include "SorvikKit/overview/OverviewLayoutStore.h"

#include <QHBoxLayout>

namespace sorvik {

PrimaryActions::PrimaryActions(ScanStore &scan, EngineStore &engine, JobCenter &jobs, OverviewLayoutStore &layout,
                               std::string volumeName, QWidget *parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_scan(new ScanButton(scan, engine, jobs, std::move(volumeName), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_scan);
    connect(&m_layout, &OverviewLayoutStore::editingChanged, this, &PrimaryActions::refresh);
    refresh();
}

void PrimaryActions::refresh()
{
    const bool editing = m_layout.isEditing();
    m_scan->setVisible(!editing);
    // Testing m_edit as well makes a repeated call harmless: it neither adds a second set of
    // actions nor deletes one twice.
    if (editing && !m_edit) {
        m_edit = new EditOverviewActions(m_layout, this);
        layout()->addWidget(m_edit);
        // At once, not on the next pass of the event loop, so Return already ends editing.
        m_edit->show();
    } else if (!editing && m_edit) {
        // Deferred, so that a control on m_edit which ended the editing is not destroyed during
        // its own signal. Clearing the pointer at once lets editing begin again with a new set.
        m_edit->deleteLater();
        m_edit = nullptr;
    }
}

} // namespace sorvik

#include "moc_PrimaryActions.cpp"
