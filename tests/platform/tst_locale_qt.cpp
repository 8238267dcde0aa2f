// Linux: the regional settings from the locale the POSIX variables name, with Qt's
// locale data, whether or not the C library has that locale generated.
#include "platform/core/sysutils.h"
#include "platform/locale/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// One row of the table. Each of the three POSIX variables is set to its string, or unset where it
// is nullptr. decimal is the separator expected after loading, and told says whether a message on
// standard error is expected.
struct LocaleRow {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char16_t decimal;
    bool told; // standard error names the separator that holds
};

class RegionalSettings : public ::testing::Test {
protected:
    // Each variable's value is recorded, with an unset variable kept as nullopt, together with the
    // current format settings, so TearDown can restore both whatever a row set.
    void SetUp() override
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        format_ = FormatSettings();
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < std::size(kVariables); ++i)
            Set(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        // Assigning through the object FormatSettings() returns undoes what LoadRegionalSettings
        // wrote into it.
        FormatSettings() = format_;
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    // The order here is also the order of saved_, and TearDown indexes both in parallel.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::optional<std::string>> saved_;
    TFormatSettings format_;
};

TEST_F(RegionalSettings, ComeFromTheNamedLocalesOwnData)
{
    // The rows show the precedence LC_ALL over LC_NUMERIC over LANG. An empty value counts as
    // unset, so the fr_CH row falls through to LANG. With no locale named at all, or an unknown
    // one, the separator is '.' and a message is printed.
    const LocaleRow rows[] = {
        {nullptr, nullptr, "de_AT.UTF-8", u',', false},
        {nullptr, "de_DE.UTF-8", "C", u',', false},
        {"en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", u'.', false},
        {"de_DE.ISO-8859-15@euro", nullptr, nullptr, u',', false},
        {"", "", "fr_CH.UTF-8", u',', false},
        {nullptr, nullptr, "POSIX", u'.', false},
        {nullptr, nullptr, nullptr, u'.', true},
        {nullptr, nullptr, "xx_YY.UTF-8", u'.', true},
    };
    for (const LocaleRow& row : rows) {
        SCOPED_TRACE(std::string("LC_ALL=") + (row.lcAll ? row.lcAll : "-") +
                     " LC_NUMERIC=" + (row.lcNumeric ? row.lcNumeric : "-") +
                     " LANG=" + (row.lang ? row.lang : "-"));
        Set("LC_ALL", row.lcAll);
        Set("LC_NUMERIC", row.lcNumeric);
        Set("LANG", row.lang);
        // Standard error is captured around the load alone, so each row sees only its own message.
        testing::internal::CaptureStderr();
        LoadRegionalSettings();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(FormatSettings().DecimalSeparator, row.decimal);
        if (row.told) {
            // If the message naming the fallback '.' is missing, the failure prints the captured
            // text.
            EXPECT_NE(err.find("als Dezimaltrennzeichen gilt „.“"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

} // namespace
