#pragma once
// One card of the Overview's grid as the grid holds it: the card's view, its context menu ("Edit
// Overview", and the chart picker of the Change card), its edit menu and the actions assistive
// technologies offer while the grid is edited (move earlier or later, widen or narrow, hide). Every
// change goes through the layout store, which saves it at once.

#include "SorvikKit/overview/OverviewCard.h"

#include <QWidget>

class QMenu;

namespace sorvik {

class JobCenter;
class OverviewLayoutStore;

class CardChrome : public QWidget
{
    Q_OBJECT
public:
    CardChrome(OverviewCard card, QWidget *view, OverviewLayoutStore &layout, JobCenter &jobs,
               QWidget *parent = nullptr);

    OverviewCard card() const { return m_card; }
    QWidget *view() const { return m_view; }
    QString title() const;

    void hideCard();
    void moveEarlier();
    void moveLater();
    void setWidth(CardWidth width);
    void setChart(ChangeChart chart);

    // Fills the menu afresh: "Width" (and the Change card's "Chart") and "Hide", for the edit button.
    void fillEditMenu(QMenu *menu) const;
    // Fills the menu afresh: the Change card's chart picker, then "Edit Overview" (off while editing or
    // while a job runs).
    void fillContextMenu(QMenu *menu) const;
    void showContextMenu(const QPoint &globalPosition);

    // The actions assistive technologies offer: only while the grid is edited.
    QStringList accessibleActions() const;
    void performAccessibleAction(const QString &name);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void addChartPicker(QMenu *menu) const;
    bool isFullWidth() const;

    OverviewCard m_card;
    QWidget *m_view;
    OverviewLayoutStore &m_layout;
    JobCenter &m_jobs;
};

} // namespace sorvik
