/*
 * Puts a label, a shortened path, a copy button and an optional note on one line, with a context
 * menu for the path. The shown text has the home folder as "~", while the copy button, the menu
 * and the callback work with the full path in m_path. The menu is built anew each time it is asked
 * for, so it follows what is on disk at that moment.
 */
#include "Disk_Sorvik/devdata/FactLine.h"

#include "Disk_Sorvik/devdata/ElidedPathLabel.h"
#include "Disk_Sorvik/devdata/HomePath.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>

namespace sorvik {

FactLine::FactLine(const QString &label, const QString &path, const std::optional<QString> &trailing, bool dimmed,
                   ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_showInFiles(std::move(showInFiles))
{
    setObjectName(QStringLiteral("factLine"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *title = new ThemedLabel(label, TextStyle::callout, Theme::inkSecondary);
    title->setFixedWidth(kLabelWidth);
    row->addWidget(title, 0, Qt::AlignBaseline);

    auto *value = new QHBoxLayout;
    value->setSpacing(6);
    m_shown = new ElidedPathLabel(HomePath::tilde(path), TextStyle::callout, dimmed ? Theme::inkSecondary : Theme::ink);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Typography::pixelSize(TextStyle::callout));
    m_shown->setFont(mono);
    m_shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable text would bring QLabel's own menu. NoContextMenu passes the request to the
    // parent, so a right click on the path opens this row's menu.
    m_shown->setContextMenuPolicy(Qt::NoContextMenu);
    // The path keeps its natural width, so the copy button stays right after it; the note takes what is
    // left and shortens first, the path only when the line has no room for it either.
    m_shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    value->addWidget(m_shown);
    m_copy = new CopyButton(QStringLiteral("Copy Path"), path);
    value->addWidget(m_copy);
    if (trailing) {
        auto *note = new ElidedPathLabel(*trailing, TextStyle::callout, Theme::inkSecondary);
        m_trailing = note;
        value->addWidget(note, 1);
    } else {
        // Takes the spare width in the note's place, so the path and button stay at the left.
        value->addStretch(1);
    }
    row->addLayout(value, 1);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &FactLine::showMenu);
}

QStringList FactLine::menuItems() const
{
    QStringList items;
    // exists() follows links and is false for one whose target is gone. isSymLink() looks at the
    // link itself, so a broken link can still be shown.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink())
        items << QStringLiteral("Show in Files");
    items << QStringLiteral("Copy Path");
    return items;
}

void FactLine::showMenu(const QPoint &at)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this method; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &item : menuItems()) {
        // Items are told apart by their text, so it must match the one in menuItems().
        if (item == QStringLiteral("Copy Path"))
            menu->addAction(item, this, [this] { QApplication::clipboard()->setText(m_path); });
        else
            menu->addAction(item, this, [this] {
                if (m_showInFiles)
                    m_showInFiles(m_path);
            });
    }
    menu->popup(mapToGlobal(at));
}

} // namespace sorvik

#include "moc_FactLine.cpp"
