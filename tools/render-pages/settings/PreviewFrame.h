#pragma once
// A render that owns its own app model: the content built from the model's stores sits on the page canvas,
// and the render is ready once the stores have settled.

#include "tools/render-pages/window/FixtureApp.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace sorvik::render {

class PreviewFrame : public QWidget
{
    Q_OBJECT
public:
    using Prepare = std::function<void(FixtureApp &)>;
    using Settled = std::function<bool(FixtureApp &)>;
    using Build = std::function<QWidget *(FixtureApp &)>;

    // width: the content's width; its height is what it needs at that width (at least minimumHeight).
    PreviewFrame(std::unique_ptr<FixtureApp> app, Prepare prepare, Settled settled, Build build, int width,
                 int minimumHeight = 0);
    ~PreviewFrame() override;

    FixtureApp &app() { return *m_app; }
    // Builds the content once the stores settled; false until then.
    bool ready();

private:
    std::unique_ptr<FixtureApp> m_app;
    Settled m_settled;
    Build m_build;
    int m_width;
    int m_minimumHeight;
    QWidget *m_content = nullptr;
};

} // namespace sorvik::render
