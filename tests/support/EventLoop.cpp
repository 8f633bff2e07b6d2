/*
 * Creates the application object once, with static arguments because Qt keeps referring to them.
 */
#include "tests/support/EventLoop.h"

namespace sorvik::test {

void ensureCoreApplication()
{
    static int argc = 1;
    static char name[] = "sorvik-tests";
    static char *argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace sorvik::test
