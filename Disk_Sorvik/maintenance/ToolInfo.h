#pragma once
// What a tool does, shown above its tile while the pointer rests on it: the task's title, what it
// fixes, what it interrupts, whether it finishes at a restart, whether it asks for a password (or how
// to run it in a terminal), and when it last ran. Clicks go through it to what lies below.

#include "SorvikKit/records/MaintenanceList.h"
#include "shared/text/FormatContext.h"

#include <QWidget>

namespace sorvik {

class ToolInfo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    // helperUsable: false when the helper cannot run administrator tasks here.
    ToolInfo(const MaintenanceTask &task, bool helperUsable, const FormatContext &format = {},
             QWidget *parent = nullptr);

    // The lines below the title, in order.
    static QStringList lines(const MaintenanceTask &task, bool helperUsable, const FormatContext &format = {});

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
