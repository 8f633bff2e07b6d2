#pragma once
// A one-line text that never widens its layout: when it does not fit, it is cut with an ellipsis (in
// the middle for paths, so both the start and the file name stay readable). Assistive technologies and
// copying get the whole text.

#include <QLabel>

namespace sorvik {

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace sorvik
