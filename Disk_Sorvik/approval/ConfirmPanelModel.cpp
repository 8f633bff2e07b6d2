/*
 * Carries one approval from asking through deleting to a final sentence, or straight to closing.
 * User actions and engine events both come in here; each is checked against the phase before it
 * changes ticks, sends an answer or closes, and changed tells the views to read the state again.
 * The buttons do nothing until arm has been called and its delay has passed.
 */
#include "Disk_Sorvik/approval/ConfirmPanelModel.h"

#include "shared/approvals/ApprovalMessage.h"

#include <QPointer>

namespace sorvik {

ConfirmPanelModel::ConfirmPanelModel(ApprovalRequest request, AskFacts facts, Executor &main, Answer answer,
                                     Close close, QObject *parent)
    : QObject(parent)
    , m_choice(std::move(request))
    , m_facts(std::move(facts))
    , m_main(main)
    , m_answer(std::move(answer))
    , m_close(std::move(close))
{ }

ConfirmPanelModel::~ConfirmPanelModel()
{
    cancelTimers();
}

void ConfirmPanelModel::cancelTimers()
{
    // Ids stay in the list after their timers fire, so some cancelled here may already have run.
    for (const auto id : m_timers)
        m_main.cancel(id);
    m_timers.clear();
    if (m_overdueTimer)
        m_main.cancel(m_overdueTimer);
    m_overdueTimer = 0;
}

void ConfirmPanelModel::changeTicks(const std::function<void(ApprovalChoice &)> &change)
{
    if (m_phase.kind != Phase::Kind::asking)
        return;
    // Comparing with a copy keeps changed silent when nothing moved.
    const ApprovalChoice before = m_choice;
    change(m_choice);
    if (m_choice != before)
        Q_EMIT changed();
}

void ConfirmPanelModel::toggleRow(std::int64_t row)
{
    changeTicks([row](ApprovalChoice &choice) { choice.toggleRow(row); });
}

void ConfirmPanelModel::toggleTask(const std::string &id)
{
    changeTicks([&id](ApprovalChoice &choice) { choice.toggleTask(id); });
}

void ConfirmPanelModel::setSection(ApprovalChoice::Section section, bool on)
{
    changeTicks([section, on](ApprovalChoice &choice) { choice.set(section, on); });
}

void ConfirmPanelModel::arm()
{
    m_timers.push_back(m_main.postAfter(kArmDelay, [self = QPointer(this)] {
        if (!self || self->m_armed)
            return;
        self->m_armed = true;
        Q_EMIT self->changed();
    }));
}

void ConfirmPanelModel::deleteTicked()
{
    if (!m_armed || m_declined || m_phase.kind != Phase::Kind::asking || !m_choice.hasSelection())
        return;
    // The phase leaves asking below, so a second click finds the guard closed and sends no second
    // answer.
    m_answer(m_choice.answer());
    m_overdueTimer = m_main.postAfter(kOverdueDelay, [self = QPointer(this)] {
        if (!self || self->m_phase.kind != Phase::Kind::deleting)
            return;
        self->m_overdue = true;
        Q_EMIT self->changed();
    });
    setPhase({ Phase::Kind::deleting, {} });
}

void ConfirmPanelModel::decline()
{
    if (!m_armed || m_declined || m_phase.kind != Phase::Kind::asking)
        return;
    // The phase stays asking after a decline, so this flag is what stops a second answer. It is
    // set before the callbacks run.
    m_declined = true;
    m_answer(ApprovalMessage::answer(std::nullopt, {}));
    m_close();
}

void ConfirmPanelModel::dismiss()
{
    if (m_phase.kind == Phase::Kind::deleting && m_overdue)
        m_close();
}

void ConfirmPanelModel::handle(const ApprovalConnection::Event &event)
{
    if (event.kind == ApprovalConnection::Event::Kind::outcome) {
        if (event.outcome.declined)
            m_close();
        else
            finish(event.outcome.summary());
        return;
    }
    // Any event but an outcome lands here. While asking, the panel closes without a word; after
    // finish, the sentence and its timer are left alone.
    switch (m_phase.kind) {
    case Phase::Kind::asking:
        m_close();
        break;
    case Phase::Kind::deleting:
        finish(std::string(kStoppedMessage));
        break;
    case Phase::Kind::finished:
        break;
    }
}

// A second call two seconds after the first replaces the sentence, yet the panel still closes
// three seconds after the first.
void ConfirmPanelModel::finish(std::string message)
{
    setPhase(Phase::finished(std::move(message)));
    // Every sentence schedules its own close; the first one due closes the panel.
    m_timers.push_back(m_main.postAfter(kCloseDelay, [self = QPointer(this)] {
        if (self)
            self->m_close();
    }));
}

void ConfirmPanelModel::setPhase(Phase phase)
{
    // Leaving the deleting phase drops the overdue timer and flag together, so Close is not
    // offered beside a final sentence.
    if (phase.kind != Phase::Kind::deleting) {
        if (m_overdueTimer)
            m_main.cancel(m_overdueTimer);
        m_overdueTimer = 0;
        m_overdue = false;
    }
    m_phase = std::move(phase);
    Q_EMIT changed();
}

} // namespace sorvik

#include "moc_ConfirmPanelModel.cpp"
