#include "Disk_Sorvik/shell/MainToolbar.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/shell/PrimaryActions.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace sorvik {

MainToolbar::MainToolbar(AppModel &model, std::string volumeName, QWidget *parent)
    : QToolBar(parent)
    , m_scope(new ScopeMenu(model.scan(), model.jobs(), volumeName, this))
    , m_primary(new PrimaryActions(model.scan(), model.engine(), model.jobs(), model.overviewLayout(),
                                   std::move(volumeName), this))
{
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    // One row of our own inside: QToolBar's layout puts its items at the top of whatever height it has,
    // while the controls belong on the bar's middle line.
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(m_scope, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_primary, 0, Qt::AlignVCenter);
    addWidget(bar);
}

void MainToolbar::paintEvent(QPaintEvent *)
{
    // Flat, in the raised paper tone, with a hairline above the page.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvasRaised.resolve(this));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::canvasLine.resolve(this));
}

} // namespace sorvik

#include "moc_MainToolbar.cpp"
