#pragma once
// A piece of the kit on the page canvas with some room around it, so a render shows it as it sits on
// a page.

#include <QString>

class QWidget;

namespace sorvik::render {

// Takes ownership of content; a non-empty caption is written above it in the secondary text colour.
QWidget *stage(QWidget *content, const QString &caption = {}, int margin = 24);

} // namespace sorvik::render
