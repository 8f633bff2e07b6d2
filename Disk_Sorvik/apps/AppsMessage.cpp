/*
 * Lays out one centred column that serves two looks: a message with title, text and button, or a
 * busy indicator with an optional line. show() and showBusy() each set the visibility of all four
 * parts, so either may follow the other in any order and nothing of the former look stays behind.
 */
#include "Disk_Sorvik/apps/AppsMessage.h"

#include "Disk_Sorvik/apps/AppsLabels.h"
#include "SorvikUI/controls/BusyIndicator.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kTextWidth = 460;
constexpr int kIndicatorSide = 20;

} // namespace

AppsMessage::AppsMessage(QWidget *parent)
    : QWidget(parent)
    , m_title(AppsLabels::make({}, TextStyle::title2, AppsLabels::Tone::primary, this, QStringLiteral("message.title")))
    , m_message(
          AppsLabels::make({}, TextStyle::body, AppsLabels::Tone::secondary, this, QStringLiteral("message.text")))
    , m_action(new ProminentButton({}, this))
    , m_busy(new BusyIndicator(kIndicatorSide, Theme::inkSecondary.resolve(Look::light), this))
{
    // Replaces the font that make() set, since make() takes a style but no weight.
    m_title->setFont(AppsLabels::font(TextStyle::title2, QFont::DemiBold));
    m_action->setObjectName(QStringLiteral("message.action"));
    for (QLabel *label : { m_title, m_message }) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setMaximumWidth(kTextWidth);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    for (QLabel *label : { m_title, m_message }) {
        // A wrapping text takes the width it may have and its height follows; an alignment in the column
        // would keep it to one line.
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *line = new QHBoxLayout;
        line->addStretch(1);
        // The factor of 100 against 1 on either side gives the text nearly the whole line until it
        // reaches kTextWidth; beyond that the two stretches share the rest and keep it centred.
        line->addWidget(label, 100);
        line->addStretch(1);
        column->addLayout(line);
    }
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Starts in the busy look, so no blank title or button shows before the first message.
    showBusy();
}

void AppsMessage::show(const QString &title, const QString &message, const QString &action)
{
    m_busy->hide();
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
}

void AppsMessage::showBusy(const QString &line)
{
    // The constructor could only pass a fixed light colour; here the widget's actual look decides.
    m_busy->setColor(Theme::inkSecondary.resolve(this));
    m_busy->show();
    m_title->hide();
    m_message->setText(line);
    m_message->setVisible(!line.isEmpty());
    m_action->hide();
}

} // namespace sorvik
