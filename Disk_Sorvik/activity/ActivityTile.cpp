/*
 * Fills a card's column from the top: the constructor puts in the title, a subclass adds its parts
 * and then calls finish() last, whose stretch takes up the spare height.
 */
#include "Disk_Sorvik/activity/ActivityTile.h"

#include "Disk_Sorvik/activity/ActivityTileTitle.h"

#include <QVBoxLayout>

namespace sorvik {

ActivityTile::ActivityTile(const QString &title, QWidget *parent)
    : CardFrame(parent)
{
    content()->setSpacing(6);
    content()->addWidget(new ActivityTileTitle(title, this));
}

void ActivityTile::add(QWidget *part)
{
    content()->addWidget(part);
}

void ActivityTile::add(QLayout *part)
{
    content()->addLayout(part);
}

void ActivityTile::finish()
{
    content()->addStretch(1);
}

} // namespace sorvik

#include "moc_ActivityTile.cpp"
