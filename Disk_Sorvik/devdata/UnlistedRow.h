#pragma once
// The last row of a findings list: the space of the area that no finding lists (installed tools and
// plugins), with the first folders the engine names for it.

#include "SorvikKit/devdata/UnlistedSpace.h"

#include <QWidget>

namespace sorvik {

class ElidedPathLabel;
class ThemedLabel;

class UnlistedRow : public QWidget
{
    Q_OBJECT
public:
    explicit UnlistedRow(QWidget *parent = nullptr);

    void show(const UnlistedSpace &unlisted);
    // The folders, home as "~", each with its size, joined by " · ".
    static QString foldersLine(const UnlistedSpace &unlisted, const QString &home);

    ElidedPathLabel *folders() const { return m_folders; }
    ThemedLabel *size() const { return m_size; }

private:
    ElidedPathLabel *m_folders;
    ThemedLabel *m_size;
};

} // namespace sorvik
