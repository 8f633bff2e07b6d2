#pragma once
// The filter bar of the Large Files page: files or folders, the minimum size, and how long ago items
// were last opened and modified. Each choice changes that one filter in the store. The four pickers
// stand in one row when it fits, else in two rows of two.

#include <QWidget>

class QComboBox;
class QGridLayout;
class QToolButton;

namespace sorvik {

class ChoiceGroup;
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
    QComboBox *sizeMenu() const { return m_size; }
    QComboBox *openedMenu() const { return m_opened; }
    QComboBox *modifiedMenu() const { return m_modified; }
    bool inOneRow() const { return m_oneRow; }

    // "Folders have no open dates on this system." while folders are chosen and the answer has none.
    static QString noOpenDatesHelp();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void arrange(bool oneRow);
    QComboBox *ageMenu(const QString &name);

    LargeFilesStore &m_large;
    JobCenter &m_jobs;
    QWidget *m_type;
    QToolButton *m_files;
    QToolButton *m_folders;
    ChoiceGroup *m_typeGroup;
    QWidget *m_sizePair;
    QComboBox *m_size;
    QWidget *m_openedPair;
    QComboBox *m_opened;
    QWidget *m_modifiedPair;
    QComboBox *m_modified;
    QGridLayout *m_grid;
    bool m_oneRow = true;
};

} // namespace sorvik
