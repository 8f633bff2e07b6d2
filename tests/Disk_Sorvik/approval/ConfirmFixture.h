/*
 * Derives the paths and texts of rows, tasks and staying items from a title or an id, so a test
 * spells out just the values it checks, and gathers them into a "clean" request, with the asker
 * built apart by askedBy().
 */
#pragma once
// Approval requests for the panel's tests: rows of every tier, tasks and staying items, built in one line
// each.

#include "Disk_Sorvik/approval/AskFacts.h"
#include "shared/approvals/ApprovalRequest.h"

#include <string>

namespace sorvik::test {

using Tier = ApprovalRequest::Tier;

// The ticked and fixed flags are stored as given and not reconciled, so a test can pass a fixed
// row that is not ticked and see how the panel treats it.
inline ApprovalRequest::Row row(const std::string &title, Tier tier, std::uint64_t bytes, bool ticked,
                                bool fixed = false)
{
    ApprovalRequest::Row r;
    r.path = "/home/ana/" + title;
    r.tier = tier;
    r.title = title;
    r.allocatedBytes = bytes;
    r.ticked = ticked;
    r.fixed = fixed;
    return r;
}

inline ApprovalRequest::Task task(const std::string &id, std::vector<std::string> interrupts = {}, bool restart = false)
{
    return { id, "Task " + id, "Fixes " + id, std::move(interrupts), restart };
}

inline ApprovalRequest::Stays stays(const std::string &title, const std::string &note)
{
    return { "/home/ana/" + title, title, note, 4096 };
}

inline ApprovalRequest request(std::vector<ApprovalRequest::Row> rows, std::vector<ApprovalRequest::Task> tasks = {},
                               std::vector<ApprovalRequest::Stays> kept = {})
{
    return { "clean", std::move(rows), std::move(tasks), std::move(kept) };
}

// Names the asker without reading a process table; the requester's last value stays unset and the
// second member of the facts stays empty, whatever rows the request has.
inline AskFacts askedBy(const std::string &name, std::optional<std::string> agent = std::nullopt)
{
    return { Requester { name, std::move(agent), std::nullopt }, {} };
}

} // namespace sorvik::test
