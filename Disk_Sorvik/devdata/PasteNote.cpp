/*
 * Stacks an instruction naming the agent over a box that holds the note and its copy button. The
 * texts are fixed at construction. NoteBox only paints the frame and looks its colours up on each
 * paint, so a repaint is enough to pick up new ones.
 */
#include "Disk_Sorvik/devdata/PasteNote.h"

#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kIndent = 50;

// The note in its box: the canvas fill with 8 px corners and a hairline inside the edge.
class NoteBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so moving the path in by half a pixel keeps the line
        // wholly inside the widget. The radius shrinks by the same half, 8 - 0.5 = 7.5, which
        // leaves the outer corner at 8.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Theme::canvas.resolve(this));
        painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
        painter.drawRoundedRect(box, 7.5, 7.5);
    }
};

} // namespace

PasteNote::PasteNote(const QString &agent, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pasteNote"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kIndent, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        &(new ThemedLabel(agent +
                              QStringLiteral(" keeps its rules in its settings. To add the note, paste this "
                                             "into Settings \u203A Rules \u203A User Rules:"),
                          TextStyle::callout, Theme::inkSecondary))
             ->wrapping());
    auto *box = new NoteBox;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(6);
    // The label shows the note without blank space at its ends, while the copy button is given the
    // text as it came in.
    auto *note = &(new ThemedLabel(text.trimmed(), TextStyle::callout, Theme::ink))->wrapping();
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the note the spare width, and the bottom alignment keeps the button at the
    // foot of a long note.
    line->addWidget(note, 1, Qt::AlignBottom);
    m_copy = new CopyButton(QStringLiteral("Copy Note"), text);
    line->addWidget(m_copy, 0, Qt::AlignBottom);
    column->addWidget(box);
}

} // namespace sorvik

#include "moc_PasteNote.cpp"
