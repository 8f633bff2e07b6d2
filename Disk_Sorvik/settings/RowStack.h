#pragma once
// The rows of one settings section, one under the other, with a hairline between each two that are
// shown; rows that come and go take their lines with them.

#include <QWidget>

class QVBoxLayout;

namespace sorvik {

class RowStack : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 14;

    explicit RowStack(QWidget *parent = nullptr);

    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
};

} // namespace sorvik
