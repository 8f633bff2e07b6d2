#pragma once
// The lines under the search results: how many matched and their size, how much of which scan was
// searched, and a note when the list shows only the first of many matches.

#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/SearchResults.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace sorvik {

class SearchSummary : public QWidget
{
    Q_OBJECT
public:
    explicit SearchSummary(QWidget *parent = nullptr);

    void setAnswer(const SearchResults &found, const ScanReport &report);
    QLabel *totals() const { return m_totals; }
    QLabel *truncation() const { return m_truncation; }

    // "Searched 1.5 million items in the scan from 3 hours ago."
    static QString searchedText(const SearchResults &found, const ScanReport &report);

private:
    QLabel *m_totals;
    QLabel *m_truncation;
};

} // namespace sorvik
