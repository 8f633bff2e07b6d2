#pragma once
// A short text on a capsule: the chips of the check rows (an amount, what is safe to clean) and the
// tools' status chips, in the callout font with 9 pixels of padding at the sides and 2 above and below,
// optionally after a mini spinner.

#include "SorvikUI/theme/ThemeColor.h"

#include <QWidget>

namespace sorvik {

class Spinner;

class Capsule : public QWidget
{
    Q_OBJECT
public:
    Capsule(ThemeColor ink, ThemeColor fill, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColors(ThemeColor ink, ThemeColor fill);
    void setSpinning(bool spinning);
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textLeft() const;

    QString m_text;
    ThemeColor m_ink;
    ThemeColor m_fill;
    Spinner *m_spinner;
};

} // namespace sorvik
