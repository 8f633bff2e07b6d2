#pragma once
// The info button of the apps card's last row: it says what that row holds, as a tooltip on hover and
// in a small popover when pressed.

#include <QAbstractButton>
#include <QPointer>

namespace sorvik {

class RemainderInfo : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 14;
    static constexpr int kPopoverWidth = 260;

    explicit RemainderInfo(QWidget *parent = nullptr);

    static QString explanation();
    bool isShowing() const;
    // The open popover, or none.
    QWidget *popover() const { return m_popover; }

    QSize sizeHint() const override { return { kSide, kSide }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();

    QPointer<QWidget> m_popover;
};

} // namespace sorvik
