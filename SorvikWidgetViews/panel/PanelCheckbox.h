#pragma once
// A row of the panel that toggles: a small square check box in front of the row's own content, the
// whole row being the click target. It shows the value it is given; a click only reports itself, and
// the owner answers with a new value.

#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QAbstractButton>

namespace sorvik {

class PanelCheckbox : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int boxSize = 14;
    static constexpr int spacing = 10;

    // Takes ownership of content, which is laid out after the box and lets clicks through to the row.
    PanelCheckbox(bool on, QWidget *content, const WidgetPalette &palette, QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    WidgetPalette m_palette;
    QWidget *m_content;
};

} // namespace sorvik
