#pragma once
// An app's path in the detail pane: secondary ink, selectable, wrapped onto as many lines as it needs
// (at any character, since paths have few spaces) and never cut. Its context menu holds the actions the
// pane gives it.

#include <QTextEdit>

#include <QList>

class QAction;

namespace sorvik {

class PathField : public QTextEdit
{
    Q_OBJECT
public:
    explicit PathField(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return toPlainText(); }
    void setMenuActions(QList<QAction *> actions) { m_actions = std::move(actions); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 40, sizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitHeight();
    void followLook();

    QList<QAction *> m_actions;
};

} // namespace sorvik
