#pragma once
// The window of the Help menu's "Acknowledgements": the credits of the components the app and its engine
// are built with, from two Markdown files shipped inside the app, drawn as styled read-only text. One
// window for the app's life: closing hides it, and the next request brings it back as it was.

#include "shared/text/MarkdownBlock.h"

#include <QWidget>

#include <functional>

class QTextBrowser;
class QTextCursor;
class QTextDocument;

namespace sorvik {

enum class Look;

class AcknowledgementsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize { 640, 560 };
    static constexpr QSize kMinimumSize { 480, 360 };
    // The two files, in the order they are shown; a missing one is left out.
    static const QStringList &resources();

    // saveFrame: keeps the window's frame for the next run (none: it is not kept).
    AcknowledgementsWindow(QByteArray savedFrame = {}, std::function<void(const QByteArray &)> saveFrame = {},
                           QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

    // The text of the given Markdown files, drawn for a look.
    static void render(QTextDocument &document, const QStringList &files, Look look);
    // One block appended to the text at the cursor.
    static void appendBlock(QTextCursor &cursor, const MarkdownBlock &block, Look look);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();

    QTextBrowser *m_browser;
    std::function<void(const QByteArray &)> m_saveFrame;
};

} // namespace sorvik
