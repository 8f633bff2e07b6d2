#include "Disk_Sorvik/review/TickListModel.h"

#include "Disk_Sorvik/review/CleanReviewCheckbox.h"

namespace sorvik {

QVariant TickListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TickRow shown = line(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case Qt::AccessibleTextRole:
        return shown.accessibleLabel.isEmpty() ? shown.title : shown.accessibleLabel;
    case Qt::ToolTipRole:
        return shown.toolTip.isEmpty() ? QVariant() : shown.toolTip;
    case Qt::CheckStateRole:
        return CleanReviewCheckbox { shown.state, {}, {} }.checkState();
    default:
        return {};
    }
}

bool TickListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    const TickRow shown = line(index.row());
    const bool wanted = value.toInt() != Qt::Unchecked;
    if (!shown.tickable || (shown.state == CleanReview::State::on) == wanted)
        return false;
    press(index.row(), TickRow::Part::box);
    return true;
}

Qt::ItemFlags TickListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (line(index.row()).tickable)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void TickListModel::linesChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace sorvik

#include "moc_TickListModel.cpp"
