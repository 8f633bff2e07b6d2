#pragma once
// One line of text made of runs in their own font and colour (a highlighted amount followed by plain
// words), on one shared baseline. The line is cut with an ellipsis when it does not fit; assistive
// technologies read the runs as one text.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <vector>

namespace sorvik {

class RunsLabel : public QWidget
{
    Q_OBJECT
public:
    struct Run
    {
        QString text;
        QFont font;
        QColor color;
    };

    explicit RunsLabel(std::vector<Run> runs, QWidget *parent = nullptr);

    const std::vector<Run> &runs() const { return m_runs; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Run> m_runs;
};

} // namespace sorvik
