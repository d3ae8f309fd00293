#include "platform/foundation/Locale.h"

#include "TempFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using fnd::Locale;
using fnd::Localization;

struct LocaleTest : ::testing::Test {
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved[3];
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kVariables[i])) saved[i] = v;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) set(kVariables[i], saved[i] ? saved[i]->c_str() : nullptr);
        Locale::setLanguageOverride(std::nullopt);
    }
    static void set(const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
};

TEST_F(LocaleTest, LanguageFromTheEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fr_CA.UTF-8", "fr"},   {"", "", "fr_CA.UTF-8", "fr"},  // empty counts as unset
        {"de_DE.UTF-8", "es_ES", "fr_FR", "de"},   {nullptr, "es_ES", "fr_FR", "es"},
        {"C", nullptr, "fr_FR", std::nullopt},  // the first one set decides
        {nullptr, nullptr, "POSIX", std::nullopt}, {nullptr, nullptr, "C.UTF-8", std::nullopt},
        {nullptr, nullptr, "EN_us", "en"},         {nullptr, nullptr, "ca@valencia", "ca"},
        {nullptr, nullptr, "../x", std::nullopt},  {nullptr, nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(Locale::languageCode(), c.code) << (c.lang ? c.lang : "-");
    }
    Locale::setLanguageOverride("it");
    EXPECT_EQ(Locale::languageCode(), "it");
    Locale::setLanguageOverride(std::nullopt);
    EXPECT_EQ(Locale::languageCode(), std::nullopt);
}

TEST(Localization, ParsesTables) {
    const auto table = Localization::parse(
        "# comment\n"
        "camera error=Camera error\r\n"
        "new version=Welcome!\\nThis is new.\n"
        "equation=a=b\n"
        "empty=\n"
        "no separator line\n"
        "\n"
        "camera error=Later one wins");
    const std::map<std::string, std::string> expected = {
        {"camera error", "Later one wins"},
        {"new version", "Welcome!\nThis is new."},
        {"equation", "a=b"},
        {"empty", ""},
    };
    EXPECT_EQ(table, expected);
}

TEST(Localization, LoadsTheLanguageOrEnglish) {
    fnd::testing::TempFolder bundle;
    std::filesystem::create_directories(bundle / "localization");
    ASSERT_TRUE(fnd::writeFileAtomically(bundle / "localization/en.strings", "multi=multi\nseparate=separate\n"));
    ASSERT_TRUE(fnd::writeFileAtomically(bundle / "localization/fr.strings", "multi=multi-photo\n"));

    Localization l;
    l.load(bundle.path(), "fr");
    EXPECT_EQ(l.language(), "fr");
    EXPECT_EQ(l.localizedString("multi"), "multi-photo");
    EXPECT_EQ(l.localizedString("separate"), "separate");  // a missing key gives the key
    EXPECT_FALSE(l.has("separate"));

    for (const std::optional<std::string>& other : {std::optional<std::string>("de"), std::optional<std::string>(),
                                                    std::optional<std::string>("../localization/fr")}) {
        l.load(bundle.path(), other);
        EXPECT_EQ(l.language(), "en");
        EXPECT_EQ(l.localizedString("separate"), "separate");
        EXPECT_TRUE(l.has("separate"));
    }

    fnd::LogCapture logs;
    l.load(bundle / "nowhere", "fr");
    EXPECT_EQ(l.localizedString("multi"), "multi");
    EXPECT_EQ(logs.lines().size(), 1u);
}

}  // namespace
