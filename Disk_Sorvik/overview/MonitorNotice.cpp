/*
 * Builds a single row of symbol, wrapping text and two buttons, and passes clicks on to the
 * monitor store and the navigation model. Both buttons dismiss the notice through the store;
 * nothing here hides the widget itself. The click handlers hold references to both objects, so
 * these must outlive the widget. The symbol is a coloured picture and is drawn again when the
 * palette changes.
 */
#include "Disk_Sorvik/overview/MonitorNotice.h"

#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include <QLabel>

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace sorvik {

MonitorNotice::MonitorNotice(MonitorStore &monitor, NavigationModel &navigation, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_settings(new QPushButton(tr("Settings…"), this))
    , m_ok(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("overview.monitorNotice"));
    auto *text = OverviewText::make(tr("Disk Sorvik runs a small monitor in the background for the tray icon, the "
                                       "widget's disk activity, and low-space alerts."),
                                    TextStyle::body, OverviewText::Tone::primary, this);
    text->setWordWrap(true);
    m_symbol->setFixedSize(14, 14);
    for (QPushButton *button : { m_settings, m_ok })
        PointerCursor::apply(button);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    row->addSpacing(12);
    row->addWidget(m_settings, 0, Qt::AlignTop);
    row->addWidget(m_ok, 0, Qt::AlignTop);
    // Drawn once here, since later drawing waits for a palette change.
    paintSymbol();

    connect(m_settings, &QPushButton::clicked, this, [&monitor, &navigation] {
        monitor.dismissNotice();
        navigation.setSelection(SidebarItem::settings);
    });
    connect(m_ok, &QPushButton::clicked, this, [&monitor] { monitor.dismissNotice(); });
}

void MonitorNotice::changeEvent(QEvent *event)
{
    // A finished pixmap keeps its old colour, so a switch of palette needs a new one.
    if (event->type() == QEvent::PaletteChange && m_symbol)
        paintSymbol();
    QWidget::changeEvent(event);
}

void MonitorNotice::paintSymbol()
{
    // The size matches the label's fixed 14 by 14, and the pixel ratio is read at each call.
    m_symbol->setPixmap(
        Icons::tinted("waveform.path.ecg", QSize(14, 14), Theme::inkSecondary.resolve(this), devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_MonitorNotice.cpp"
