/*
 * Steers Qt to X through its platform variable and remembers having done so, which lets child
 * environments drop exactly that setting.
 */
#include "platform/X11Preference.h"

#include <QtGlobal>

#include <atomic>
#include <cstring>

namespace sorvik::platform {
namespace {

constexpr char kVariable[] = "QT_QPA_PLATFORM";
std::atomic<bool> chosenHere { false };

} // namespace

void X11Preference::apply(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return;
    }
    if (qEnvironmentVariableIsEmpty(kVariable) && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv(kVariable, "xcb");
        chosenHere = true;
    }
}

QProcessEnvironment X11Preference::childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform that was already in the environment is not ours to remove and reaches the
    // children unchanged.
    if (chosenHere)
        environment.remove(QString::fromLatin1(kVariable));
    return environment;
}

} // namespace sorvik::platform
