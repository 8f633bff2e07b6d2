#pragma once
// The main window's two columns, sidebar and detail, with a one-pixel divider in the canvas line colour.
// Neither column collapses; the detail column takes whatever width the window gains.

#include <QSplitter>

namespace sorvik {

class SplitView : public QSplitter
{
    Q_OBJECT
public:
    SplitView(QWidget *sidebar, QWidget *detail, QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};

} // namespace sorvik
