/*
 * Tracks the engine's access status through asynchronous checks that end on the main executor. All
 * paths go through check, which applies the answer before it runs the completion, so follow-up
 * steps read a fresh m_status. refresh may then present the sheet, and recheckWhenActive may run
 * the grant action and check a second time. Callbacks hold a QPointer: if the store is gone when
 * one runs, it returns and the caller's done is not called.
 */
#include "SorvikKit/shell/AccessStore.h"

#include <QPointer>

namespace sorvik {

namespace {

void finish(const AccessStore::Done &done)
{
    if (done)
        done();
}

} // namespace

AccessStore::AccessStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_defaults(defaults)
    , m_main(mainThread)
{ }

void AccessStore::setSheetPresented(bool presented)
{
    if (m_sheetPresented == presented)
        return;
    m_sheetPresented = presented;
    emit sheetPresentedChanged();
}

void AccessStore::setNeedsRelaunch(bool needed)
{
    if (m_needsRelaunch == needed)
        return;
    m_needsRelaunch = needed;
    emit needsRelaunchChanged();
}

void AccessStore::check(Done done)
{
    QPointer<AccessStore> self(this);
    m_client.request<AccessEnvelope, Payload::line>(
        { "access" }, kCheckTimeout, {}, m_main, [self, done](EngineResult<Answer<AccessEnvelope>> answer) {
            if (!self)
                return;
            self->applyAnswer(answer ? std::move(answer.value().payload)
                                     : EngineResult<AccessEnvelope>(answer.error()));
            // Runs after a failed request too, so done means the check is over, not that access is
            // known.
            finish(done);
        });
}

void AccessStore::applyAnswer(const EngineResult<AccessEnvelope> &answer)
{
    // On an error the old status stays, and no signal is sent for an unchanged one.
    if (answer && answer.value().results.status != m_status) {
        m_status = answer.value().results.status;
        emit statusChanged();
    }
    if (m_status == AccessStatus::granted)
        setNeedsRelaunch(false);
}

void AccessStore::refresh(Done done)
{
    QPointer<AccessStore> self(this);
    check([self, done] {
        if (!self)
            return;
        self->presentOnce();
        finish(done);
    });
}

void AccessStore::presentOnce()
{
    // An engine that could not tell (unknown) gets no sheet.
    if (m_status != AccessStatus::notGranted || m_defaults.boolean(kSheetShownKey))
        return;
    // Stored before the sheet is presented, so slots run by the signal already find the key set.
    m_defaults.set(kSheetShownKey, PropertyValue(true));
    setSheetPresented(true);
}

void AccessStore::recheckWhenActive(GrantAction onGrant, Done done)
{
    QPointer<AccessStore> self(this);
    check([self, onGrant = std::move(onGrant), done] {
        if (!self)
            return;
        if (!self->m_waitingForGrant)
            return finish(done);
        // Cleared before the grant action starts, so another activation meanwhile does not start
        // it twice. A new expectGrant is needed for the next round.
        self->m_waitingForGrant = false;
        if (self->m_status == AccessStatus::granted)
            return finish(done);
        self->afterGrant(onGrant, done);
    });
}

void AccessStore::afterGrant(const GrantAction &onGrant, Done done)
{
    QPointer<AccessStore> self(this);
    // Handed to the grant action as its finished callback. If the action does not call it, neither
    // the second check nor done happens.
    auto recheck = [self, done] {
        if (!self)
            return;
        self->check([self, done] {
            if (!self)
                return;
            // A failed second check leaves the earlier status, which was not granted, and so asks
            // for a relaunch as well.
            self->setNeedsRelaunch(self->m_status != AccessStatus::granted);
            finish(done);
        });
    };
    if (onGrant)
        onGrant(std::move(recheck));
    else
        recheck();
}

} // namespace sorvik

#include "moc_AccessStore.cpp"
