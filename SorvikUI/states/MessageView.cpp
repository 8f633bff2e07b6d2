#include "SorvikUI/states/MessageView.h"

#include "SorvikUI/controls/OverviewText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kIconSide = 64;
constexpr int kMessageWidth = 460;

// The app's own icon, as the desktop shows it.
QIcon appIcon()
{
    return QIcon(QStringLiteral(":/sorvik/app/com.qetra.DiskSorvik.svg"));
}

QLabel *iconLabel(QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(appIcon().pixmap(QSize(kIconSide, kIconSide), parent->devicePixelRatioF()));
    icon->setFixedSize(kIconSide, kIconSide);
    icon->setScaledContents(true);
    // Decorative: assistive technologies skip it.
    icon->setAccessibleName(QString());
    return icon;
}

} // namespace

MessageView::MessageView(const QString &title, const QString &message, bool showsIcon, const QList<QWidget *> &actions,
                         QWidget *parent)
    : QWidget(parent)
    , m_title(OverviewText::make(title, TextStyle::title2, OverviewText::Tone::primary, this))
    , m_message(OverviewText::make(message, TextStyle::body, OverviewText::Tone::secondary, this))
{
    m_title->setFont(OverviewText::semibold(TextStyle::title2));
    m_title->setObjectName(QStringLiteral("message.title"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_message->setObjectName(QStringLiteral("message.text"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    m_message->setVisible(!message.isEmpty());
    m_title->setMaximumWidth(kMessageWidth);
    m_message->setMaximumWidth(kMessageWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    if (showsIcon)
        column->addWidget(iconLabel(this), 0, Qt::AlignHCenter);
    for (QLabel *label : { m_title, m_message }) {
        // The text takes the room it may and wraps inside it, centred on the page. A wrapping text keeps
        // its height for its width, else the column would give it the lines of its size hint's width.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(label->wordWrap());
        label->setSizePolicy(policy);
        auto *line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(label, 100);
        line->addStretch(1);
        column->addLayout(line);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (QWidget *action : actions)
        row->addWidget(action);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void MessageView::setTitle(const QString &title)
{
    m_title->setText(title);
}

void MessageView::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace sorvik

#include "moc_MessageView.cpp"
