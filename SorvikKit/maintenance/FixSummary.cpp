/*
 * Reduces the outcomes of a fix run to one sentence by counting them in four groups. A run where
 * all were fixed and one with nothing to fix get a sentence of their own; other mixes list the
 * groups that are not zero.
 */
#include "SorvikKit/maintenance/FixSummary.h"

#include <utility>

namespace sorvik {

std::string FixSummary::of(const std::vector<FixOutcome> &fixes)
{
    int fixed = 0, failed = 0, skipped = 0, fine = 0;
    for (const auto &fix : fixes) {
        switch (fix.result) {
        case TaskOutcome::Result::done:
            ++fixed;
            break;
        case TaskOutcome::Result::skipped:
            ++skipped;
            break;
        case TaskOutcome::Result::unchanged:
            ++fine;
            break;
        case TaskOutcome::Result::failed:
        case TaskOutcome::Result::other:
            ++failed;
            break;
        }
    }
    // The test for more than zero sends an empty list on to the next case, since zero fixed would
    // equal its size.
    if (fixed > 0 && fixed == int(fixes.size()))
        return fixed == 1 ? "The fix worked" : "All " + std::to_string(fixed) + " fixes worked";
    if (fixed == 0 && failed == 0 && skipped == 0)
        return "Nothing needed fixing";
    std::string text;
    for (const auto &[count, word] : { std::pair { fixed, "fixed" }, std::pair { failed, "failed" },
                                       std::pair { skipped, "skipped" }, std::pair { fine, "already fine" } }) {
        if (count == 0)
            continue;
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word;
    }
    return text;
}

} // namespace sorvik
