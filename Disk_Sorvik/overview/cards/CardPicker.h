#pragma once
// The segmented picker at the end of a card's title row (the change card's period, the largest card's
// files or folders): drawn in the look in force, hidden while the grid is edited, and reporting the
// position the user picked.

#include "Disk_Sorvik/activity/ActivityPicker.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace sorvik {

class EditingFlag;

class CardPicker : public QWidget
{
    Q_OBJECT
public:
    CardPicker(QStringList titles, const QString &accessibleName, const QString &objectName, const EditingFlag &editing,
               std::function<void(int)> pick, QWidget *parent = nullptr);

    void setSelected(int selected);
    int selected() const { return m_selected; }
    SegmentedControl *control() const { return m_picker.control(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QStringList m_titles;
    std::function<void(int)> m_pick;
    ActivityPicker m_picker;
    int m_selected = 0;
};

} // namespace sorvik
