#pragma once
// The model behind a list of TickRows: subclasses say what each line shows and what a click on one of
// its parts does. Tick states also reach assistive technologies as check states, and a check state
// set from there ticks the line like a click on its box.

#include "Disk_Sorvik/review/TickRow.h"

#include <QAbstractListModel>

namespace sorvik {

class TickListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    virtual TickRow line(int row) const = 0;
    virtual void press(int row, TickRow::Part part) = 0;

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    // After the lines changed in place (ticks); a changed number of lines resets the model instead.
    void linesChanged();
};

} // namespace sorvik
