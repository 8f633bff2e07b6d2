#pragma once
// One segment of a segmented picker (checkable, in an exclusive button group, laid side by side without
// spacing): the chosen segment filled with the accent and a white title, the others on the tile fill,
// rounded only on the picker's outer ends. Drawn by itself because the style's checked tool button is
// barely darker than an unchecked one, and not at all in the dark look.

#include <QToolButton>

namespace sorvik {

class SegmentButton final : public QToolButton
{
    Q_OBJECT
public:
    // Where the segment stands in its picker: the rounded ends are the outer ones.
    enum class Side { leading, middle, trailing, alone };

    SegmentButton(const QString &title, Side side, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Side m_side;
};

} // namespace sorvik
