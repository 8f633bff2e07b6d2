#pragma once
// What the engine asks the user to approve: the files and folders it would delete, the maintenance tasks it
// would run, and the items it leaves in place. Carried by the first line of an approval connection.

#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct ApprovalRequest
{
    // How the engine classes a row; decides the section it is shown in.
    enum class Tier { safe, review, keep, ownFile, leftover, trash, app };

    struct Row
    {
        std::string path;
        Tier tier = Tier::review;
        std::string title;
        std::optional<std::string> tool;
        std::optional<std::string> explanation;
        std::optional<std::string> regenerates;
        std::optional<std::string> note;
        std::uint64_t allocatedBytes = 0;
        bool ticked = false;
        // Always included; the user cannot untick it.
        bool fixed = false;

        bool operator==(const Row &) const = default;
    };

    struct Task
    {
        std::string id;
        std::string title;
        std::string fixes;
        std::vector<std::string> interrupts;
        bool restart = false;

        bool operator==(const Task &) const = default;
    };

    // Shown for information only; never answered.
    struct Stays
    {
        std::string path;
        std::string title;
        std::string note;
        std::uint64_t allocatedBytes = 0;
        // The path no longer exists: it has no size to show.
        bool gone = false;

        bool operator==(const Stays &) const = default;
    };

    std::string command;
    // The answer names rows by position and tasks by id, so both keep their arrival order.
    std::vector<Row> rows;
    std::vector<Task> tasks;
    std::vector<Stays> stays;

    bool operator==(const ApprovalRequest &) const = default;

    // Strict raw values: any other text gives none. Decoding a message maps unknown tiers to review instead.
    static std::optional<Tier> tierFromRaw(std::string_view raw);
    static std::string_view rawValue(Tier tier);
};

void fromJson(const json::Json &value, ApprovalRequest &out);
void fromJson(const json::Json &value, ApprovalRequest::Row &out);
void fromJson(const json::Json &value, ApprovalRequest::Task &out);
void fromJson(const json::Json &value, ApprovalRequest::Stays &out);

// The body fields of an ask message (without its head), as the engine writes them.
json::Json toJson(const ApprovalRequest &request);

} // namespace sorvik
