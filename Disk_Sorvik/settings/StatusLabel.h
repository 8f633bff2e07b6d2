#pragma once
// The small status of a settings row: a symbol in a tint beside its text in the secondary ink, such as
// the green check before "On".

#include "SorvikUI/theme/ThemeColor.h"

#include <QWidget>

#include <string>

namespace sorvik {

class StatusLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 5;

    StatusLabel(const QString &text, std::string symbol, ThemeColor tint, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::string m_symbol;
    ThemeColor m_tint;
};

} // namespace sorvik
