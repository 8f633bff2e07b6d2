#pragma once
// What a screen reader hears of a scan it did not watch start: each phase once, as it begins ("Reading
// folders…", "Summarizing…"), then how the scan ended, with what it found. The window says it, not the
// progress views, which pages make and drop as the user moves between them and which the end removes.

#include <QObject>

#include <string>

class QWidget;

namespace sorvik {

class Announcer;
class ScanStore;

class ScanAnnouncements : public QObject
{
    Q_OBJECT
public:
    // Announces through a notification placed in window.
    ScanAnnouncements(ScanStore &scan, QWidget *window);

    Announcer *announcer() const { return m_announcer; }

private:
    void jobChanged();
    void progressed();
    void say(const std::string &text);

    ScanStore &m_scan;
    Announcer *m_announcer;
    bool m_scanning = false;
    std::string m_phase; // the phase announced last in this scan
};

} // namespace sorvik
