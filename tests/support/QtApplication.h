#pragma once
// One Qt application object for a whole test program, made by the first test that needs one:
// QCoreApplication for bus and event-loop tests, QApplication for widget tests.

#include <QCoreApplication>

namespace sorvik::test {

template<typename Application> void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "sorvik-tests";
    static char *argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new Application(argc, argv);
}

} // namespace sorvik::test
