#pragma once
// The filter bar of the Large Files page: files or folders, the minimum size, and how long ago items
// were last opened and modified. Each choice changes that one filter in the store. The four pickers
// stand in one row when it fits, else in two rows of two.

#include <QWidget>

class QGridLayout;
class QToolButton;

namespace sorvik {

class ChoiceGroup;
class ChoiceMenu;
class JobCenter;
class LargeFilesStore;

class LargeFilesFilters : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 14;
    static constexpr int kRowSpacing = 10;

    LargeFilesFilters(LargeFilesStore &large, JobCenter &jobs, QWidget *parent = nullptr);

    QToolButton *filesButton() const { return m_files; }
    QToolButton *foldersButton() const { return m_folders; }
    ChoiceMenu *sizeMenu() const { return m_size; }
    ChoiceMenu *openedMenu() const { return m_opened; }
    ChoiceMenu *modifiedMenu() const { return m_modified; }
    bool inOneRow() const { return m_oneRow; }

    // "Folders have no open dates on this system." while folders are chosen and the answer has none.
    static QString noOpenDatesHelp();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void arrange(bool oneRow);
    ChoiceMenu *ageMenu(const QString &name);

    LargeFilesStore &m_large;
    JobCenter &m_jobs;
    QWidget *m_type;
    QToolButton *m_files;
    QToolButton *m_folders;
    ChoiceGroup *m_typeGroup;
    QWidget *m_sizePair;
    ChoiceMenu *m_size;
    QWidget *m_openedPair;
    ChoiceMenu *m_opened;
    QWidget *m_modifiedPair;
    ChoiceMenu *m_modified;
    QGridLayout *m_grid;
    bool m_oneRow = true;
};

} // namespace sorvik
