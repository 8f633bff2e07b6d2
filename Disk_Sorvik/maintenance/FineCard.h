#pragma once
// The checks that found nothing to do, and those that could not be made, in two columns under "Fine" and
// the number of fine checks.

#include "SorvikKit/records/Checkup.h"
#include "SorvikUI/theme/CardFrame.h"

#include <vector>

class QGridLayout;

namespace sorvik {

class ThemedLabel;

class FineCard : public CardFrame
{
    Q_OBJECT
public:
    explicit FineCard(QWidget *parent = nullptr);

    void setItems(const std::vector<Checkup::Item> &fine, const std::vector<Checkup::Item> &unchecked);

    // The texts of the cells, row by row.
    QStringList cellTexts() const;

private:
    ThemedLabel *m_count;
    QGridLayout *m_grid;
    QStringList m_cells;
};

} // namespace sorvik
