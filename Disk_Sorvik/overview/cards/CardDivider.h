#pragma once
// The hairline between the parts of a card and between its rows, in the line colour.

#include <QWidget>

namespace sorvik {

class CardDivider : public QWidget
{
    Q_OBJECT
public:
    explicit CardDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
