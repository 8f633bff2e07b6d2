#pragma once
// One row of the Largest card: the item's icon, its name over the folder it lies in (both cut in the
// middle when they do not fit) and its size. The whole row is one button.

#include "SorvikKit/records/LargeItems.h"

#include <QAbstractButton>

#include <string>

namespace sorvik {

class LargestRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kIconSide = 18;

    LargestRow(LargeItem item, const std::string &home, QWidget *parent = nullptr);

    const LargeItem &item() const { return m_item; }
    QString name() const { return m_name; }
    QString location() const { return m_location; }
    QString size() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LargeItem m_item;
    QString m_name;
    QString m_location;
    QString m_size;
};

} // namespace sorvik
