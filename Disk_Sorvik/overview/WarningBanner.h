#pragma once
// The line above a report (or above the no-scan message) that warns what the scan could not see: the
// warning symbol in the brand's orange, the sentence, and for missing access a button to the desktop's
// settings (the access store then checks again when the user comes back).

#include "Disk_Sorvik/overview/OverviewWarning.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sorvik {

class AccessStore;

class WarningBanner : public QWidget
{
    Q_OBJECT
public:
    WarningBanner(OverviewWarning warning, AccessStore &access, std::function<bool()> openSettings,
                  QWidget *parent = nullptr);

    void setWarning(const OverviewWarning &warning);
    const OverviewWarning &warning() const { return m_warning; }
    QLabel *text() const { return m_text; }
    QPushButton *settingsButton() const { return m_settings; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    OverviewWarning m_warning;
    AccessStore &m_access;
    std::function<bool()> m_openSettings;
    QLabel *m_symbol;
    QLabel *m_text;
    QPushButton *m_settings;
};

} // namespace sorvik
