#pragma once
// The line above a report (or above the no-scan message) that warns what the scan could not see: the
// warning symbol in the brand's orange and the sentence.

#include "Disk_Sorvik/overview/OverviewWarning.h"

#include <QWidget>

class QLabel;

namespace sorvik {

class WarningBanner : public QWidget
{
    Q_OBJECT
public:
    explicit WarningBanner(OverviewWarning warning, QWidget *parent = nullptr);

    void setWarning(const OverviewWarning &warning);
    const OverviewWarning &warning() const { return m_warning; }
    QLabel *text() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    OverviewWarning m_warning;
    QLabel *m_symbol;
    QLabel *m_text;
};

} // namespace sorvik
