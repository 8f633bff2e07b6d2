#pragma once
// The apps table: one row per app with its tick, icon and name, version and size; single selection
// written into the apps store; a click on a column header sorts by it (the size, largest first, to
// begin with). Space ticks the current row.

#include <QTreeView>

namespace sorvik {

class AppsStore;
class AppsTableModel;

class AppsTable : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kTickWidth = 28;
    static constexpr int kMinimumWidth = 300;

    AppsTable(AppsStore &apps, AppsTableModel &model, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The store's selection shown as the current row (also after the rows were rebuilt).
    void showSelection();
    void selectionMoved();

    AppsStore &m_apps;
    AppsTableModel &m_model;
    bool m_showing = false;
};

} // namespace sorvik
