/*
 * Ignores SIGPIPE process-wide, so such writes fail with EPIPE.
 */
#include "shared/process/BrokenPipes.h"

#include <csignal>

namespace sorvik {

void keepRunningWhenReadersGo()
{
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace sorvik
