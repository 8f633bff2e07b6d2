#pragma once
// One maintenance task on the tools card: its icon, its control (a tick for the next fix run; "Run…"
// or the terminal command for an administrator task), its short name, its status chip and a note when
// it did not run. Hovering it asks the card to show what the task does.

#include "SorvikKit/records/MaintenanceList.h"
#include "shared/core/Clock.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QPushButton;

namespace sorvik {

class CopyButton;
class MaintenanceStore;
class ThemedLabel;
class ToolChip;

class ToolTile : public QWidget
{
    Q_OBJECT
public:
    ToolTile(const MaintenanceTask &task, MaintenanceStore &store, QWidget *parent = nullptr);

    const MaintenanceTask &task() const { return m_task; }
    QString name() const;
    // The note under the chip: why an administrator task did not or cannot run (its tools are not
    // installed), or the detail of an outcome that failed or changed nothing.
    static std::optional<QString> noteOf(const MaintenanceTask &task, const MaintenanceStore &store);
    // The task's icon (30 pixels): the desktop's icon for what it works on, else the wrench.
    static QIcon art(const std::string &taskId);

    void refresh(const MaintenanceTask &task, SystemTime now, std::optional<SystemTime> bootedAt);

    ToolChip *chip() const { return m_chip; }
    QCheckBox *tick() const { return m_tick; }
    QPushButton *runButton() const { return m_run; }
    CopyButton *copyButton() const { return m_copy; }

signals:
    void hovered(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildControl(QWidget *row);

    MaintenanceTask m_task;
    MaintenanceStore &m_store;
    ThemedLabel *m_name;
    ToolChip *m_chip;
    ThemedLabel *m_note;
    QCheckBox *m_tick = nullptr;
    QPushButton *m_run = nullptr;
    CopyButton *m_copy = nullptr;
};

} // namespace sorvik
