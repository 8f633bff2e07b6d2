#pragma once
// A labelled path of the CLI and Agents page (the link, the shell profile, a skill file, a note): the
// path with the home folder as "~", a button that copies the whole path, an optional note after it, and
// a menu to show the item in the file manager (when it exists) or copy its path.

#include "Disk_Sorvik/devdata/ShowInFiles.h"

#include <QWidget>

class QLabel;

namespace sorvik {

class CopyButton;
class ElidedPathLabel;

class FactLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 40;

    FactLine(const QString &label, const QString &path, const std::optional<QString> &trailing, bool dimmed,
             ShowInFiles showInFiles, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    ElidedPathLabel *shownPath() const { return m_shown; }
    QLabel *trailing() const { return m_trailing; }
    CopyButton *copy() const { return m_copy; }
    // The context menu's items for the path as things are now.
    QStringList menuItems() const;

private:
    void showMenu(const QPoint &at);

    QString m_path;
    ShowInFiles m_showInFiles;
    ElidedPathLabel *m_shown;
    QLabel *m_trailing = nullptr;
    CopyButton *m_copy;
};

} // namespace sorvik
