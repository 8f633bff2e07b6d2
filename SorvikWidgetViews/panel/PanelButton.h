#pragma once
// The panel's bordered button: a raised rounded tile with a thin edge holding a text or a symbol,
// darker while pressed and faded while disabled.

#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QAbstractButton>

#include <string>

namespace sorvik {

class PanelButton : public QAbstractButton
{
    Q_OBJECT
public:
    PanelButton(const QString &text, const WidgetPalette &palette, QWidget *parent = nullptr);
    // A button whose label is a symbol in a 14 × 14 frame; the accessible name says what it does. An
    // empty symbol keeps the frame's room for a label drawn by a child, such as a spinner.
    PanelButton(std::string symbol, const QString &accessibleName, const WidgetPalette &palette,
                QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WidgetPalette m_palette;
    std::string m_symbol;
    bool m_symbolFrame = false;
};

} // namespace sorvik
