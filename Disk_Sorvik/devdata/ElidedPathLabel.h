#pragma once
// One line of text shortened in the middle to the width it is given, so both ends of a path stay
// readable; the whole text is its tooltip and what assistive technologies read.

#include "SorvikUI/controls/ThemedLabel.h"

namespace sorvik {

class ElidedPathLabel : public ThemedLabel
{
    Q_OBJECT
public:
    ElidedPathLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_full;
};

} // namespace sorvik
