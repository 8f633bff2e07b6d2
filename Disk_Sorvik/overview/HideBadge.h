#pragma once
// The round "minus" badge at a card's corner while the cards are edited: hides the card.

#include <QAbstractButton>

namespace sorvik {

class HideBadge : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 22;
    // How far the badge reaches past the card's corner, left and up.
    static constexpr int kOverhang = 9;

    // title: the card's, for "Hide <title>".
    explicit HideBadge(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { kSide, kSide }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sorvik
