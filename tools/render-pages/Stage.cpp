/*
 * Wraps a widget in a new page with a margin around it, adding a caption label above when there is
 * text for one. The page has no parent, so whoever receives it must delete it, and the content
 * goes with it.
 */
#include "tools/render-pages/Stage.h"

#include "SorvikUI/theme/Typography.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace sorvik::render {

QWidget *stage(QWidget *content, const QString &caption, int margin)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(10);
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, page);
        label->setFont(Typography::font(TextStyle::subheadline));
        label->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(label);
    }
    content->setParent(page);
    column->addWidget(content);
    return page;
}

} // namespace sorvik::render
