#pragma once
// One choice of the appearance picker: a miniature window in the look it stands for (for Auto a light
// and a dark one split along the diagonal), a ring in the accent colour while it is selected, and
// its title below.

#include "SorvikUI/appearance/AppAppearance.h"

#include <QAbstractButton>

namespace sorvik {

class AppearanceTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kMiniWidth = 76;
    static constexpr int kMiniHeight = 50;
    static constexpr int kPadding = 3;
    static constexpr int kSpacing = 7;

    AppearanceTile(AppAppearance::Choice option, bool isSelected, QWidget *parent = nullptr);

    AppAppearance::Choice option() const { return m_option; }
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMiniature(QPainter &painter, const QRectF &rect) const;

    AppAppearance::Choice m_option;
};

} // namespace sorvik
