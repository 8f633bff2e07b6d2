#pragma once
// A one-line text of the panel: it may shrink its font down to a minimum scale when the line is too
// narrow, and is cut with an ellipsis after that, so a long name never widens the panel.

#include <QLabel>

namespace sorvik {

class PanelLabel : public QLabel
{
    Q_OBJECT
public:
    PanelLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

    // A sentence in small secondary text that wraps onto as many lines as it needs.
    static QLabel *wrappedNote(const QString &text, const QColor &color, QWidget *parent);

    // 1 keeps the size; 0.8 lets the text shrink to 80 % before it is cut.
    void setMinimumScale(double scale);
    void setElideMode(Qt::TextElideMode mode);
    QColor color() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_minimumScale = 1.0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
};

} // namespace sorvik
