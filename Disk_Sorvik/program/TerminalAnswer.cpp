/*
 * Checks the arguments for a help or version option and writes the answer to the given stream. A
 * status of 0 tells the caller to exit, while an empty result lets the launch go on.
 */
#include "Disk_Sorvik/program/TerminalAnswer.h"

#include "Disk_Sorvik/app/BuildInfo.h"
#include "shared/links/DeepLink.h"

#include <algorithm>

namespace sorvik {
namespace {

bool given(const std::vector<std::string> &arguments, std::initializer_list<std::string_view> names)
{
    // Whole arguments are compared, so "--version=1" does not match "--version".
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string &argument) {
        return std::find(names.begin(), names.end(), argument) != names.end();
    });
}

void printHelp(std::ostream &out)
{
    out << "usage: disk-sorvik [link...]\n\n"
           "Shows what fills your disk and cleans up what you choose. One app runs per user: a later\n"
           "launch hands its links to the running app and exits.\n\nlinks:\n";
    // Links come from the deeplink list, so one added there appears here without an edit.
    for (const DeepLink link : deeplink::allCases)
        out << "  " << deeplink::url(link) << '\n';
    out << "\n  --background  start without a window: refresh the desktop widget's figures as the link\n"
           "                asks, then quit unless the window was opened meanwhile (the monitor uses it)\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n";
}

} // namespace

std::optional<int> answerOnTerminal(const std::vector<std::string> &arguments, std::ostream &out)
{
    // One match anywhere is enough, even among links, and help wins when both options are given.
    if (given(arguments, { "--help", "-h" })) {
        printHelp(out);
        return 0;
    }
    if (given(arguments, { "--version" })) {
        out << "disk-sorvik " << BuildInfo::version << '\n';
        return 0;
    }
    return std::nullopt;
}

} // namespace sorvik
