#pragma once
// One section of a findings page as rows of the page's list: a header row with the tool's icon, the
// title and the section's size, holding one row per finding; the Projects section holds one closed
// group per project instead, each with the project's findings.

#include "SorvikKit/devdata/FindingSection.h"
#include "SorvikKit/devdata/FindingSelection.h"

#include <QList>

class QStandardItem;

namespace sorvik {

class FindingsSection
{
public:
    FindingsSection() = delete;

    // The project's id on the items of a project's row, so open groups stay open across reloads.
    static constexpr int kProjectRole = Qt::UserRole + 2;

    static QList<QStandardItem *> items(const FindingSection &section, const FindingSelection &selection, bool enabled);

private:
    static QList<QStandardItem *> header(const QString &title, std::uint64_t bytes);
    static QList<QStandardItem *> project(const DeveloperProject &project, const FindingSelection &selection,
                                          bool enabled);
};

} // namespace sorvik
