#pragma once
// The Search page over the scripted app model after a finished scan: the engine answers searches with
// the fixture's three hits, and what the page hands to the desktop (Show in Files, Preview) is recorded.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/files/SearchView.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace sorvik::test {

inline const std::string kReceipt = "/home/ann/Documents/Taxes/receipt-2024.pdf";
inline const std::string kReceiptApp = "/home/ann/Projects/receipt-app";
inline const std::string kLossyHit = "/home/ann/Documents/Re\xEF\xBF\xBD"
                                     "eipts.odt";

inline std::vector<std::string> withScope(std::vector<std::string> args, const ScanScope &scope)
{
    for (auto &argument : scope.arguments())
        args.push_back(std::move(argument));
    return args;
}

struct SearchRig : AppRig
{
    SearchRig()
    {
        ensureQtApplication<QApplication>();
        startIdle();
        engine.script("search", engineLine("search.json"));
    }

    ~SearchRig() { view.reset(); }

    SearchView::Stores stores()
    {
        return { model.scan(),    model.engine(),     model.jobs(),     model.search(),
                 model.cleanup(), model.navigation(), model.overview(), clock };
    }

    SearchView &page()
    {
        if (!view) {
            view = std::make_unique<SearchView>(
                stores(), "/home/ann",
                SearchTable::Desktop { [this](const QStringList &paths) { shownInFiles.push_back(paths); },
                                       [this](const QString &path) {
                                           previewed.push_back(path);
                                       } });
            view->resize(900, 600);
            view->show();
            run();
        }
        return *view;
    }

    SearchStore &search() { return model.search(); }

    // Sets the query and lets the debounce pass, so the search is answered.
    void searchFor(SearchQuery query)
    {
        search().setQuery(std::move(query));
        settle();
    }

    // The fixture's hits searched for, the first of them sharing its storage with another copy.
    void searchSharingTheFirstHit()
    {
        json::Json answer = engineLine("search.json");
        answer["results"]["items"][0]["shares_storage"] = true;
        engine.script("search", answer);
        page();
        searchFor(SearchQuery::withText("receipt"));
    }

    void settle()
    {
        executor.advance(SearchStore::kDebounce);
        run();
    }

    std::vector<QStringList> shownInFiles;
    std::vector<QString> previewed;
    std::unique_ptr<SearchView> view;
};

} // namespace sorvik::test
