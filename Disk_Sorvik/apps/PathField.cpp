/*
 * Makes a read-only text edit behave like a label that wraps: its height is fixed to that of the
 * laid-out text and set again whenever the path or the width changes. Its colours are taken from
 * the palette and renewed on each palette change. Both updates can trigger the very event that
 * calls them, so each stops once nothing differs.
 */
#include "Disk_Sorvik/apps/PathField.h"

#include "SorvikUI/theme/Typography.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextDocument>

namespace sorvik {

PathField::PathField(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("detail.path"));
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // The field is always made as tall as its text, so there is nothing to scroll, and a bar would
    // take width from the wrapping.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(Typography::font(TextStyle::body));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    followLook();
}

void PathField::setPath(const QString &path)
{
    setPlainText(path);
    setAccessibleName(path);
    // The hint's width follows the text, so the layout has to be told to ask for it again.
    updateGeometry();
    fitHeight();
}

QSize PathField::sizeHint() const
{
    // As wide as the path on one line; narrower when the pane is, wrapping then.
    return { fontMetrics().horizontalAdvance(toPlainText()) + 6, int(document()->size().height()) + 2 };
}

void PathField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void PathField::fitHeight()
{
    // The width must be set before the height is read, since it decides the line breaks. Setting
    // the height resizes the field and leads back here: a text 40 high gives 42, the second pass
    // finds 42 already set and stops.
    document()->setTextWidth(viewport()->width());
    const int height = int(document()->size().height()) + 2;
    if (height != this->height())
        setFixedHeight(height);
}

void PathField::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followLook();
}

void PathField::followLook()
{
    // The text takes the secondary ink of whatever look the window has now.
    QPalette palette = this->palette();
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    // setPalette() raises another PaletteChange, which calls this again; this return ends the
    // round.
    if (palette.color(QPalette::Text) == secondary && palette.color(QPalette::Base) == Qt::transparent)
        return;
    palette.setColor(QPalette::Text, secondary);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void PathField::contextMenuEvent(QContextMenuEvent *event)
{
    // This replaces the text edit's standard menu. The menu lives only for this call, and adding
    // the actions doesn't make it their owner.
    QMenu menu(this);
    menu.addActions(m_actions);
    menu.exec(event->globalPos());
}

} // namespace sorvik

#include "moc_PathField.cpp"
