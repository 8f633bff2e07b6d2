/*
 * Builds the outcome of a failed deletion and renders any outcome in two forms: a sentence for
 * people and a JSON object for the answer. Both forms read the same fields and treat an empty
 * string as absent. The reason kind links them: the JSON carries it as it is, while the words look
 * it up in a table.
 */
#include "engine/clean/CleanupOutcome.h"

#include <cstring>
#include <map>

namespace sorvik::engine {

CleanupOutcome CleanupOutcome::failedWith(int err, std::string reasonKind)
{
    CleanupOutcome o;
    o.result = "failed";
    o.errnum = err;
    // Copied into the outcome at once, since a later strerror call may overwrite the text it
    // returned.
    o.error = std::strerror(err);
    o.reasonKind = std::move(reasonKind);
    return o;
}

std::string CleanupOutcome::words() const
{
    static const std::map<std::string, std::string> notes = {
        { "lossy_path", "Its name can't be shown exactly, so it is left alone" },
        { "protected", "Disk Sorvik never deletes this folder" },
        { "invalid_path", "This is not a full path to a file or folder" },
        { "not_a_folder", "This is not a folder" },
        { "not_found", "It is no longer there" },
        { "mount_point", "Another disk or folder is mounted there, so it is left alone" },
        { "path_not_scanned", "The saved scan doesn't show it, so it can't be checked before deleting" },
        { "changed_since_scan", "It changed since the scan; scan again to see it as it is" },
        { "changed_during_delete", "It changed while it was being deleted" },
        { "appeared_since_scan",
          "New files appeared in it after the scan, so they and the folders that hold them stay" },
        { "symlink_in_path", "A folder on its way is a link, so it is left alone" },
        { "excluded", "You excluded it from cleaning" },
        { "kept_by_choice", "You left it unticked" },
        { "exclusions_damaged",
          "The list of what you excluded was damaged; exclude or un-exclude an item to start a new one" },
        { "duplicates_damaged", "The saved duplicate sets were damaged; look for duplicates again first" },
        { "no_other_copy", "It is the last copy of its set" },
        { "copies_changed",
          "Its other copies changed since the scan; scan again, and its duplicates are looked for anew" },
        { "not_offered", "No cleanup rule offers it" },
        { "not_safe", "Its rule does not rate it safe to clean" },
        { "not_in_trash", "It is not an item of the Trash" },
        { "in_use", "A program has it open" },
        { "cancelled", "The run was cancelled first" },
    };
    // Reason, detail and error are joined by colons, each only if something precedes it. Kind
    // "in_use" with detail "in use by vim" gives "A program has it open: in use by vim." A kind
    // that the table lacks still shows, by its raw name.
    std::string text;
    if (const auto it = notes.find(reasonKind); it != notes.end())
        text = it->second;
    else if (!reasonKind.empty())
        text = "It stays (" + reasonKind + ")";
    if (!reasonDetail.empty())
        text += (text.empty() ? "" : ": ") + reasonDetail;
    if (!error.empty())
        text += (text.empty() ? "" : ": ") + error;
    // An outcome with nothing to say stays empty instead of becoming a lone period, so callers can
    // test for it.
    return text.empty() ? text : text + ".";
}

Json CleanupOutcome::toJson() const
{
    Json j = Json::object();
    j["result"] = result;
    j["bytes"] = bytes;
    if (!reasonKind.empty()) {
        // Readers must accept both shapes: a plain string, or an object once there is a detail.
        if (reasonDetail.empty())
            j["reason"] = reasonKind;
        else
            j["reason"] = Json { { "kind", reasonKind }, { "detail", reasonDetail } };
    }
    if (!error.empty())
        j["error"] = error;
    if (errnum != 0)
        j["errno"] = errnum;
    return j;
}

} // namespace sorvik::engine
