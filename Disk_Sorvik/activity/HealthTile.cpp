/*
 * Shows a short verdict on the drive's health and makes the whole tile clickable once there is a
 * report. The constructor puts the report, the unavailable sentence and the spinner into the tile,
 * and setHealth shows one of them. The button belongs to no layout: resizeEvent stretches it over
 * the tile and setHealth raises it above the content. Colours come from the palette passed to
 * setHealth, so a new palette takes effect with the next call.
 */
#include "Disk_Sorvik/activity/HealthTile.h"

#include "Disk_Sorvik/activity/ActivityInk.h"
#include "Disk_Sorvik/activity/LifeBar.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/CardStyle.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "SorvikWidgetViews/panel/PanelSwatch.h"
#include "shared/text/Format.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
// Makes the whole tile one button: it lies over the tile, draws nothing but its keyboard focus and a
// dimming while pressed, and lets the content show through.
class HealthTile::Button : public QAbstractButton
{
public:
    explicit Button(QWidget *parent)
        : QAbstractButton(parent)
    {
        // StrongFocus lets the button take focus by Tab as well as by click, which the focus ring
        // in paintEvent relies on.
        setFocusPolicy(Qt::StrongFocus);
        PointerCursor::apply(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With neither focus nor a press nothing is painted, and the tile's content stays as it
        // is.
        if (!hasFocus() && !isDown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 px focus pen is centred on the outline, so an inset of 1 px keeps its outer half
        // inside the widget instead of clipped at the edge.
        const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(card, CardStyle::kCornerRadius, CardStyle::kCornerRadius);
        // An alpha of 20 out of 255 darkens the content by about 8% and leaves it readable.
        if (isDown())
            painter.fillPath(shape, QColor(0, 0, 0, 20));
        if (hasFocus())
            painter.strokePath(shape, QPen(Theme::accent.resolve(lookOf(this)), 2));
    }
};

// m_report comes first among the members because the dot, the labels and the bar take it as their
// parent.
HealthTile::HealthTile(std::function<void()> showDrive, QWidget *parent)
    : ActivityTile(tr("Disk Health"), parent)
    , m_report(new QWidget(this))
    , m_dot(new PanelSwatch(QColor(), 9, PanelSwatch::Shape::circle, m_report))
    , m_status(ActivityInk::label(Typography::font(20, QFont::DemiBold), m_report, QStringLiteral("health.status")))
    , m_life(ActivityInk::label(Typography::font(12), m_report, QStringLiteral("health.life")))
    , m_bar(new LifeBar(m_report))
    , m_summary(ActivityInk::label(Typography::font(11), m_report, QStringLiteral("health.summary")))
    , m_unavailable(ActivityInk::label(Typography::font(12), this, QStringLiteral("health.unavailable")))
    , m_spinner(new Spinner(Spinner::kSmall, this))
    , m_button(new Button(this))
{
    auto *stack = new QVBoxLayout(m_report);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *status = new QHBoxLayout;
    status->setSpacing(7);
    status->addWidget(m_dot, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 1, Qt::AlignVCenter);
    stack->addLayout(status);
    stack->addWidget(m_life);
    stack->addWidget(m_bar);
    stack->addWidget(m_summary);
    add(m_report);

    m_unavailable->setText(tr("Health isn’t available for this drive."));
    m_unavailable->setWordWrap(true);
    add(m_unavailable);
    m_spinner->setObjectName(QStringLiteral("health.spinner"));
    add(m_spinner);
    finish();

    m_button->setObjectName(QStringLiteral("health.button"));
    m_button->setAccessibleDescription(tr("Shows the drive's details"));
    // The callback is moved into the connection, which owns it from here on. An empty function is
    // allowed and makes a click do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [showDrive = std::move(showDrive)] {
        if (showDrive)
            showDrive();
    });
    // Leaves just the spinner, the same state that setHealth gives for no report and read false.
    m_report->hide();
    m_unavailable->hide();
    m_button->hide();
}

QAbstractButton *HealthTile::button() const
{
    return m_button;
}

// A report wins over read; without one, read chooses between the sentence and the spinner.
void HealthTile::setHealth(const std::optional<DriveHealth> &health, bool read, const WidgetPalette &palette)
{
    const Look look = palette.look;
    m_report->setVisible(health.has_value());
    m_button->setVisible(health.has_value());
    m_unavailable->setVisible(!health && read);
    m_spinner->setVisible(!health && !read);
    m_spinner->setColor(ActivityInk::muted(look));
    ActivityInk::paint(m_unavailable, ActivityInk::muted(look));
    // Everything below reads the report. The old values stay in the hidden widgets until the next
    // report replaces them.
    if (!health)
        return;

    const auto kind = health->status().kind;
    m_dot->setColor(statusColor(kind, palette));
    m_status->setText(statusText(kind));
    ActivityInk::paint(m_status, ActivityInk::strong(look));
    m_life->setText(QLocale().toString(health->percentUsed) + tr("% of rated life used"));
    ActivityInk::paint(m_life, ActivityInk::muted(look));
    // The bar takes a share from 0 to 1 while the percentage can pass 100: 37 gives 0.37, and 130
    // gives a full bar although the line above still says 130%.
    m_bar->setShare(std::clamp(health->percentUsed, 0, 100) / 100.0);
    m_summary->setText(summary(*health));
    ActivityInk::paint(m_summary, ActivityInk::muted(look));
    // Reads the texts back from the labels, so it has to follow the setText calls above.
    m_button->setAccessibleName(tr("Disk Health") + QStringLiteral(", ") + m_status->text() + QStringLiteral(", ") +
                                m_life->text());
    // The button has to lie above its siblings to receive presses anywhere on the tile.
    m_button->raise();
}

QString HealthTile::summary(const DriveHealth &health)
{
    QString text = QString::fromStdString(Format::bytes(health.bytesWritten)) + tr(" written over its life");
    // A drive without a temperature gets the written part alone, with no trailing separator.
    if (health.temperatureCelsius)
        text += QStringLiteral(" · ") + QString::number(*health.temperatureCelsius) + tr(" °C");
    return text;
}

// needsAttention shares the final return with values outside the enumerators, so an unknown kind
// reads as a problem, not as healthy. statusColor falls back in the same way.
QString HealthTile::statusText(DriveHealth::Status::Kind kind)
{
    switch (kind) {
    case DriveHealth::Status::Kind::healthy:
        return tr("Healthy");
    case DriveHealth::Status::Kind::pastRatedLife:
        return tr("Past rated life");
    case DriveHealth::Status::Kind::needsAttention:
        break;
    }
    return tr("Needs attention");
}

// Borrows the palette's colours for decrease and increase for the two milder states; the alarm
// colour depends on the look alone.
QColor HealthTile::statusColor(DriveHealth::Status::Kind kind, const WidgetPalette &palette)
{
    switch (kind) {
    case DriveHealth::Status::Kind::healthy:
        return palette.decrease;
    case DriveHealth::Status::Kind::pastRatedLife:
        return palette.increase;
    case DriveHealth::Status::Kind::needsAttention:
        break;
    }
    return ActivityInk::alarm(palette.look);
}

void HealthTile::resizeEvent(QResizeEvent *event)
{
    ActivityTile::resizeEvent(event);
    // No layout manages the button, so its geometry has to follow the tile here.
    m_button->setGeometry(rect());
}

} // namespace sorvik

#include "moc_HealthTile.cpp"
