// What every test program of Qt code sets up before its first test and settles after its last.
//
// Views and stores write their figures and dates in the user's locale; the texts these tests expect are
// US English, so the locale is set to that whatever the environment says.
//
// The application object of a test program is never destroyed, so nothing waits for work still running
// on the global thread pool the way the app's own exit does: a sheet closed by the last test may still be
// sorting its list while the program's statics are torn down. The program waits for that work first.

#include <QLocale>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

class QtTestProgram final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override
    {
        // A test that made and destroyed its own application object has already settled the pool.
        if (QThreadPool *pool = QThreadPool::globalInstance())
            pool->waitForDone();
    }
};

[[maybe_unused]] const auto *const kProgram = ::testing::AddGlobalTestEnvironment(new QtTestProgram);

} // namespace
