#pragma once
// Whether the engine may read every folder, as it last said: presents the access sheet once by itself
// when it may not, checks again when the user comes back from granting access, and asks for a relaunch
// when a grant has not taken effect. On this system the engine answers granted, so the sheet only shows
// for an engine that answers otherwise. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/records/AccessStatus.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

#include <functional>
#include <string_view>

namespace sorvik {

class AccessStore : public QObject
{
    Q_OBJECT
public:
    // Set when the store first presented the sheet by itself; never cleared.
    static constexpr std::string_view kSheetShownKey = "DiskSorvikAccessSheetShown";
    static constexpr EngineClient::Duration kCheckTimeout { 10'000 };

    using Done = std::function<void()>;
    // What the app does once the user came back without access taking effect (restart the engine);
    // it calls its argument when done.
    using GrantAction = std::function<void(Done finished)>;

    // mainThread is where engine answers arrive and completions run.
    AccessStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread, QObject *parent = nullptr);

    AccessStatus status() const { return m_status; }
    bool isSheetPresented() const { return m_sheetPresented; }
    // The sheet's binding, the menu item and other pages' buttons set it; dismissing clears it.
    void setSheetPresented(bool presented);
    bool needsRelaunch() const { return m_needsRelaunch; }
    bool isWaitingForGrant() const { return m_waitingForGrant; }

    // Asks the engine once; an unanswered or unreadable check leaves the status as it was.
    void check(Done done = {});
    // check, then presents the sheet by itself once per user when access is missing.
    void refresh(Done done = {});
    // The user is being sent to grant access.
    void expectGrant() { m_waitingForGrant = true; }
    // On every activation: check; after expectGrant, when access is still missing, onGrant and a second
    // check, which asks for a relaunch when it still finds no access.
    void recheckWhenActive(GrantAction onGrant, Done done = {});

signals:
    void statusChanged();
    void sheetPresentedChanged();
    void needsRelaunchChanged();

private:
    void applyAnswer(const EngineResult<AccessEnvelope> &answer);
    void presentOnce();
    void afterGrant(const GrantAction &onGrant, Done done);
    void setNeedsRelaunch(bool needed);

    EngineClient &m_client;
    SettingsStore &m_defaults;
    Executor &m_main;
    AccessStatus m_status = AccessStatus::unknown;
    bool m_sheetPresented = false;
    bool m_needsRelaunch = false;
    bool m_waitingForGrant = false;
};

} // namespace sorvik
