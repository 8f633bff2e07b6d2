#pragma once
// Plain text in one of the named text styles and a theme colour that follows the look: engine texts are
// never read as markup. Wrapping labels take as many lines as they need.

#include "SorvikUI/theme/TextStyle.h"
#include "SorvikUI/theme/ThemeColor.h"

#include <QFont>
#include <QLabel>

#include <optional>

namespace sorvik {

class ThemedLabel : public QLabel
{
    Q_OBJECT
public:
    ThemedLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent = nullptr);

    ThemedLabel &weight(QFont::Weight weight);
    ThemedLabel &wrapping();
    // Point size of the style scaled, for the page's large titles.
    ThemedLabel &pixelSize(int pixels);

    void setColor(ThemeColor color);
    ThemeColor color() const { return m_color; }
    // Sets the text only when it changed, so an unchanged label is not laid out again.
    void showText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    ThemeColor m_color;
};

} // namespace sorvik
