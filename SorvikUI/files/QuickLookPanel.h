#pragma once
// The one preview window of the app. Showing a file opens the window on it; showing the file that is
// already on show closes the window; another file switches the open window over.

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace sorvik {

class PreviewWindow;

class QuickLookPanel : public QObject
{
    Q_OBJECT
public:
    // Created on first use, which must be on the main thread (the app asks for it at start); owned by
    // the application object.
    static QuickLookPanel &shared();

    explicit QuickLookPanel(QObject *parent = nullptr);
    ~QuickLookPanel() override;

    // Safe from any thread: the toggle happens later on the main thread.
    void show(const QString &path);
    void toggle(const QString &path);

    std::optional<QString> url() const { return m_url; }
    bool isVisible() const;
    PreviewWindow *window() const { return m_window; }

private:
    std::optional<QString> m_url;
    QPointer<PreviewWindow> m_window;
};

} // namespace sorvik
