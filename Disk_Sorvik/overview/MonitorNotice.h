#pragma once
// The one-time note on the Overview's report that the app runs a small monitor in the background, with
// a way to its settings. Either button dismisses it for good.

#include <QWidget>

class QLabel;
class QPushButton;

namespace sorvik {

class MonitorStore;
class NavigationModel;

class MonitorNotice : public QWidget
{
    Q_OBJECT
public:
    MonitorNotice(MonitorStore &monitor, NavigationModel &navigation, QWidget *parent = nullptr);

    QPushButton *settings() const { return m_settings; }
    QPushButton *ok() const { return m_ok; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    QLabel *m_symbol;
    QPushButton *m_settings;
    QPushButton *m_ok;
};

} // namespace sorvik
