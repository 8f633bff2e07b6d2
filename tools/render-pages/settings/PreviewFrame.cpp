/*
 * Shows one piece of content over a fixture app of its own, in two steps. The constructor starts
 * the engine and runs the prepare step; ready() is then called until the stores have settled, and
 * builds the content once.
 */
#include "tools/render-pages/settings/PreviewFrame.h"

#include "SorvikUI/controls/FixedWidth.h"

#include <QVBoxLayout>

namespace sorvik::render {
namespace {

constexpr int kMargin = 24;

} // namespace

PreviewFrame::PreviewFrame(std::unique_ptr<FixtureApp> app, Prepare prepare, Settled settled, Build build, int width,
                           int minimumHeight)
    : m_app(std::move(app))
    , m_settled(std::move(settled))
    , m_build(std::move(build))
    , m_width(width)
    , m_minimumHeight(minimumHeight)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_app->model.engine().start();
    if (prepare)
        prepare(*m_app);
    resize(width + 2 * kMargin, std::max(minimumHeight, 100));
}

PreviewFrame::~PreviewFrame()
{
    // The views go before the stores they show.
    delete m_content;
}

bool PreviewFrame::ready()
{
    if (m_content)
        return true;
    // An empty check counts as settled.
    if (m_settled && !m_settled(*m_app))
        return false;
    m_content = m_build(*m_app);
    layout()->addWidget(m_content);
    m_content->show();
    // The margin is added on both sides: content 720 wide gives a frame of 768.
    const int width = m_width + 2 * kMargin;
    fitHeightToWidth(this, width);
    // Raises a short frame to the minimum; a taller one keeps its fitted height.
    if (height() < m_minimumHeight)
        setFixedHeight(m_minimumHeight);
    return true;
}

} // namespace sorvik::render

#include "moc_PreviewFrame.cpp"
