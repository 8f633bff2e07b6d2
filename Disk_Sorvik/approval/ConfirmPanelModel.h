#pragma once
// The state of one approval panel: the engine's request with the user's ticks, where the conversation
// stands (asking, deleting, finished with a sentence), whether the buttons work yet, and who asked.
// It decides when an answer goes to the engine and when the panel goes away, through the two actions
// the queue gives it: write one answer line, and close the panel with its connection.

#include "Disk_Sorvik/approval/AskFacts.h"
#include "SorvikKit/approvals/ApprovalChoice.h"
#include "SorvikKit/approvals/ApprovalConnection.h"
#include "shared/core/Executor.h"

#include <QObject>

#include <functional>
#include <string>
#include <string_view>

namespace sorvik {

class ConfirmPanelModel : public QObject
{
    Q_OBJECT
public:
    // The buttons work only this long after the panel appeared, so a click meant for another window
    // cannot answer.
    static constexpr Executor::Duration kArmDelay { 1'000 };
    // How long the final sentence stays before the panel closes.
    static constexpr Executor::Duration kCloseDelay { 3'000 };
    // How long the engine may delete without a word before the panel offers to close.
    static constexpr Executor::Duration kOverdueDelay { 30'000 };
    static constexpr std::string_view kStoppedMessage =
        "The command stopped before it said how it went; its result has the details.";

    struct Phase
    {
        enum class Kind { asking, deleting, finished };
        Kind kind = Kind::asking;
        std::string message; // the final sentence, when finished

        static Phase finished(std::string message) { return { Kind::finished, std::move(message) }; }
        bool operator==(const Phase &) const = default;
    };

    using Answer = std::function<void(std::string_view line)>;
    using Close = std::function<void()>;

    ConfirmPanelModel(ApprovalRequest request, AskFacts facts, Executor &main, Answer answer, Close close,
                      QObject *parent = nullptr);
    ~ConfirmPanelModel() override;

    const ApprovalChoice &choice() const { return m_choice; }
    const Phase &phase() const { return m_phase; }
    bool isArmed() const { return m_armed; }
    // Deleting, and the engine has said nothing for kOverdueDelay: the user may close the panel.
    bool isOverdue() const { return m_overdue; }
    const Requester &requester() const { return m_facts.requester; }
    bool rowIsFile(std::size_t row) const { return row < m_facts.rowIsFile.size() && m_facts.rowIsFile[row]; }

    // The user's ticks; they change only while the panel asks.
    void toggleRow(std::int64_t row);
    void toggleTask(const std::string &id);
    void setSection(ApprovalChoice::Section section, bool on);

    // Makes the buttons work kArmDelay from now.
    void arm();
    // The primary button: sends the ticked rows and tasks, then waits for the engine.
    void deleteTicked();
    // "Don't Delete": sends the declining answer and closes.
    void decline();
    // The Close button of an overdue deletion.
    void dismiss();
    // What the engine said on this panel's connection.
    void handle(const ApprovalConnection::Event &event);
    // Shows the final sentence and closes kCloseDelay later.
    void finish(std::string message);

Q_SIGNALS:
    void changed();

private:
    void changeTicks(const std::function<void(ApprovalChoice &)> &change);
    void setPhase(Phase phase);
    void cancelTimers();

    ApprovalChoice m_choice;
    AskFacts m_facts;
    Executor &m_main;
    Answer m_answer;
    Close m_close;
    Phase m_phase;
    bool m_armed = false;
    bool m_overdue = false;
    // The one answer of a panel was a decline; the panel is closing.
    bool m_declined = false;
    std::vector<Executor::TimerId> m_timers;
    Executor::TimerId m_overdueTimer = 0;
};

} // namespace sorvik
