#pragma once
// A card of a page: a widget that wears CardStyle and lays its content out in a column inside the
// padding. It takes all the width it is offered.

#include <QWidget>

class QVBoxLayout;

namespace sorvik {

class CardFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CardFrame(QWidget *parent = nullptr);

    // The column the card's content goes into (no spacing set: the page decides).
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

} // namespace sorvik
