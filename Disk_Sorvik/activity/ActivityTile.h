#pragma once
// The frame of the activity page's three tiles: a card whose column starts with the tile's title, 6 px
// between its parts, its content at the top. The grid stretches it to its column and row.

#include "SorvikUI/theme/CardFrame.h"

namespace sorvik {

class ActivityTile : public CardFrame
{
    Q_OBJECT
public:
    explicit ActivityTile(const QString &title, QWidget *parent = nullptr);

protected:
    // Adds the tile's parts below the title, in order.
    void add(QWidget *part);
    void add(QLayout *part);
    // Keeps the content at the top once every part is added.
    void finish();
};

} // namespace sorvik
