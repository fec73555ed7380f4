/*
 * Checks the conversion of number text to double and to a 64-bit integer, including text after the
 * number, values out of range and input without digits. A double that is too large throws, one
 * that is too small becomes a subnormal or zero, and integer failures come back as a status. The
 * last test repeats conversions under a locale with a decimal comma, which must not change the
 * results.
 */
#include "velmora/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace velmora {
namespace {

TEST(NumberTextTest, ReadsEveryNumberTokenForm)
{
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops where the number ends, so "1.2.3" gives 1.2. Half of the smallest subnormal is
    // about 2.47e-324, which is why 2.5e-324 rounds up to it and 2.4e-324 down to zero.
    const std::vector<Case> cases{
        {"2", 2.0},
        {"2.5", 2.5},
        {".5", 0.5},
        {"1.", 1.0},
        {"1e5", 1e5},
        {"1E5", 1e5},
        {"2.5e-3", 2.5e-3},
        {"007", 7.0},
        {"1.5x", 1.5},
        {"1.2.3", 1.2},
        {"1e-310", 1e-310},
        // Below the range of a double: the nearest double, a subnormal or zero.
        {"4e-320", 4e-320},
        {"2.5e-324", std::numeric_limits<double>::denorm_min()},
        {"2.4e-324", 0.0},
        {"1e-999", 0.0},
        {"1e-99999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(numberTextToDouble(c.text), c.value);
    }
}

TEST(NumberTextTest, DoubleFailuresMatchTheStandardConversion)
{
    for (const char* text : {"", "x", ".", "e5"}) {
        SCOPED_TRACE(text);
        try {
            numberTextToDouble(text);
            // Reached only when the conversion returns a value where it should have thrown.
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid stod argument");
        }
    }
    for (const char* text : {"1e999", "2e308x", "1e99999999999999999999"}) {
        SCOPED_TRACE(text);
        try {
            numberTextToDouble(text);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "stod argument out of range");
        }
    }
}

// Negative and positive zero compare equal, so the sign bit is read directly.
TEST(NumberTextTest, AnUnderflowKeepsItsSign)
{
    EXPECT_TRUE(std::signbit(numberTextToDouble("-1e-400")));
    EXPECT_FALSE(std::signbit(numberTextToDouble("1e-400")));
}

TEST(NumberTextTest, ReadsSignedIntegersAsFarAsTheyGo)
{
    using Status = IntegerText::Status;
    struct Case {
        const char* text;
        Status status;
        std::int64_t value;
    };
    // Digits are read up to the first other character, so "3e5" gives 3 and ".5" has none. The two
    // limits still fit, while one past the maximum is out of range. Failures leave the value at 0.
    const std::vector<Case> cases{
        {"42", Status::Ok, 42},
        {"2.5", Status::Ok, 2},
        {"3e5", Status::Ok, 3},
        {"9223372036854775807", Status::Ok, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", Status::Ok, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", Status::OutOfRange, 0},
        {".5", Status::NoDigits, 0},
        {"", Status::NoDigits, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IntegerText result = numberTextToInt64(c.text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.value, c.value);
    }
}

// Runs with the C library's numeric locale set to one whose decimal separator is a comma.
// Such a locale is taken from the system or, failing that, compiled into a temporary directory.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Passing null only asks for the current name. It is copied into a string because later
        // setlocale calls may overwrite the returned buffer.
        m_previous = std::setlocale(LC_NUMERIC, nullptr);
        if (trySetCommaLocale()) {
            return;
        }
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_localeDir = std::filesystem::temp_directory_path() /
                      ("velmora-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_localeDir);
        const std::string command =
            "localedef -i de_DE -f UTF-8 " + m_localeDir.string() + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", m_localeDir.c_str(), 1);
            if (trySetCommaLocale()) {
                return;
            }
        }
        // Skipping here leaves out the test body, but TearDown still runs and cleans up.
        GTEST_SKIP() << "no locale with a decimal comma available (package locales)";
    }

    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        ::unsetenv("LOCPATH");
        // The path is empty when the system had a suitable locale, and then there is nothing to
        // delete.
        if (!m_localeDir.empty()) {
            std::filesystem::remove_all(m_localeDir);
        }
    }

private:
    static bool trySetCommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // A null result means the locale is not installed. The separator is checked as well,
            // because the name alone does not prove that it is a comma.
            if (std::setlocale(LC_NUMERIC, name) != nullptr &&
                std::string(std::localeconv()->decimal_point) == ",") {
                return true;
            }
        }
        return false;
    }

    std::string m_previous;
    std::filesystem::path m_localeDir;
};

TEST_F(CommaLocaleTest, ConversionIgnoresTheProcessLocale)
{
    // The locale-dependent standard conversion stops at the dot here.
    ASSERT_DOUBLE_EQ(std::stod("2.5"), 2.0);
    // With the comma locale active, a conversion that followed it would stop at the dot and give
    // 2.
    EXPECT_DOUBLE_EQ(numberTextToDouble("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(numberTextToDouble(".5e1"), 5.0);
    EXPECT_EQ(numberTextToInt64("2.5").value, 2);
    // Telling an overflow from an underflow does not depend on the locale either.
    EXPECT_THROW(numberTextToDouble("1.5e999"), std::out_of_range);
    EXPECT_DOUBLE_EQ(numberTextToDouble("1.5e-999"), 0.0);
}

} // namespace
} // namespace velmora
