/*
 * Keeps one page widget in step with the navigation's selection. Each change runs follow(), which
 * drops the old page, asks the lookup for the new one's factory, puts the result in the layout and
 * then emits pageChanged. The context and the navigation are held by reference and must outlive
 * the host.
 */
#include "Disk_Sorvik/shell/PageHost.h"

#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/core/Log.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {
namespace {

const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "window");
    return instance;
}

} // namespace

PageHost::PageHost(PageContext &context, NavigationModel &navigation, PageLookup pages, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_navigation(navigation)
    , m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("pageHost"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_navigation, &NavigationModel::selectionChanged, this, &PageHost::follow);
    // selectionChanged reports only later changes, so the first page is made by hand. Nobody can
    // be connected to pageChanged yet, so an owner reads page() after construction.
    follow();
}

void PageHost::follow()
{
    const SidebarItem item = m_navigation.selection().value_or(SidebarItem::overview);
    // m_shown starts as overview, so without m_hasShown a first call for the overview would return
    // here and leave the canvas bare.
    if (m_hasShown && item == m_shown)
        return;
    m_hasShown = true;
    m_shown = item;
    if (m_page) {
        // Later, not now: the switch may come from a control on the page itself.
        m_page->hide();
        m_page->deleteLater();
    }
    const PageFactory make = m_pages ? m_pages(item) : PageFactory();
    m_page = make ? make(m_context) : nullptr;
    const auto title = sidebar::title(item);
    if (m_page) {
        // Screen readers tell which page the content belongs to by its sidebar title.
        if (m_page->accessibleName().isEmpty())
            m_page->setAccessibleName(QString::fromUtf8(title.data(), qsizetype(title.size())));
        layout()->addWidget(m_page);
    }
    log().debug("Page: " + std::string(title) + (m_page ? "" : " (not in this build)"));
    Q_EMIT pageChanged();
}

void PageHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.resolve(this));
}

} // namespace sorvik

#include "moc_PageHost.cpp"
