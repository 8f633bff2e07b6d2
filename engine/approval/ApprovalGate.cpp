/*
 * Gets consent for a deletion and keeps what was granted. ask tries the app's socket first and
 * turns to the terminal only when no connection is made; once connected, a broken conversation
 * ends in a refusal, not in a second question. The granted row indexes and task ids stay in the
 * gate for the caller to check. For an answer from the app the gate also keeps the client, so that
 * finish can report over the same connection.
 */
#include "engine/approval/ApprovalGate.h"

#include "engine/core/TerminalText.h"
#include "engine/upkeep/SystemCheckup.h"
#include "shared/approvals/ApprovalSocketPath.h"

#include <cstdio>

namespace sorvik::engine {

namespace {

// The question for a person at the terminal: every row and task, then yes or no for the ticked ones.
std::string terminalQuestion(const ApprovalRequest &request)
{
    std::string text = "sorvik " + request.command + " wants to delete:\n";
    std::uint64_t total = 0;
    for (const auto &row : request.rows) {
        // The same test picks the rows that a yes approves in ask, so the total shown matches what
        // is granted.
        if (!row.ticked && !row.fixed)
            continue;
        text += "  " + TerminalText::escaped(row.path) + "  (" + byteText(row.allocatedBytes) + ")\n";
        total += row.allocatedBytes;
    }
    // Rows that start unticked can be ticked only in the app's panel: here they stay.
    for (const auto &row : request.rows) {
        if (!row.ticked && !row.fixed)
            text += "  stays (unticked): " + TerminalText::escaped(row.path) + "\n";
    }
    for (const auto &task : request.tasks)
        text += "  run: " + TerminalText::escaped(task.title) + "\n";
    for (const auto &stay : request.stays)
        text += "  stays: " + TerminalText::escaped(stay.path) + " (" + TerminalText::escaped(stay.note) + ")\n";
    text += "Delete " + byteText(total) + "? [y/N] ";
    return text;
}

} // namespace

std::optional<ApprovalGate> ApprovalGate::ask(const CommandContext &ctx, const ApprovalRequest &request, Answer &refusal)
{
    ApprovalGate gate;
    // The app first: it shows the request in its approval panel.
    if (const auto dataDir = ApprovalSocketPath::dataDirectory(ctx.environment)) {
        if (const auto path = ApprovalSocketPath::socketPath(*dataDir, ctx.environment)) {
            if (auto client = ApprovalClient::connect(*path)) {
                if (!client->ask(request)) {
                    refusal = Answer::failed("approval_failed", "Disk Sorvik closed the approval request.");
                    return std::nullopt;
                }
                const auto answer = client->readAnswer();
                if (!answer) {
                    refusal = Answer::failed("approval_failed", "Disk Sorvik ended the approval without an answer.");
                    return std::nullopt;
                }
                // Rows and tasks from the app are stored even when this is false, so callers have
                // to check approved() as well.
                gate.m_approved = answer->approved;
                for (const auto row : answer->rows) {
                    // Drops indexes outside the rows that were sent. The sign is tested first
                    // because a negative number would become a huge size_t.
                    if (row >= 0 && static_cast<std::size_t>(row) < request.rows.size())
                        gate.m_rows.insert(static_cast<std::size_t>(row));
                }
                for (const auto &task : answer->tasks) {
                    // An id counts only if this request offered it.
                    for (const auto &offered : request.tasks)
                        if (offered.id == task)
                            gate.m_tasks.insert(task);
                }
                gate.m_client = std::move(client);
                return gate;
            }
        }
    }
    if (!ctx.confirm) {
        refusal = Answer::failed("approval_unavailable",
                                 "Disk Sorvik isn't running to approve this, and there is no terminal to ask. "
                                 "Open Disk Sorvik and try again.");
        return std::nullopt;
    }
    const auto yes = ctx.confirm(terminalQuestion(request));
    // No answer at all counts as a no.
    gate.m_approved = yes.value_or(false);
    if (gate.m_approved) {
        for (std::size_t i = 0; i < request.rows.size(); ++i) {
            if (request.rows[i].ticked || request.rows[i].fixed)
                gate.m_rows.insert(i);
        }
        for (const auto &task : request.tasks)
            gate.m_tasks.insert(task.id);
    }
    return gate;
}

void ApprovalGate::finish(const ApprovalOutcome &outcome)
{
    // Returns at once after a terminal answer, and on a second call too, since the client is
    // dropped below.
    if (!m_client)
        return;
    m_client->done(outcome);
    m_client->finish();
    m_client.reset();
}

Answer ApprovalGate::declinedAnswer()
{
    Answer a = Answer::failed("declined", "Nothing was deleted: the request was declined.");
    a.humanText = a.errors.front().message;
    return a;
}

ApprovalOutcome ApprovalGate::outcomeOf(const Answer &answer)
{
    ApprovalOutcome outcome;
    // The conditional yields a copy whose life the reference extends. Without results in the
    // payload the object is empty, and the outcome reports no bytes and no items.
    const Json &results = answer.payload.contains("results") ? answer.payload["results"] : Json::object();
    outcome.freedBytes = results.value("freed_bytes", std::uint64_t{0});
    for (const auto &item : results.value("items", Json::array())) {
        // Refused, skipped and failed items all count as not deleted. Each item must carry an
        // outcome object, as it is read without a check.
        if (item["outcome"].value("result", "") != "deleted")
            ++outcome.notDeleted;
    }
    return outcome;
}

} // namespace sorvik::engine
