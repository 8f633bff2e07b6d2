/*
 * Shows one summary row: a fixed title over a line of folder names, with the total size at the
 * right. The constructor builds the labels empty, and show() fills them from an UnlistedSpace,
 * using foldersLine() for the folder text.
 */
#include "Disk_Sorvik/devdata/UnlistedRow.h"

#include "Disk_Sorvik/devdata/ElidedPathLabel.h"
#include "Disk_Sorvik/devdata/HomePath.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {

UnlistedRow::UnlistedRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("findings.unlisted"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 4, 20, 4);
    row->setSpacing(12);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new ThemedLabel(QStringLiteral("Not listed: installed tools and plugins"), TextStyle::body,
                                      Theme::inkSecondary));
    m_folders = new ElidedPathLabel({}, TextStyle::callout, Theme::muted);
    column->addWidget(m_folders);
    m_size = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    row->addLayout(column, 1);
    row->addWidget(m_size, 0, Qt::AlignTop);
}

QString UnlistedRow::foldersLine(const UnlistedSpace &unlisted, const QString &home)
{
    // The slash keeps a sibling from matching. With home "/home/ann", "/home/ann/.cargo" becomes
    // "~/.cargo", while "/home/annex" stays whole.
    const QString prefix = home + QLatin1Char('/');
    QStringList parts;
    for (const Breakdown::UnlistedFolder &folder : unlisted.folders) {
        QString path = QString::fromStdString(PathText::shown(folder.path.display));
        if (path.startsWith(prefix))
            path = QLatin1Char('~') + path.mid(home.size());
        parts << path + QLatin1Char(' ') + QString::fromStdString(Format::bytes(folder.allocatedBytes));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

void UnlistedRow::show(const UnlistedSpace &unlisted)
{
    const QString line = foldersLine(unlisted, HomePath::home());
    m_folders->setFullText(line);
    // The label may cut the line to its width, so the tooltip carries all of it.
    m_folders->setToolTip(line);
    // With no folders the line is hidden and takes no space under the title.
    m_folders->setVisible(!unlisted.folders.empty());
    m_size->showText(QString::fromStdString(Format::bytes(unlisted.bytes)));
    // Reads the size back from the label, so it has to come after showText().
    setAccessibleName(QStringLiteral("Not listed: installed tools and plugins, ") + m_size->text());
}

} // namespace sorvik

#include "moc_UnlistedRow.cpp"
