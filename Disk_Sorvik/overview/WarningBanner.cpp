/*
 * Lays out a warning symbol, a wrapping sentence and a settings button in one row. The sentence
 * and the button's visibility follow the current warning, while the symbol is the same for each
 * warning and is redrawn only on a palette change. A click runs the given callback and then tells
 * the access store to expect a grant; the store is held by reference and must outlive the banner.
 */
#include "Disk_Sorvik/overview/WarningBanner.h"

#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>

namespace sorvik {

WarningBanner::WarningBanner(OverviewWarning warning, AccessStore &access, std::function<bool()> openSettings,
                             QWidget *parent)
    : QWidget(parent)
    , m_warning(warning)
    , m_access(access)
    , m_openSettings(std::move(openSettings))
    , m_symbol(new QLabel(this))
    , m_text(OverviewText::make(qtText(warning.text()), TextStyle::body, OverviewText::Tone::primary, this))
    , m_settings(new BorderedButton(tr("Open System Settings"), this))
{
    setObjectName(QStringLiteral("overview.warning"));
    m_text->setObjectName(QStringLiteral("overview.warning.text"));
    m_text->setWordWrap(true);
    m_symbol->setFixedSize(14, 14);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Top alignment keeps the symbol, and the button further down, level with the first line when
    // the sentence wraps.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addSpacing(12);
    row->addWidget(m_settings, 0, Qt::AlignTop);
    m_settings->setObjectName(QStringLiteral("overview.warning.settings"));
    PointerCursor::apply(m_settings);
    // The callback may be empty, and calling an empty std::function throws, hence the test inside.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        // Whether the settings opened or not, the user went to grant access.
        if (m_openSettings)
            m_openSettings();
        m_access.expectGrant();
    });
    m_settings->setVisible(warning.kind == OverviewWarning::Kind::accessOff);
    paintSymbol();
}

void WarningBanner::setWarning(const OverviewWarning &warning)
{
    m_warning = warning;
    m_text->setText(qtText(warning.text()));
    m_settings->setVisible(warning.kind == OverviewWarning::Kind::accessOff);
}

void WarningBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_symbol)
        paintSymbol();
    QWidget::changeEvent(event);
}

void WarningBanner::paintSymbol()
{
    // Sits on the text's first line, which is a little taller than the symbol.
    m_symbol->setContentsMargins(0, 1, 0, 0);
    // The colour is baked into the pixmap, so a new palette needs a new pixmap.
    m_symbol->setPixmap(Icons::tinted("exclamationmark.triangle.fill", QSize(14, 14), Theme::brandOrange.resolve(this),
                                      devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_WarningBanner.cpp"
