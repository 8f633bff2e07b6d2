#pragma once
// Asking the user before a deletion that was not confirmed with --yes: over the running app's approval
// socket when it listens, else on the terminal; refused when there is neither. Only what the answer
// ticks may then be deleted or run, and the outcome is reported back to the app.

#include "engine/core/CommandContext.h"
#include "shared/approvals/ApprovalClient.h"
#include "shared/approvals/ApprovalOutcome.h"
#include "shared/approvals/ApprovalRequest.h"

#include <optional>
#include <set>
#include <string>

namespace sorvik::engine {

class ApprovalGate
{
public:
    // Asks; none when nobody could be asked, with the reason in refusal.
    static std::optional<ApprovalGate> ask(const CommandContext &ctx, const ApprovalRequest &request, Answer &refusal);

    bool approved() const { return m_approved; }
    bool rowApproved(std::size_t index) const { return m_rows.count(index) > 0; }
    bool taskApproved(const std::string &id) const { return m_tasks.count(id) > 0; }
    std::size_t approvedRowCount() const { return m_rows.size(); }

    // Reports the outcome to the app (nothing to send for a terminal answer) and ends the conversation.
    void finish(const ApprovalOutcome &outcome);

    // The answer for a declined request.
    static Answer declinedAnswer();
    // What a deletion's answer reports back to the app: the bytes freed and the items not deleted.
    static ApprovalOutcome outcomeOf(const Answer &answer);

private:
    ApprovalGate() = default;

    bool m_approved = false;
    std::set<std::size_t> m_rows;
    std::set<std::string> m_tasks;
    std::optional<ApprovalClient> m_client;
};

} // namespace sorvik::engine
