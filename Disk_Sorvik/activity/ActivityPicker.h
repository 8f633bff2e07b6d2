#pragma once
// A card's segmented picker at its ideal size, at the end of the card's title row. The segmented control
// shows the selection it was made with, so the picker makes a new one whenever the selection or the look
// changes; the old one leaves the row at once and is deleted later, as its own click may have led here.

#include "SorvikUI/controls/SegmentedControl.h"
#include "SorvikUI/theme/Look.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;

namespace sorvik {

class ActivityPicker
{
public:
    ActivityPicker(QHBoxLayout *row, QString accessibleName, QString objectName);

    // pick is called with the position of any segment clicked, the selected one too.
    void show(const QStringList &titles, int selected, Look look, std::function<void(int)> pick, QWidget *parent);
    SegmentedControl *control() const { return m_control; }

private:
    QHBoxLayout *m_row;
    QString m_accessibleName;
    QString m_objectName;
    QPointer<SegmentedControl> m_control;
    std::optional<std::pair<int, Look>> m_shows;
};

} // namespace sorvik
