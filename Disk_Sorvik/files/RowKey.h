#pragma once
// What a key does on a row of the file tables (Large Files, Search): Space previews the selected row and
// Return (or Enter) ticks it, both without a modifier; any other key is the table's own.

#include <QKeyEvent>

namespace sorvik {

enum class RowKey { other, preview, tick };

inline RowKey rowKeyOf(const QKeyEvent &event)
{
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return RowKey::other;
    switch (event.key()) {
    case Qt::Key_Space:
        return RowKey::preview;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return RowKey::tick;
    default:
        return RowKey::other;
    }
}

} // namespace sorvik
