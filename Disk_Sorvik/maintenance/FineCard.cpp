/*
 * Lists check results as short texts with a mark, in two columns under a heading with a count.
 * setItems() turns both lists into one list of texts, compares it with the one on show and
 * rebuilds the grid only if they differ.
 */
#include "Disk_Sorvik/maintenance/FineCard.h"

#include "Disk_Sorvik/maintenance/RunState.h"
#include "Disk_Sorvik/maintenance/SymbolMark.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace sorvik {
namespace {

QWidget *cell(const std::string &symbol, ThemeColor tint, const QString &text)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(new SymbolMark(symbol, tint, 13, 15), 0, Qt::AlignTop);
    row->addWidget(&(new ThemedLabel(text, TextStyle::body, Theme::ink))->wrapping(), 1);
    return cell;
}

} // namespace

FineCard::FineCard(QWidget *parent)
    : CardFrame(parent)
{
    setObjectName(QStringLiteral("optimize.fine"));
    content()->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        &(new ThemedLabel(QStringLiteral("Fine"), TextStyle::headline, Theme::ink))->weight(QFont::DemiBold));
    m_count = &(new ThemedLabel({}, TextStyle::headline, Theme::inkSecondary))->weight(QFont::DemiBold);
    heading->addWidget(m_count);
    heading->addStretch(1);
    content()->addLayout(heading);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(8);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    content()->addLayout(m_grid);
}

// Fine checks come first and show only their evidence; unchecked ones follow with their title in
// front. The count covers the fine ones alone.
void FineCard::setItems(const std::vector<Checkup::Item> &fine, const std::vector<Checkup::Item> &unchecked)
{
    m_count->showText(QString::number(fine.size()));
    QStringList cells;
    for (const auto &item : fine)
        cells << QString::fromStdString(item.evidence);
    for (const auto &item : unchecked)
        cells << QString::fromStdString(item.title) + QStringLiteral(": ") + QString::fromStdString(item.evidence);
    if (cells == m_cells)
        return;
    m_cells = cells;
    // takeAt() gives up the layout item but not its widget, so each is disposed of separately. It
    // returns null once the grid is empty, which ends the loop.
    while (QLayoutItem *old = m_grid->takeAt(0)) {
        if (QWidget *row = old->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete old;
    }
    // Fills row by row: cell 3 goes to row 3 / 2 = 1, column 3 % 2 = 1. With 3 fine checks, cells
    // 0 to 2 get the checkmark.
    for (int i = 0; i < cells.size(); ++i) {
        const bool isFine = i < int(fine.size());
        QWidget *entry = isFine ? cell("checkmark.circle", runstate::goodTint(), cells[i])
                                : cell("questionmark.circle", Theme::inkSecondary, cells[i]);
        m_grid->addWidget(entry, i / 2, i % 2, Qt::AlignTop);
        entry->show();
    }
}

QStringList FineCard::cellTexts() const
{
    return m_cells;
}

} // namespace sorvik

#include "moc_FineCard.cpp"
