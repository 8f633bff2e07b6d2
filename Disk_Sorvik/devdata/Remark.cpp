/*
 * Shows a tinted symbol beside a sentence. The symbol is a pixmap with its colour already in it,
 * so it is made at construction and again on each palette change, and the name and tint are kept
 * for that.
 */
#include "Disk_Sorvik/devdata/Remark.h"

#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>

namespace sorvik {
namespace {

constexpr int kSymbolColumn = 40;
constexpr int kSymbolSide = 14;

} // namespace

Remark::Remark(std::string symbol, ThemeColor tint, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_tint(tint)
    , m_icon(new QLabel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The fixed column is wider than the symbol, so the sentences of stacked remarks line up at 40
    // + 8 = 48 px.
    m_icon->setFixedWidth(kSymbolColumn);
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *words = &(new ThemedLabel(text, TextStyle::callout, Theme::inkSecondary))->wrapping();
    words->setObjectName(QStringLiteral("remark"));
    row->addWidget(words, 1);
    paintSymbol();
}

void Remark::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A label does not recolour its pixmap, so without this the symbol would keep the old
    // palette's tint.
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
}

void Remark::paintSymbol()
{
    m_icon->setPixmap(
        Icons::tinted(m_symbol, QSize(kSymbolSide, kSymbolSide), m_tint.resolve(this), devicePixelRatioF()));
}

} // namespace sorvik

#include "moc_Remark.cpp"
