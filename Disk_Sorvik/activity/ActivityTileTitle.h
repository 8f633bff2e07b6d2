#pragma once
// The heading of a tile or card of the activity page: its title in the headline style and the default
// text colour.

#include <QLabel>

namespace sorvik {

class ActivityTileTitle : public QLabel
{
    Q_OBJECT
public:
    explicit ActivityTileTitle(const QString &title, QWidget *parent = nullptr);
};

} // namespace sorvik
