#pragma once
// Draws one row of the folder browser: the entry's icon, its name (cut in the middle) with the read
// state under it, a share bar in the entry's colour, its size and its share of the folder.

#include <QStyledItemDelegate>

namespace sorvik {

class FolderRowModel;

class FolderRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 18;
    static constexpr int kShareWidth = 120;
    static constexpr int kSizeWidth = 80;
    static constexpr int kPercentWidth = 44;
    static constexpr int kSpacing = 10;

    explicit FolderRowDelegate(const FolderRowModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const FolderRowModel &m_model;
};

} // namespace sorvik
