#pragma once
// The Largest card: the five largest files or folders of the scan from the large-files store's
// preview, a picker between files and folders, rows that open the Large Files page on their item, and
// "Show All" for the whole page. It only reads the store; the store fetches.

#include "SorvikUI/theme/CardFrame.h"

#include <QList>

#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class BusyIndicator;
class CardPicker;
class EditingFlag;
class LargeFilesStore;
class LargestRow;
class NavigationModel;

class LargestCard : public CardFrame
{
    Q_OBJECT
public:
    LargestCard(LargeFilesStore &store, NavigationModel &navigation, const EditingFlag &editing, std::string home,
                QWidget *parent = nullptr);

    CardPicker *picker() const { return m_picker; }
    // The failure or the empty-preview sentence; hidden while rows or the spinner show.
    QLabel *message() const { return m_message; }
    BusyIndicator *spinner() const { return m_spinner; }
    QList<LargestRow *> rows() const { return m_rows; }
    int dividers() const { return m_dividers; }
    QPushButton *showAll() const { return m_showAll; }

private:
    void refresh();
    void clearRows();
    void pick(int position);
    void open(LargestRow *row);

    LargeFilesStore &m_store;
    NavigationModel &m_navigation;
    std::string m_home;
    CardPicker *m_picker;
    QLabel *m_message;
    BusyIndicator *m_spinner;
    QVBoxLayout *m_rowsLayout;
    QPushButton *m_showAll;
    QList<LargestRow *> m_rows;
    int m_dividers = 0;
};

} // namespace sorvik
