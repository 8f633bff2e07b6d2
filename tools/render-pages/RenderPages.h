#pragma once
// The render-pages run: reads the command line, renders what it selects in the chosen looks and
// reports every failure and every message Qt warned with, so a run with either exits non-zero.

#include "tools/render-pages/RenderList.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace sorvik::render {

struct RenderOptions
{
    QString out;
    std::vector<Look> looks { Look::light, Look::dark };
    int scale = 1;
    QString only; // a prefix of "<view>-<state>"

    // Nothing, after printing why, for a command line that is not understood.
    static std::optional<RenderOptions> parse(const QStringList &arguments);
    static const char *usage();
};

// Run inside a QApplication; returns the process's exit status.
int renderPages(const RenderOptions &options);

// Collects Qt's warnings from the moment it is installed.
void installWarningCounter();
int warningCount();

} // namespace sorvik::render
