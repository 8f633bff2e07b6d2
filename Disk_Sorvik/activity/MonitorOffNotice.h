#pragma once
// The activity page's notice while nothing keeps the history: the background monitor is off and its
// minute file is stale. Its button opens the Settings page, where the monitor is switched on.

#include "SorvikUI/theme/CardFrame.h"

#include <functional>

class QLabel;
class QPushButton;

namespace sorvik {

class MonitorOffNotice : public CardFrame
{
    Q_OBJECT
public:
    explicit MonitorOffNotice(std::function<void()> openSettings, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void recolor();

    QLabel *m_symbol;
    QLabel *m_text;
    QPushButton *m_button;
};

} // namespace sorvik
