#pragma once
// One slice of the used space in the Used Space card: its colour swatch, name, size and share. Pointing
// at it marks the slice everywhere it is shown; a row whose category has a page of its own opens that
// page when clicked.

#include "SorvikKit/shell/SidebarItem.h"
#include "SorvikUI/theme/ThemeColor.h"
#include "shared/usage/UsageSegment.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace sorvik {

class HoveredSegment;

class CategoryListRow : public QWidget
{
    Q_OBJECT
public:
    // page: where a click leads; none for a row that only shows its slice.
    CategoryListRow(UsageSegment segment, ThemeColor color, HoveredSegment &hovered, std::optional<SidebarItem> page,
                    QWidget *parent = nullptr);

    const UsageSegment &segment() const { return m_segment; }
    // New figures for the same slice: the row is painted again only when what it shows changed.
    void setSegment(UsageSegment segment);
    const ThemeColor &color() const { return m_color; }
    const std::optional<SidebarItem> &page() const { return m_page; }
    bool isClickable() const { return m_page.has_value(); }
    bool isHighlighted() const;
    // The hidden space's help; on a disk with snapshots it says that they hold space too.
    static QString hiddenSpaceHelp(bool snapshots);
    void setSnapshots(bool snapshots);
    // The texts right of the name: the size and the share.
    QString sizeText() const;
    QString shareText() const;

    // The room the highlight reaches beyond the row's content on either side.
    static constexpr int kReach = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Opens the row's page, when it has one (a click, or the assistive technologies' press).
    void press();

Q_SIGNALS:
    void opened(SidebarItem page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void highlightChanged();
    // The name, size and share, as the row shows them.
    QString accessibleText() const;

    UsageSegment m_segment;
    ThemeColor m_color;
    HoveredSegment &m_hovered;
    std::optional<SidebarItem> m_page;
    QVariantAnimation m_highlight;
    bool m_wasHighlighted = false;
};

} // namespace sorvik
