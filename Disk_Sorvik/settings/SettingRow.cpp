/*
 * Lays out a title and a wrapping explanation on the left and a replaceable control on the right.
 * The control sits in a holder widget of its own, so it can be exchanged later without touching
 * the rest of the layout. The setters keep the visible texts and the accessible name and
 * description in step, so changes should go through them.
 */
#include "Disk_Sorvik/settings/SettingRow.h"

#include "SorvikUI/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kSettingSpacing = 16;
constexpr int kTextSpacing = 3;
constexpr int kSettingPadding = 2;

} // namespace

SettingRow::SettingRow(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(new TextLabel(title, TextStyle::body))
    , m_subtitle((new TextLabel(subtitle, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping())
    , m_holder(new QWidget)
{
    setObjectName(QStringLiteral("settingRow"));
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kSettingPadding, 0, kSettingPadding);
    layout->setSpacing(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    // A row taller than its texts (a tall control) keeps them together, in its middle.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    // The texts take the room there is; the control keeps its own size, never closer than this.
    layout->addSpacing(kSettingSpacing);
    auto *holder = new QHBoxLayout(m_holder);
    holder->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_holder, 0, Qt::AlignVCenter);
    setAccessibleName(title);
    // Called only once the labels are in the layout and have a parent; showing the explanation
    // earlier would open it as a separate window.
    setSubtitle(subtitle);
    setTrailing(trailing);
}

QString SettingRow::title() const
{
    return m_title->text();
}

void SettingRow::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString SettingRow::subtitle() const
{
    return m_subtitle->text();
}

void SettingRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

void SettingRow::setTrailing(QWidget *trailing)
{
    // Without this check, passing the present control again would delete it and then add the dead
    // pointer to the layout.
    if (m_trailing == trailing)
        return;
    // The row owns its control, so a caller must not keep using the old pointer after a
    // replacement. Deleting it also takes it out of the holder's layout.
    delete m_trailing;
    m_trailing = trailing;
    m_holder->setVisible(trailing != nullptr);
    if (trailing)
        m_holder->layout()->addWidget(trailing);
}

} // namespace sorvik

#include "moc_SettingRow.cpp"
