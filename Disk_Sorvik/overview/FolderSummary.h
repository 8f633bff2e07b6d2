#pragma once
// The header of a folder report (and of a drive report that carries no capacity): the folder's title and
// the space it takes.

#include <QWidget>

class QLabel;

namespace sorvik {

class FolderSummary : public QWidget
{
    Q_OBJECT
public:
    explicit FolderSummary(QWidget *parent = nullptr);

    void setData(const QString &title, const QString &size);
    QLabel *title() const { return m_title; }
    QLabel *size() const { return m_size; }

private:
    QLabel *m_title;
    QLabel *m_size;
};

} // namespace sorvik
