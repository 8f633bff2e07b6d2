#pragma once
// One maintenance task the engine asks to run, as a row of the approval panel's list: its tick box,
// the title, what it fixes, and what running it interrupts or needs.

#include "shared/approvals/ApprovalRequest.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace sorvik {

struct ConfirmTaskRow
{
    const ApprovalRequest::Task &task;
    bool isOn = false;

    // "Interrupts: …" and "A restart finishes it", joined; empty when neither applies.
    QString detail() const;

    int height(int width, const QWidget *widget) const;
    QRect boxRect(const QRect &rect, const QWidget *widget) const;
    void paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const;
    QString accessibleLabel() const;
};

} // namespace sorvik
