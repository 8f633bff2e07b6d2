#pragma once
// The app's one window: the sidebar beside the toolbar and the selected page, the scan's state as the
// window's subtitle ("Disk Sorvik — Scanning…") and in announcements to screen readers, and the sheets
// that come up over the pages.

#include "Disk_Sorvik/shell/PageRegistry.h"
#include "Disk_Sorvik/shell/SheetPresenter.h"
#include "shared/text/FormatContext.h"

#include <QMainWindow>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

class MainToolbar;
class PageHost;
class ScanStore;
class Sidebar;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 820;
    static constexpr int kMinimumHeight = 420;

    struct Sheets
    {
        // The access sheet's content; without one the access flag is lowered as soon as it rises.
        SheetPresenter::MakeSheet access;
        // The feedback sheet's, the same way for the feedback centre's flag.
        SheetPresenter::MakeSheet feedback;
    };

    // volumeName: the startup disk's name; pages: which pages exist and how each is made.
    MainWindow(PageContext &context, std::string volumeName, PageLookup pages = PageRegistry::lookup(),
               Sheets sheets = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    Sidebar *sidebar() const { return m_sidebar; }
    MainToolbar *toolbar() const { return m_toolbar; }
    PageHost *pageHost() const { return m_pageHost; }
    SheetPresenter &accessSheet() { return *m_accessSheet; }
    SheetPresenter &feedbackSheet() { return *m_feedbackSheet; }

    // "Scanning…" while a scan runs, nothing without a report, else "Scanned " and when the shown
    // scan started, relative to now.
    static QString subtitle(const ScanStore &scan, const FormatContext &format = {});
    // "Disk Sorvik — <subtitle>", or "Disk Sorvik" alone.
    static QString titleWith(const QString &subtitle);
    // How long until the age of a scan started then, shown relative to now, next reads differently.
    static std::chrono::milliseconds untilAgeChanges(SystemTime started, SystemTime now);

Q_SIGNALS:
    // Once, after the window's first frame reached the screen.
    void firstFramePainted();
    void shown();
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTitle();

    PageContext &m_context;
    Sidebar *m_sidebar;
    MainToolbar *m_toolbar;
    PageHost *m_pageHost;
    SheetPresenter *m_accessSheet;
    SheetPresenter *m_feedbackSheet;
    bool m_watchingFirstFrame = false;
    bool m_firstFrame = false;
    std::optional<std::uint64_t> m_titleTimer;
};

} // namespace sorvik
