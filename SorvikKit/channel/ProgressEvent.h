/*
 * Decodes one JSON progress object into a plain value that can be compared and passed between
 * threads by copy. The fromJson() overload for the event reads its phase through the overload for
 * the enum, which looks the name up in kProgressPhaseNames; rawValue() uses the same table in the
 * other direction. Nothing here keeps state between lines, so an event describes only what its own
 * line carried.
 */
#pragma once
// A progress line of a long command: the phase, the time spent, and whichever counters the phase carries.

#include "shared/core/JsonDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct ProgressEvent
{
    // A new phase needs an enumerator here, a row in kProgressPhaseNames and a larger array size
    // there.
    enum class Phase {
        LoadingCache,
        ReplayingChanges,
        Walking,
        Summarizing,
        Saving,
        Hashing,
        Deleting,
        Maintaining,
        Downloading,
        Verifying,
        Other,
    };

    Phase phase = Phase::Other;
    std::uint64_t elapsedMs = 0;
    // An empty counter means that the line did not carry it, which differs from a counter that is
    // present and 0. Code that shows a share done must check that both the done and the total
    // value are there.
    std::optional<std::uint64_t> directoriesRead;
    std::optional<std::uint64_t> filesSeen;
    std::optional<std::uint64_t> allocatedBytes;
    std::optional<std::uint64_t> filesDone;
    std::optional<std::uint64_t> filesTotal;
    std::optional<std::uint64_t> bytesRead;
    std::optional<std::uint64_t> bytesTotal;
    std::optional<std::uint64_t> itemsDone;
    std::optional<std::uint64_t> itemsTotal;
    std::optional<std::uint64_t> bytesFreed;
    std::optional<std::string> task;
    std::optional<std::uint64_t> tasksDone;
    std::optional<std::uint64_t> tasksTotal;
    std::optional<std::uint64_t> bytesDone;

    // Compares the counters as optionals too, so an absent filesDone is not equal to 0.
    bool operator==(const ProgressEvent &) const = default;
};

inline constexpr std::array<json::EnumName<ProgressEvent::Phase>, 11> kProgressPhaseNames { {
    { "loading_cache", ProgressEvent::Phase::LoadingCache },
    { "replaying_changes", ProgressEvent::Phase::ReplayingChanges },
    { "walking", ProgressEvent::Phase::Walking },
    { "summarizing", ProgressEvent::Phase::Summarizing },
    { "saving", ProgressEvent::Phase::Saving },
    { "hashing", ProgressEvent::Phase::Hashing },
    { "deleting", ProgressEvent::Phase::Deleting },
    { "maintaining", ProgressEvent::Phase::Maintaining },
    { "downloading", ProgressEvent::Phase::Downloading },
    { "verifying", ProgressEvent::Phase::Verifying },
    { "other", ProgressEvent::Phase::Other },
} };

inline std::string_view rawValue(ProgressEvent::Phase phase)
{
    return json::enumRaw(phase, kProgressPhaseNames);
}

inline void fromJson(const json::Json &value, ProgressEvent::Phase &out)
{
    // Other is the fallback handed to the lookup, and it also has a row of its own under "other".
    out = json::lenientEnum(value, kProgressPhaseNames, ProgressEvent::Phase::Other);
}

inline void fromJson(const json::Json &value, ProgressEvent &out)
{
    using json::optional;
    using json::required;
    using U64 = std::uint64_t;
    json::requireObject(value, "ProgressEvent");
    // The phase and the elapsed time are read as required keys; the counters and the task below
    // are read as optional ones.
    out.phase = required<ProgressEvent::Phase>(value, "phase");
    out.elapsedMs = required<U64>(value, "elapsed_ms");
    out.directoriesRead = optional<U64>(value, "directories_read");
    out.filesSeen = optional<U64>(value, "files_seen");
    out.allocatedBytes = optional<U64>(value, "allocated_bytes");
    out.filesDone = optional<U64>(value, "files_done");
    out.filesTotal = optional<U64>(value, "files_total");
    out.bytesRead = optional<U64>(value, "bytes_read");
    out.bytesTotal = optional<U64>(value, "bytes_total");
    out.itemsDone = optional<U64>(value, "items_done");
    out.itemsTotal = optional<U64>(value, "items_total");
    out.bytesFreed = optional<U64>(value, "bytes_freed");
    out.task = optional<std::string>(value, "task");
    out.tasksDone = optional<U64>(value, "tasks_done");
    out.tasksTotal = optional<U64>(value, "tasks_total");
    out.bytesDone = optional<U64>(value, "bytes_done");
}

} // namespace sorvik
