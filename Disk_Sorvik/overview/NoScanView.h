#pragma once
// The Overview's page when there is no scan to show: none was made for the scope yet, or the user
// stopped the first one. Offers to scan; warns above the message while the engine lacks access.

#include <QWidget>

#include <functional>

class QPushButton;

namespace sorvik {

class AccessStore;
class MessageView;
class ScanStore;
class WarningBanner;

class NoScanView : public QWidget
{
    Q_OBJECT
public:
    // openSettings: opens the desktop's settings for reading files, from the access warning.
    NoScanView(ScanStore &scan, AccessStore &access, std::function<bool()> openSettings, bool stopped,
               QWidget *parent = nullptr);

    void setStopped(bool stopped);
    MessageView *message() const { return m_message; }
    QPushButton *scanButton() const { return m_scanButton; }
    // Shown while the engine says it lacks access.
    WarningBanner *banner() const { return m_banner; }

private:
    void refresh();

    ScanStore &m_scan;
    AccessStore &m_access;
    bool m_stopped;
    QPushButton *m_scanButton;
    MessageView *m_message;
    WarningBanner *m_banner;
};

} // namespace sorvik
