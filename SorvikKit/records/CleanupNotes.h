#pragma once
// What a finished deletion says under its summary about the items it was asked for and kept: the copies
// kept as the last of their sets, the items the scan no longer describes, the apps that held files. One
// text for every deletion bar and the Overview's clean card.

#include "SorvikKit/records/CleanupResult.h"
#include "shared/text/FormatContext.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class CleanupNotes
{
public:
    CleanupNotes() = delete;

    // Items kept because they changed since the scan, folders kept or partly deleted because new files
    // appeared in them after it; ends by asking for a new scan.
    static std::optional<std::string> changed(const CleanupResult &result, const FormatContext &context = {});
    // Every note in the order the bars show them: a disk that gained much less than was deleted, kept
    // copies, what changed since the scan, the apps that held files ("... Quit it and <action>.").
    static std::optional<std::string> kept(const CleanupResult &result, std::string_view action,
                                           const FormatContext &context = {});
};

} // namespace sorvik
