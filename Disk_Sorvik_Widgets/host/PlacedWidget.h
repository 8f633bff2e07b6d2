#pragma once
// A widget placed on the desktop: a frameless window of the widget's size that stays below other
// windows, moved by dragging it anywhere, with a context menu for its change line, its size and its
// removal. It shows its timeline's entry and is rebuilt whenever the entry or the look changes.

#include "Disk_Sorvik_Widgets/host/WidgetPlacement.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikWidgetViews/widget/DiskWidgetEntry.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <optional>

class QMenu;

namespace sorvik {

class DiskWidgetEntryView;

class PlacedWidget : public QWidget
{
    Q_OBJECT
public:
    PlacedWidget(WidgetPlacement placement, Look look, QWidget *parent = nullptr);

    const WidgetPlacement &placement() const { return m_placement; }
    DiskWidgetEntryView *entryView() const { return m_view; }

    void show(const DiskWidgetEntry &entry);
    void setLook(Look look);
    void setPlacement(const WidgetPlacement &placement);

    // The context menu as it would open now; the caller owns it.
    QMenu *contextMenu();

Q_SIGNALS:
    void changeChosen(ChangeOption change);
    void sizeChosen(WidgetSize size);
    void removeRequested();
    // Reported once a move has come to rest.
    void moved(QPoint topLeft);
    void linkActivated(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void rebuild();
    void dragTo(QPoint globalPosition);

    WidgetPlacement m_placement;
    Look m_look;
    DiskWidgetEntry m_entry;
    DiskWidgetEntryView *m_view = nullptr;
    std::optional<QPoint> m_grab; // the pointer's offset from the top-left while dragging
    std::optional<QPoint> m_pressedAt;
    QTimer m_rest;
};

} // namespace sorvik
