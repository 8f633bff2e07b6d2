/*
 * A card with a symbol, a sentence and a button that runs the callback given at construction. The
 * text is fixed, and only the symbol is redrawn when the palette changes.
 */
#include "Disk_Sorvik/activity/MonitorOffNotice.h"

#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {

MonitorOffNotice::MonitorOffNotice(std::function<void()> openSettings, QWidget *parent)
    : CardFrame(parent)
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(tr("History and Today need Run in the Background."), this))
    , m_button(new BorderedButton(tr("Open Settings"), this))
{
    setObjectName(QStringLiteral("monitorNotice"));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_symbol->setFixedSize(16, 16);
    row->addWidget(m_symbol);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    row->addSpacing(12);
    m_button->setObjectName(QStringLiteral("monitorNotice.open"));
    // The connection keeps its own copy of the callback; an empty one makes the click do nothing.
    connect(m_button, &QPushButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    row->addWidget(m_button);
    content()->addLayout(row);
    recolor();
}

void MonitorOffNotice::changeEvent(QEvent *event)
{
    CardFrame::changeEvent(event);
    // The tint is baked into the pixmap, so the symbol would keep its old colour without a redraw.
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void MonitorOffNotice::recolor()
{
    // Passing the device pixel ratio lets the icon be rendered for the screen's density at 16 by
    // 16 logical pixels.
    m_symbol->setPixmap(Icons::tinted("exclamationmark.triangle.fill", QSize(16, 16), Theme::brandOrange.resolve(this),
                                      devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_MonitorOffNotice.cpp"
