#pragma once
// The user writes us a short message: the sheet hands it, with the app, system and computer versions
// when the user agrees, to their mail app as a mailto: link. Without a mail app, or when the mail app
// refuses the link, the message and our address can be copied instead. Everything typed is dropped when
// the sheet closes.

#include "Disk_Sorvik/app/DesktopActions.h"

#include <QDialog>

#include <chrono>
#include <functional>

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sorvik {

class TextLabel;

class FeedbackSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr std::chrono::milliseconds kCopiedFor { 1500 };

    enum class Phase { compose, sent };
    // Runs a call after a delay, tied to the sheet; tests pass a manual one.
    using Delay = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // versions: the line that names the versions (versionsLine() in the app).
    FeedbackSheet(QString versions, const DesktopActions &desktop, QWidget *parent = nullptr);

    // "Disk Sorvik 0.1.0 (1) · Debian GNU/Linux 12 (bookworm) · <model>": read once per run.
    static const QString &versionsLine();

    Phase phase() const { return m_phase; }
    bool hasMailApp() const { return m_mailApp.has_value(); }
    // The message as it is mailed and copied: trimmed, and with the versions line when ticked.
    QString fullMessage() const;
    // The mailto: link of the full message; empty when none can be made.
    QUrl mailUrl() const;
    void setDelay(Delay delay) { m_delay = std::move(delay); }

    QPlainTextEdit *editor() const { return m_editor; }
    QCheckBox *includeVersions() const { return m_includeVersions; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *copyMessageButton() const { return m_copyMessage; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *doneButton() const { return m_done; }
    QWidget *copyVariant() const { return m_copyVariant; }
    TextLabel *sentText() const { return m_sentText; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *composeLayout();
    QWidget *sentLayout();
    void send();
    void copyMessage();
    void refresh();
    void restyle();

    const QString m_versions;
    std::function<bool(const QUrl &)> m_openUrl;
    std::optional<platform::MailApps::App> m_mailApp;
    Phase m_phase = Phase::compose;
    bool m_copied = false; // "Copy Message" was pressed less than 1.5 s ago
    Delay m_delay;

    QWidget *m_compose = nullptr;
    QWidget *m_sent = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QCheckBox *m_includeVersions = nullptr;
    QLabel *m_versionsText = nullptr;
    QGraphicsOpacityEffect *m_versionsOpacity = nullptr;
    QWidget *m_copyVariant = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_copyMessage = nullptr;
    TextLabel *m_sentText = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace sorvik
