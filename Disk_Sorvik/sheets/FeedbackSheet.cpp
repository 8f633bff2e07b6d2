/*
 * Collects a message and hands it over as a mail link, or through the clipboard when there is no
 * mail app. Both pages, writing and thanks, are built once in the constructor; m_phase picks the
 * one on show, and m_mailApp decides between sending and copying. The handlers change such state
 * and then call refresh(), which alone turns it into visible widgets, texts and enabled buttons.
 * refresh() touches widgets of both pages, so it may run only after both have been built.
 */
#include "Disk_Sorvik/sheets/FeedbackSheet.h"

#include "SorvikKit/shell/FeedbackMail.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/FixedWidth.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/TextLabel.h"
#include "SorvikUI/theme/CardFrame.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/SystemInfo.h"
#include "shared/core/ProductVersion.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kPadding = 24;
constexpr int kSpacing = 14;
constexpr int kEditorHeight = 118;
constexpr int kVersionsIndent = 20;

QString address()
{
    return qtText(FeedbackMail::address);
}

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The buttons at the trailing edge, a little apart from what is above them.
QHBoxLayout *buttonRow(QVBoxLayout *into)
{
    into->addSpacing(4);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    into->addLayout(row);
    return row;
}

} // namespace

// The line is put together at the first call and kept for the life of the program, so the returned
// reference stays valid. An unknown hardware model goes in as an empty string.
const QString &FeedbackSheet::versionsLine()
{
    static const QString line = [] {
        const auto model = platform::SystemInfo::hardwareModel();
        return qtText(FeedbackMail::versionsLine(ProductVersion::shortVersion(), ProductVersion::build(),
                                                 platform::SystemInfo::systemName().toStdString(),
                                                 model.value_or(QString()).toStdString()));
    }();
    return line;
}

// The mail app is looked up once, as the sheet is built; a desktop without that function counts as
// having no mail app.
FeedbackSheet::FeedbackSheet(QString versions, const DesktopActions &desktop, QWidget *parent)
    : QDialog(parent)
    , m_versions(std::move(versions))
    , m_openUrl(desktop.openUrl)
    , m_mailApp(desktop.mailApp ? desktop.mailApp() : std::nullopt)
{
    setObjectName(QStringLiteral("feedbackSheet"));
    setWindowTitle(tr("Send Feedback"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The timer is tied to the sheet, so a call still waiting when the sheet is destroyed is
    // dropped.
    m_delay = [this](std::chrono::milliseconds delay, std::function<void()> call) {
        QTimer::singleShot(delay, this, std::move(call));
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(m_compose = composeLayout());
    layout->addWidget(m_sent = sentLayout());
    restyle();
    refresh();
}

QWidget *FeedbackSheet::composeLayout()
{
    auto *compose = new QWidget;
    auto *layout = column(compose, kSpacing);
    layout->addWidget((new TextLabel(tr("Send Feedback"), TextStyle::title2))->semibold());

    auto *intro = new CardFrame;
    intro->content()->setSpacing(8);
    intro->content()->addWidget(
        (new TextLabel(tr("Thanks for using Disk Sorvik. We’re a small team and we read every message ourselves. "
                          "Tell us what’s working, what isn’t, or what you’d like next."),
                       TextStyle::body))
            ->wrapping());
    intro->content()->addWidget(new TextLabel(tr("The Disk Sorvik team"), TextStyle::body, TextLabel::Tone::secondary));
    layout->addWidget(intro);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("feedbackMessage"));
    m_editor->setAccessibleName(tr("Your feedback"));
    m_editor->setPlaceholderText(tr("What’s on your mind?"));
    m_editor->setFont(Typography::font(TextStyle::body));
    m_editor->setFixedHeight(kEditorHeight);
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // editor.
    m_editor->setTabChangesFocus(true);
    layout->addWidget(m_editor);

    auto *versions = new QWidget;
    auto *versionsColumn = column(versions, 3);
    m_includeVersions = new QCheckBox(tr("Include app and system versions"));
    m_includeVersions->setObjectName(QStringLiteral("includeVersions"));
    m_includeVersions->setChecked(true);
    PointerCursor::apply(m_includeVersions);
    m_versionsText = (new TextLabel(m_versions, TextStyle::caption, TextLabel::Tone::secondary))->selectable();
    m_versionsText->setObjectName(QStringLiteral("versionsLine"));
    m_versionsText->setContentsMargins(kVersionsIndent, 0, 0, 0);
    // Fading instead of hiding keeps the line's place, so the sheet does not change height when
    // the box is unticked.
    m_versionsOpacity = new QGraphicsOpacityEffect(m_versionsText);
    m_versionsText->setGraphicsEffect(m_versionsOpacity);
    versionsColumn->addWidget(m_includeVersions);
    versionsColumn->addWidget(m_versionsText);
    layout->addWidget(versions);

    // This block and the Copy Message button show together, when m_mailApp is empty. That can also
    // come about later, after a failed send().
    m_copyVariant = new QWidget;
    m_copyVariant->setObjectName(QStringLiteral("copyVariant"));
    auto *copyColumn = column(m_copyVariant, 2);
    copyColumn->addWidget(
        (new TextLabel(tr("No mail app is set up on this computer. Copy your message and send it to:"),
                       TextStyle::callout, TextLabel::Tone::secondary))
            ->wrapping());
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(6);
    addressRow->addWidget((new TextLabel(address(), TextStyle::callout))->selectable());
    addressRow->addWidget(new CopyButton(tr("Copy Address"), address()));
    addressRow->addStretch(1);
    copyColumn->addLayout(addressRow);
    layout->addWidget(m_copyVariant);

    auto *buttons = buttonRow(layout);
    m_cancel = new BorderedButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_copyMessage = new ProminentButton(tr("Copy Message"));
    m_copyMessage->setObjectName(QStringLiteral("copyMessage"));
    // A dialog lets its auto-default buttons answer a plain Enter; this button and the send button
    // are kept out of that and have the Ctrl shortcuts below instead.
    m_copyMessage->setAutoDefault(false);
    m_send = new ProminentButton(tr("Send in Mail"));
    m_send->setObjectName(QStringLiteral("sendInMail"));
    m_send->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_copyMessage);
    buttons->addWidget(m_send);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &FeedbackSheet::send);
    connect(m_copyMessage, &QPushButton::clicked, this, &FeedbackSheet::copyMessage);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &FeedbackSheet::refresh);
    connect(m_includeVersions, &QCheckBox::toggled, this, &FeedbackSheet::refresh);
    // The main Enter key and the one on the keypad have different key codes, so each needs a
    // shortcut. Both belong to the compose page and stop working once it is hidden.
    for (const auto key : { Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter }) {
        connect(new QShortcut(QKeySequence(key), compose), &QShortcut::activated, this, [this] {
            // Chosen at each key press, because send() may have cleared m_mailApp since the sheet
            // was built.
            QPushButton *action = m_mailApp ? m_send : m_copyMessage;
            if (action->isEnabled())
                action->click();
        });
    }
    return compose;
}

QWidget *FeedbackSheet::sentLayout()
{
    auto *sent = new QWidget;
    auto *layout = column(sent, kSpacing);
    layout->addWidget((new TextLabel(tr("Thank you!"), TextStyle::title2))->semibold());
    // Left empty here: the text names the mail app, and refresh() fills it in.
    m_sentText = (new TextLabel({}, TextStyle::body))->wrapping();
    m_sentText->setObjectName(QStringLiteral("sentText"));
    layout->addWidget(m_sentText);
    auto *buttons = buttonRow(layout);
    m_done = new ProminentButton(tr("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    buttons->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    return sent;
}

// Reads the editor and the box at the time of the call, so mail and clipboard get the same text
// for the same input. An unticked box passes no versions at all, not an empty line.
QString FeedbackSheet::fullMessage() const
{
    const auto versions = m_includeVersions->isChecked() ? std::optional(m_versions.toStdString()) : std::nullopt;
    return QString::fromStdString(FeedbackMail::body(m_editor->toPlainText().toStdString(), versions));
}

// Returns an empty URL both when no link could be built and when the link does not parse, so
// send() has one case to test. Strict mode rejects a malformed link where the default mode would
// try to repair it.
QUrl FeedbackSheet::mailUrl() const
{
    const auto url = FeedbackMail::url(FeedbackMail::address, FeedbackMail::subject, fullMessage().toStdString());
    if (!url)
        return {};
    const QUrl link(QString::fromStdString(*url), QUrl::StrictMode);
    return link.isValid() ? link : QUrl();
}

void FeedbackSheet::send()
{
    const QUrl url = mailUrl();
    // Without a link nothing changes: the sheet stays on the compose page with its text.
    if (url.isEmpty())
        return;
    // The sent phase means only that the link was opened; the user still has to press Send in the
    // mail app. A failed opening keeps the compose phase and swaps the send button for the copy
    // variant.
    if (m_openUrl && m_openUrl(url))
        m_phase = Phase::sent;
    else
        m_mailApp.reset(); // the copy variant, with the message kept
    refresh();
}

void FeedbackSheet::copyMessage()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(fullMessage());
    m_copied = true;
    refresh();
    // The pointer turns null when the sheet is destroyed, so the callback is harmless even if
    // m_delay should run it after that.
    QPointer<FeedbackSheet> self(this);
    m_delay(kCopiedFor, [self] {
        if (!self)
            return;
        self->m_copied = false;
        self->refresh();
    });
}

// Can be called at any time after construction and as often as needed, since it derives everything
// from the current state. It runs on each edit of the message, which is how the buttons turn on
// with the first text that is not blank.
void FeedbackSheet::refresh()
{
    const bool blank = FeedbackMail::isBlank(m_editor->toPlainText().toStdString());
    m_compose->setVisible(m_phase == Phase::compose);
    m_sent->setVisible(m_phase == Phase::sent);
    m_copyVariant->setVisible(!m_mailApp);
    m_send->setVisible(m_mailApp.has_value());
    m_send->setEnabled(!blank);
    m_copyMessage->setVisible(!m_mailApp);
    m_copyMessage->setEnabled(!blank);
    m_copyMessage->setText(m_copied ? tr("Copied") : tr("Copy Message"));
    // "Copied" and "Copy Message" differ in width, so the layout is told to ask for the size
    // again.
    m_copyMessage->updateGeometry();
    m_versionsOpacity->setOpacity(m_includeVersions->isChecked() ? 1.0 : 0.5);
    const QString app = m_mailApp ? m_mailApp->name : tr("Mail");
    m_sentText->setText(tr("Your message is open in %1. Press Send there and it comes straight to us.").arg(app));
    // Comes after the page switch above, so Done is on show when it takes the focus. It becomes
    // the default button only now, which lets Enter close the sheet.
    if (m_phase == Phase::sent) {
        m_done->setDefault(true);
        m_done->setFocus();
    }
    // Has to come last, as the height depends on which parts are visible and on their texts.
    fitHeightToWidth(this, kWidth);
}

void FeedbackSheet::restyle()
{
    // The editor's rounded box: the text background inside a line of the canvas.
    const Look look = lookOf(this);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; "
                                           "padding: 6px; }")
                                .arg(Theme::tileFill.resolve(look).name(), Theme::canvasLine.resolve(look).name()));
}

void FeedbackSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The editor test covers a palette change that arrives before composeLayout() has made the
    // editor.
    if (event->type() == QEvent::PaletteChange && m_editor)
        restyle();
}

} // namespace sorvik

#include "moc_FeedbackSheet.cpp"
