#pragma once
// The panel's filled button: white text on a capsule of the given colour at a fixed height,
// darkened while pressed and faded while disabled. The whole rectangle takes the click.

#include <QAbstractButton>
#include <QColor>

namespace sorvik {

class PanelProminentButton : public QAbstractButton
{
    Q_OBJECT
public:
    PanelProminentButton(const QString &text, const QColor &color, int height, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_height;
};

} // namespace sorvik
