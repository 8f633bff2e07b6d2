#pragma once
// One file or folder the engine asks to delete, as a row of the approval panel's list: its tick box,
// its icon, the title, the path with the home folder as "~", the explanation and what happens after
// deleting (in the sections that explain), the engine's note, and the size.

#include "shared/approvals/ApprovalRequest.h"

#include <QIcon>
#include <QRect>
#include <QStringList>

class QPainter;
class QWidget;

namespace sorvik {

struct ConfirmItemRow
{
    // The icon box: a tool's image fills it, a file's icon sits in its middle.
    static constexpr QSize kIconBox { 40, 18 };
    static constexpr int kFileIconSide = 18;

    const ApprovalRequest::Row &row;
    bool isOn = false;
    bool detailed = false;
    QIcon icon;
    QSize iconSize { kFileIconSide, kFileIconSide };
    QString home;

    QString path() const;
    QString size() const;
    // The lines under the path, in the order shown.
    QStringList details() const;

    int height(int width, const QWidget *widget) const;
    QRect boxRect(const QRect &rect, const QWidget *widget) const;
    void paint(QPainter &painter, const QRect &rect, const QWidget *widget, bool enabled) const;
    QString accessibleLabel() const;
};

} // namespace sorvik
