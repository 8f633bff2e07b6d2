/*
 * Builds the small widgets that stand in for, or sit above, a page's content: a message, a
 * progress row, a banner and a spinner. Each call makes a new widget without a parent and keeps no
 * pointer to it, so the caller takes it over, usually by adding it to a layout.
 */
#include "Disk_Sorvik/files/ScanStateViews.h"

#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/states/MessageView.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// ScanStateViews is no QObject and has no tr() of its own, so this one looks texts up under a
// fixed context name.
QString tr(const char *text)
{
    return QCoreApplication::translate("ScanStateViews", text);
}

QLabel *label(const QString &text, TextStyle style, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup into a text that happens to look like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Typography::font(style));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

QWidget *ScanStateViews::message(const QString &objectName, const QString &title, const QString &text,
                                 const QList<QWidget *> &actions)
{
    auto *view = new MessageView(title, text, false, actions);
    view->setObjectName(objectName);
    return view;
}

QWidget *ScanStateViews::progressLine(ScanStore &scan, const Clock &clock)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(20, 10, 20, 10);
    row->addWidget(new ScanProgressLine(scan, clock));
    return holder;
}

QWidget *ScanStateViews::accessBanner()
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("accessBanner"));
    auto *symbol = new QLabel(banner);
    // The orange is the light look's in either appearance; the pixel ratio keeps the symbol sharp
    // on a dense screen.
    symbol->setPixmap(Icons::tinted("exclamationmark.triangle.fill", QSize(16, 16),
                                    Theme::brandOrange.resolve(Look::light), banner->devicePixelRatioF()));
    auto *text = label(tr("Full Disk Access is off, so some folders are skipped."), TextStyle::callout, false, banner);
    text->setWordWrap(true);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(symbol);
    // The stretch gives the text all the width the symbol leaves, and the text wraps within it.
    row->addWidget(text, 1);
    return banner;
}

QWidget *ScanStateViews::busy(int side)
{
    return new Spinner(side);
}

QWidget *ScanStateViews::spinner()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(holder);
    // Equal stretches above and below centre the spinner vertically; its alignment flag centres it
    // across.
    column->addStretch(1);
    column->addWidget(busy(18), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

} // namespace sorvik
