/*
 * Lays out one card row: the title and the check's evidence lead, and at the end stand either the
 * safe-to-clean figures with a review button or a single sentence. sentenceOf decides between the
 * two, and an empty result means there is a total to show; refresh switches the widgets on that
 * answer. The evidence comes by its own path through setItem, so the owner calls both. The button
 * selects the Overview and marks a clean as pending in the navigation model.
 */
#include "Disk_Sorvik/maintenance/FreeSpaceCard.h"

#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {

FreeSpaceCard::FreeSpaceCard(MaintenanceStore &store, NavigationModel &navigation, ScanStore &scan, QWidget *parent)
    : CardFrame(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_scan(scan)
{
    setObjectName(QStringLiteral("optimize.freeSpace"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *leading = new QVBoxLayout;
    leading->setSpacing(3);
    leading->addWidget(
        &(new ThemedLabel(QStringLiteral("Free space"), TextStyle::headline, Theme::ink))->weight(QFont::DemiBold));
    m_evidence = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    leading->addWidget(m_evidence);
    row->addLayout(leading);
    row->addStretch(1);
    row->addSpacing(12);

    m_figures = new QWidget;
    auto *figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(1);
    m_bytes = &(new ThemedLabel({}, TextStyle::title, Theme::ink))->weight(QFont::DemiBold).pixelSize(22);
    m_bytes->setAlignment(Qt::AlignRight);
    m_items = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    m_items->setAlignment(Qt::AlignRight);
    figures->addWidget(m_bytes);
    figures->addWidget(m_items);
    row->addWidget(m_figures);
    m_review = new QPushButton(QStringLiteral("Review in Overview"));
    m_review->setObjectName(QStringLiteral("optimize.freeSpace.review"));
    PointerCursor::apply(m_review);
    connect(m_review, &QPushButton::clicked, this, [this] {
        m_navigation.setSelection(SidebarItem::overview);
        m_navigation.setPendingClean(true);
    });
    row->addWidget(m_review);
    m_sentence = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    m_sentence->setObjectName(QStringLiteral("optimize.freeSpace.sentence"));
    row->addWidget(m_sentence);
    content()->addLayout(row);
    // Figures and sentence are both in the row by now, so this first call has to hide one of them.
    refresh();
}

QString FreeSpaceCard::safeLine(std::uint64_t count)
{
    return QStringLiteral("safe to clean, ") + QString::fromStdString(Format::items(count));
}

QString FreeSpaceCard::sentenceOf(const MaintenanceStore &store, const ScanStore &scan)
{
    // A total of 0 items falls through on purpose: with a report and no failure it ends as
    // "Nothing safe to clean." rather than as a zero figure with a button.
    if (const auto &safe = store.safe(); safe && safe->count > 0)
        return {};
    // Without a total because reading it failed, the card says so rather than "nothing".
    if (store.failure())
        return QStringLiteral("Couldn’t read what is safe to clean.");
    // Asked only after the failure, so a failed read is not mistaken for a scan that has yet to
    // run.
    if (!scan.report())
        return QStringLiteral("Scan to see what is safe to clean.");
    return QStringLiteral("Nothing safe to clean.");
}

void FreeSpaceCard::setItem(const std::optional<Checkup::Item> &item)
{
    m_evidence->setVisible(item.has_value());
    m_evidence->showText(item ? QString::fromStdString(item->evidence) : QString());
}

void FreeSpaceCard::refresh()
{
    const QString sentence = sentenceOf(m_store, m_scan);
    const bool figures = sentence.isEmpty();
    m_figures->setVisible(figures);
    m_review->setVisible(figures);
    m_sentence->setVisible(!figures);
    m_sentence->showText(sentence);
    if (figures) {
        // Reading safe() without a test relies on the empty sentence, which sentenceOf returns
        // only when the total exists and its count is above zero.
        m_bytes->showText(QString::fromStdString(Format::bytes(m_store.safe()->allocatedBytes)));
        m_items->showText(safeLine(m_store.safe()->count));
    }
}

} // namespace sorvik

#include "moc_FreeSpaceCard.cpp"
