/*
 * Lays out a deletion's result as a row, text column on the left and Done on the right, which the
 * page fills in through its setters. The text column is kept as a member so that lines added later
 * land beneath the note. Done just runs the callback from construction; the widget does not hide
 * or reset itself.
 */
#include "SorvikUI/states/DeleteOutcome.h"

#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {

DeleteOutcome::DeleteOutcome(std::function<void()> done, QWidget *parent, Shape shape)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_note(new QLabel(this))
    , m_lines(new QVBoxLayout)
    , m_done(shape == Shape::card ? new BorderedButton(tr("Done"), this) : new QPushButton(tr("Done"), this))
{
    m_title->setObjectName(QStringLiteral("outcome.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Typography::font(TextStyle::headline));
    m_note->setObjectName(QStringLiteral("outcome.note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    // A palette role rather than a fixed colour, so the note follows palette changes.
    m_note->setForegroundRole(QPalette::PlaceholderText);
    if (shape == Shape::card)
        m_note->setFont(Typography::font(TextStyle::body));
    m_done->setObjectName(QStringLiteral("outcome.done"));
    PointerCursor::apply(m_done);
    // An empty std::function throws when called, hence the check.
    connect(m_done, &QPushButton::clicked, this, [done = std::move(done)] {
        if (done)
            done();
    });

    m_lines->setSpacing(2);
    m_lines->addWidget(m_title);
    m_lines->addWidget(m_note);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(shape == Shape::card ? 16 : 12);
    row->addLayout(m_lines, 1);
    if (shape == Shape::card)
        row->addSpacing(12);
    row->addWidget(m_done);
}

// Lines from addLine are left in place when the texts change.
void DeleteOutcome::setOutcome(const QString &title, const QString &note)
{
    m_title->setText(title);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// Lines stack in call order; the layout makes this widget their parent, and so their owner.
void DeleteOutcome::addLine(QWidget *line)
{
    m_lines->addWidget(line);
}

} // namespace sorvik

#include "moc_DeleteOutcome.cpp"
