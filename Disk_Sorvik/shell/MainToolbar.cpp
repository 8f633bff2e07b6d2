#include "Disk_Sorvik/shell/MainToolbar.h"

#include "Disk_Sorvik/app/AppModel.h"
#include "Disk_Sorvik/kit/theme/Theme.h"
#include "Disk_Sorvik/shell/PrimaryActions.h"
#include "Disk_Sorvik/shell/ScopeMenu.h"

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
    setContentsMargins(8, 6, 10, 6);
    addWidget(m_scope);
    auto *space = new QWidget(this);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(space);
    addWidget(m_primary);
}

void MainToolbar::paintEvent(QPaintEvent *)
{
    // Flat, in the raised paper tone, with a hairline above the page.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvasRaised.resolve(this));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::canvasLine.resolve(this));
}

} // namespace sorvik
