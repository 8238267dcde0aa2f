// Linux: the regional settings from the locale the POSIX variables name, with Qt's
// locale data, whether or not the C library has that locale generated.
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct LocaleRow {
    const char* lcAll;
    const char* lcNumeric;
    const char* lcTime;
    const char* lang;
    char16_t decimal;
    const char16_t* date;
    const char16_t* time;
    bool told; // standard error names the separator that holds
};

class RegionalSettings : public ::testing::Test {
protected:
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
        FormatSettings() = format_;
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    static constexpr const char* kVariables[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};
    std::vector<std::optional<std::string>> saved_;
    TFormatSettings format_;
};

TEST_F(RegionalSettings, ComeFromTheNamedLocalesOwnData)
{
    const LocaleRow rows[] = {
        {nullptr, nullptr, nullptr, "de_AT.UTF-8", u',', u"dd.mm.yy", u"hh:nn:ss", false},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "C", u',', u"m/d/yy", u"h:nn:ss ampm", false},
        {"en_GB.UTF-8", "de_DE.UTF-8", nullptr, "de_DE.UTF-8", u'.', u"dd/mm/yyyy", u"hh:nn:ss",
         false},
        {"de_DE.ISO-8859-15@euro", nullptr, nullptr, nullptr, u',', u"dd.mm.yy", u"hh:nn:ss",
         false},
        {"", "", "", "fr_CH.UTF-8", u',', u"dd.mm.yy", u"hh.nn:ss h", false},
        {nullptr, nullptr, nullptr, "POSIX", u'.', nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, u'.', nullptr, nullptr, true},
        {nullptr, nullptr, nullptr, "xx_YY.UTF-8", u'.', nullptr, nullptr, true},
    };
    for (const LocaleRow& row : rows) {
        SCOPED_TRACE(std::string("LC_ALL=") + (row.lcAll ? row.lcAll : "-") +
                     " LC_NUMERIC=" + (row.lcNumeric ? row.lcNumeric : "-") +
                     " LANG=" + (row.lang ? row.lang : "-"));
        Set("LC_ALL", row.lcAll);
        Set("LC_NUMERIC", row.lcNumeric);
        Set("LC_TIME", row.lcTime);
        Set("LANG", row.lang);
        testing::internal::CaptureStderr();
        LoadRegionalSettings();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(FormatSettings().DecimalSeparator, row.decimal);
        if (row.date) {
            EXPECT_EQ(FormatSettings().ShortDateFormat, row.date);
        }
        if (row.time) {
            EXPECT_EQ(FormatSettings().LongTimeFormat, row.time);
        }
        if (row.told) {
            EXPECT_NE(err.find("als Dezimaltrennzeichen gilt „.“"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

} // namespace
