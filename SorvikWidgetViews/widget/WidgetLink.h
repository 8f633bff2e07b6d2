#pragma once
// A control of the desktop widget that opens one of the app's links: the footer's capsule button, the
// "Open Disk Sorvik" link with its arrow, or a bare symbol such as the scan arrow. It shows the
// pointing hand and reports the link it stands for when clicked.

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace sorvik {

class WidgetLink : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Style {
        capsule, // white text on a capsule of the fill colour
        text, // the text, then the symbol, both in the ink colour
        symbol, // the symbol alone in the ink colour
    };

    WidgetLink(Style style, QString url, const QString &text, std::string symbol, const QFont &font, QColor ink,
               QColor fill = {}, QWidget *parent = nullptr);

    QString url() const { return m_url; }
    Style style() const { return m_style; }
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void opened(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int symbolSide() const;

    Style m_style;
    QString m_url;
    std::string m_symbol;
    QColor m_ink;
    QColor m_fill;
};

} // namespace sorvik
