#pragma once
// Draws one group of the leftovers list: its tick box (kept in place but invisible when nothing in the
// group can be deleted), bundle id and size, a status line (why the engine holds it back, or when it
// last changed), and one line per item with "Stays" beside an item the deletion leaves. A click anywhere
// on a row that can be ticked toggles it; an item line's help is its whole path.

#include "SorvikKit/records/DeletedAppLeftovers.h"

#include <QStyledItemDelegate>

#include <string>

namespace sorvik {

class LeftoverGroupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LeftoverGroupDelegate(std::string home, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The status line under the bundle id.
    static QString status(const DeletedAppLeftovers::Group &group);

private:
    std::string m_home;
};

} // namespace sorvik
