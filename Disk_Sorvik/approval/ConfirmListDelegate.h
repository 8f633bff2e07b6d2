#pragma once
// Draws the lines of the approval panel's list and gives their heights for the list's width: section
// headers with their tick box, title and summary, notes, the rows of items, tasks and what stays.

#include "SorvikUI/controls/ToolIcon.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace sorvik {

class ConfirmListModel;
struct ConfirmItemRow;

class ConfirmListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ConfirmListDelegate(const ConfirmListModel &list, QObject *parent = nullptr);

    // The height of a line drawn width wide.
    int height(int row, int width, const QWidget *widget) const;
    // Where a line's tick box is drawn; empty for lines without one.
    QRect boxRect(int row, const QRect &rect, const QWidget *widget) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ConfirmItemRow item(std::size_t index) const;
    int headerLine(const QWidget *widget) const;
    void paintHeader(QPainter &painter, int row, const QRect &rect, const QWidget *widget) const;

    const ConfirmListModel &m_list;
    // Tool images need the installed apps' desktop entries: looked up once per tool.
    mutable QHash<QString, ToolIcon::Image> m_tools;
};

} // namespace sorvik
