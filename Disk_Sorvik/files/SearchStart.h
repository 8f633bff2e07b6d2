#pragma once
// What the Search page shows before anything is typed: four preset searches under "Try" and, when there
// are any, the recent searches under "Recent". Each replaces the whole query.

#include "SorvikKit/files/SearchQuery.h"
#include "SorvikUI/controls/PageScroll.h"

#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace sorvik {

class SearchStore;

class SearchStart : public PageScroll
{
    Q_OBJECT
public:
    struct Preset
    {
        std::string title;
        SearchQuery query;
    };

    // Videos over 1 GB, node_modules folders, disk images and installers, untouched for two years.
    static const std::vector<Preset> &presets();

    explicit SearchStart(SearchStore &search, QWidget *parent = nullptr);

    const std::vector<QPushButton *> &presetButtons() const { return m_presetButtons; }
    // The rows of the recent searches, newest first; none while there are none.
    std::vector<QPushButton *> recentRows() const;
    QWidget *recentBlock() const { return m_recentBlock; }

private:
    void refresh();

    SearchStore &m_search;
    std::vector<QPushButton *> m_presetButtons;
    QWidget *m_recentBlock;
    QVBoxLayout *m_recentRows;
    std::vector<SearchQuery> m_shownRecents;
};

} // namespace sorvik
