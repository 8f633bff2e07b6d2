#pragma once
// Asks polkit whether the caller may run a task, letting it show the password dialog in the caller's
// session (pkcheck --allow-user-interaction). A caller that hangs up meanwhile ends the question.

#include "shared/core/Log.h"
#include "shared/helper/HelperRequests.h"

#include <string>

namespace sorvik {

class PolkitCheck
{
public:
    PolkitCheck(std::string pkcheck, const Log &log);

    HelperRequests::Authorization operator()(const PrivilegedHelper::Task &task,
                                             const HelperRequests::Caller &caller) const;

private:
    std::string m_pkcheck;
    const Log &m_log;
};

} // namespace sorvik
