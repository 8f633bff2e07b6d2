#pragma once
// A remark under a skill group: a tinted symbol in a 40 px column and a wrapping sentence.

#include "SorvikUI/theme/ThemeColor.h"

#include <QWidget>

#include <string>

class QLabel;

namespace sorvik {

class Remark : public QWidget
{
    Q_OBJECT
public:
    Remark(std::string symbol, ThemeColor tint, const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    std::string m_symbol;
    ThemeColor m_tint;
    QLabel *m_icon;
};

} // namespace sorvik
