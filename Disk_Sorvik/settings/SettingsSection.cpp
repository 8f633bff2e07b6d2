/*
 * Builds a titled card around the given content, all in the constructor; nothing is kept for later
 * changes. The parts are added from top to bottom, and an empty title or footer creates no label
 * at all, so it leaves no gap in the column.
 */
#include "Disk_Sorvik/settings/SettingsSection.h"

#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/CardFrame.h"

#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kSpacing = 6;
constexpr int kTextInset = 4;

} // namespace

SettingsSection::SettingsSection(const QString &title, QWidget *content, const QString &footer, QWidget *parent)
    : QWidget(parent)
{
    // Names the section as a whole for assistive technologies, besides the label that shows the
    // title.
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    if (!title.isEmpty()) {
        auto *header = (new TextLabel(title, TextStyle::headline))->semibold();
        header->setObjectName(QStringLiteral("sectionTitle"));
        header->setAccessibleName(title);
        header->setContentsMargins(kTextInset, 0, kTextInset, 0);
        column->addWidget(header);
    }
    auto *card = new CardFrame;
    // The layout makes the content a child of the card, so it is destroyed together with the
    // section.
    card->content()->addWidget(content);
    column->addWidget(card);
    if (!footer.isEmpty()) {
        auto *note = (new TextLabel(footer, TextStyle::subheadline, TextLabel::Tone::secondary))->wrapping();
        note->setObjectName(QStringLiteral("sectionFooter"));
        note->setContentsMargins(kTextInset, 0, kTextInset, 0);
        column->addWidget(note);
    }
}

} // namespace sorvik

#include "moc_SettingsSection.cpp"
