#pragma once
// Draws the Large Files table's cells: the name with the item's icon, the icon of the tool a cleaning
// rule belongs to and the rule's safety badge (its title as the badge's tooltip); dates in the muted
// ink; the location cut in the middle.

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

namespace sorvik {

class LargeFilesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 18;
    static constexpr int kSpacing = 7;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Where the badge of a name cell stands; empty without one.
    QRect badgeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QIcon toolIcon(const QString &tool) const;

    mutable QHash<QString, QIcon> m_toolIcons;
};

} // namespace sorvik
