#pragma once
// An on/off switch: a rounded track with a knob, in the accent colour when on. A checkable button, so
// Space toggles it, and its accessible name is the setting it switches. Owners listen to clicked(): a
// screen reader's toggle action clicks it too.

#include <QAbstractButton>

namespace sorvik {

class SwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    // name: the setting's title, given to assistive technologies (the switch shows no text).
    explicit SwitchButton(const QString &name, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
