#pragma once
// What the desktop widget shows for one entry at one size: the small glance (volume, ring, free
// space), the medium widget that adds the change line, the activity graphs and a footer of two links,
// and the large widget that adds what uses the space. The figures it derives from the entry are
// public so they can be checked without drawing. Every link it holds is reported by linkActivated.

#include "SorvikUI/theme/TextStyle.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"
#include "SorvikWidgetViews/widget/WidgetSize.h"

#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace sorvik {

class WidgetLink;

class WidgetContent : public QWidget
{
    Q_OBJECT
public:
    // Categories listed by name on the large widget; the rest are summed as "Everything else".
    static constexpr std::size_t kListedCategories = 4;

    WidgetContent(DiskWidgetEntry entry, WidgetSize size, const WidgetPalette &palette, QWidget *parent = nullptr);

    const DiskWidgetEntry &entry() const { return m_entry; }
    WidgetSize widgetSize() const { return m_size; }

    // The live capacity, else the scan summary's figures, else none.
    std::optional<VolumeCapacity> shownCapacity() const;
    QString volumeName() const;
    QString freeText() const;
    QString totalText() const;
    QString usedShareText() const;
    bool isLow() const;
    // "<volume>, <used share> used, <free> free": what the ring says to assistive technologies.
    QString ringLabel() const;
    std::optional<QString> changeLine(bool includeGrower) const;

Q_SIGNALS:
    void linkActivated(const QString &url);

private:
    void buildSmall(QBoxLayout *column);
    void buildMedium(QBoxLayout *column);
    void buildLarge(QBoxLayout *column);
    // The ring beside the volume, free space and change line; the column is handed back for more.
    QWidget *topRow(QBoxLayout **details);

    QWidget *ring(double diameter, double lineWidth, TextStyle centre);
    QWidget *heading();
    QWidget *freeLine(bool withTotal);
    QWidget *changeLineView(bool offerLong);
    QWidget *activityColumn(const DiskActivity &activity, bool read, int graphHeight);
    QWidget *activityPair(const DiskActivity &activity, int graphHeight);
    QWidget *unavailableNotice();
    QWidget *footer();
    QWidget *usedSection();
    QWidget *categoryRow(const QColor &dot, const QString &label, std::uint64_t bytes);
    QWidget *activitySection();
    WidgetLink *link(WidgetLink *control);

    DiskWidgetEntry m_entry;
    WidgetSize m_size;
    WidgetPalette m_palette;
    std::optional<VolumeCapacity> m_shown;
};

} // namespace sorvik
