/*
 * Shows each offered widget under its name and description, with a row of live previews, one for
 * each family, and a button to add it at that size. rebuild() makes the whole content anew, at the
 * start and at each change of look, and sizeColumn() makes one preview with its title and button.
 * The gallery places nothing itself: it signals the chosen size, and signals again when it is
 * closed.
 */
#include "Disk_Sorvik_Widgets/host/WidgetGallery.h"

#include "Disk_Sorvik_Widgets/bundle/DiskSorvikWidgets.h"
#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QLabel *text(const QString &words, TextStyle style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(words, parent);
    // Keeps the label from guessing at rich text, so words that look like markup are shown as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::font(style));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

WidgetGallery::WidgetGallery(const ConfigurableProvider &provider, Look look, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_look(look)
{
    setObjectName(QStringLiteral("widget.gallery"));
    setWindowTitle(tr("Disk Sorvik — Desktop Widget"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void WidgetGallery::setLook(Look look)
{
    m_look = look;
    rebuild();
}

void WidgetGallery::rebuild()
{
    // The labels and previews get their colours when they are made, so a new look needs new ones.
    // Deleting the body takes all its child widgets along and frees its place in the outer layout.
    delete m_body;
    setPalette(Theme::palette(m_look));
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(20);
    for (const WidgetConfiguration &widget : DiskSorvikWidgets::offered()) {
        auto *heading = new QVBoxLayout;
        heading->setSpacing(4);
        heading->addWidget(
            text(QString::fromStdString(widget.displayName), TextStyle::title2, Theme::ink.resolve(m_look), m_body));
        heading->addWidget(text(QString::fromStdString(widget.description), TextStyle::body,
                                Theme::inkSecondary.resolve(m_look), m_body));
        column->addLayout(heading);
        auto *row = new QHBoxLayout;
        row->setSpacing(28);
        for (const WidgetFamily family : widget.families)
            row->addWidget(sizeColumn(widget, family), 0, Qt::AlignTop);
        // Takes up the spare width, so the columns stay together at the left when the window is
        // wider than the row.
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    layout()->addWidget(m_body);
}

// The column's widgets hang from box, and box from m_body, so the next rebuild() deletes them
// together. The family is turned into a size first, because the title and the add signal work with
// sizes.
QWidget *WidgetGallery::sizeColumn(const WidgetConfiguration &widget, WidgetFamily family)
{
    const WidgetSize size = widgetfamily::size(family);
    auto *box = new QWidget(m_body);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // A default ChangeIntent carries the one-week option, so the previews show the change line a
    // widget starts with.
    const DiskWidgetEntry sample = m_provider.snapshot(ChangeIntent {}, TimelineContext { true });
    auto *preview = new DiskWidgetEntryView(sample, family, m_look, box);
    preview->setObjectName(QStringLiteral("gallery.preview"));
    // The preview is a real widget view with links; without this, a click on the sample would
    // reach them.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card is the window's own paper colour: a shadow lifts it off the window.
    auto *shadow = new QGraphicsDropShadowEffect(preview);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 2);
    // A shadow shows less on a dark window, so it is made more opaque there: 160 of 255 against
    // 60.
    shadow->setColor(QColor(0, 0, 0, m_look == Look::dark ? 160 : 60));
    preview->setGraphicsEffect(shadow);
    column->addWidget(preview);
    column->addWidget(text(DiskWidgetEntryView::sizeTitle(size), TextStyle::headline, Theme::ink.resolve(m_look), box),
                      0, Qt::AlignHCenter);
    auto *add = new QPushButton(tr("Add Widget"), box);
    add->setObjectName(QStringLiteral("gallery.add"));
    // The buttons all read "Add Widget", so screen readers get a name that tells them apart, such
    // as "Add Small Disk Widget".
    add->setAccessibleName(
        tr("Add %1 %2 Widget").arg(DiskWidgetEntryView::sizeTitle(size), QString::fromStdString(widget.displayName)));
    connect(add, &QPushButton::clicked, this, [this, size] { emit addRequested(size); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The signal goes out while the close event is still being handled, so a receiver that wants to
// dispose of the gallery should use deleteLater() and not delete it on the spot.
void WidgetGallery::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace sorvik

#include "moc_WidgetGallery.cpp"
