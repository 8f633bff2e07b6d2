// Views and stores write their figures and dates in the user's locale; the texts these tests expect are
// US English, so every test program of views sets that locale before its first test, whatever the
// environment it runs in says.

#include <QLocale>

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

class EnglishTexts final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

[[maybe_unused]] const auto *const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

} // namespace
