/*
 * Keeps one segmented control in a card's title row and rebuilds it only when the selection or
 * look has changed.
 */
#include "Disk_Sorvik/activity/ActivityPicker.h"

#include "SorvikUI/controls/SlotContent.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QHBoxLayout>

#include <algorithm>

namespace sorvik {

ActivityPicker::ActivityPicker(QHBoxLayout *row, QString accessibleName, QString objectName)
    : m_row(row)
    , m_accessibleName(std::move(accessibleName))
    , m_objectName(std::move(objectName))
{ }

void ActivityPicker::show(const QStringList &titles, int selected, Look look, std::function<void(int)> pick,
                          QWidget *parent)
{
    // Only the selection and look are compared, so other titles or another pick take effect at the
    // next change of either. A control deleted elsewhere clears m_control and is made anew.
    if (m_control && m_shows == std::pair { selected, look })
        return;
    // Every segment as wide as the widest title needs.
    const QFontMetrics metrics(Typography::font(12, QFont::DemiBold));
    int widest = 0;
    for (const QString &title : titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // A widest title of 60 px gives a segment width of 80.
    const SegmentedControl::Style style { 12, 22, widest + 20 };
    auto *control = new SegmentedControl(titles, selected, WidgetPalette(look).segmentColors(), std::move(pick), style, parent);
    control->setObjectName(m_objectName);
    control->setAccessibleName(m_accessibleName);
    replaceSlotContent(m_row, m_control, control);
    control->show();
    m_shows = std::pair { selected, look };
}

} // namespace sorvik
