#pragma once
// An item the engine leaves in place, with the reason, as a row of the approval panel's list: indented,
// in the secondary colour, without a tick box.

#include "shared/approvals/ApprovalRequest.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace sorvik {

struct ConfirmStaysRow
{
    static constexpr int kIndent = 26;

    const ApprovalRequest::Stays &stays;
    QString home;

    QString firstLine() const;
    QString path() const;
    QString size() const;

    int height() const;
    void paint(QPainter &painter, const QRect &rect, const QWidget *widget) const;
    QString accessibleLabel() const;
};

} // namespace sorvik
