// The decimal separator comes from the user's locale, taken in-process the
// way the library's load-time initializer takes it, and reals read with it.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"
#include "settings_files.h"

namespace {

// Sets LC_ALL for the scope and puts back what was there on the way out.
struct UserLocale {
  // Empty when LC_ALL was unset, so the destructor unsets it instead of setting an empty value.
  std::optional<std::string> Saved;

  explicit UserLocale(const char* Name) {
    // Copied at once, since setenv may overwrite the storage getenv points into.
    if (const char* Old = std::getenv("LC_ALL")) Saved = Old;
    setenv("LC_ALL", Name, 1);
  }
  ~UserLocale() {
    if (Saved) setenv("LC_ALL", Saved->c_str(), 1); else unsetenv("LC_ALL");
  }
  // Uncopyable: each copy would restore on destruction, and the later one would put back a stale
  // value.
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
};

bool LocaleInstalled(const char* Name) {
  // newlocale builds a locale object without touching the process or thread locale; a null result
  // means the name is not installed.
  const locale_t Probe = newlocale(LC_NUMERIC_MASK, Name, static_cast<locale_t>(0));
  if (Probe == static_cast<locale_t>(0)) return false;
  freelocale(Probe);
  return true;
}

float PersistenceFrom(const TempDir& Dir, const std::string& Value,
                      const TDecimalSeparator& Separator = UserDecimalSeparator()) {
  return ReadSettings(Dir.Write("settings.ini", "[Setup]\nGreltPers=" + Value + "\n"), Separator.View())
      .Persistence;
}

// Needs the comma locale; scripts/test.sh generates it with localedef.
class GermanLocale : public testing::Test {
 protected:
  void SetUp() override {
    if (LocaleInstalled("de_DE.UTF-8")) return;
    // On CI a missing locale fails instead of skipping, so it cannot pass unnoticed.
    if (std::getenv("CI") != nullptr) FAIL() << "de_DE.UTF-8 is not installed";
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
};

TEST_F(GermanLocale, ACommaLocaleReadsCommaDecimals) {
  // Copied because a later setlocale call may overwrite the string returned here.
  const std::string ProcessLocale = std::setlocale(LC_ALL, nullptr);
  TempDir Dir;
  {
    UserLocale German("de_DE.UTF-8");
    EXPECT_EQ(UserDecimalSeparator().View(), ",");
    EXPECT_EQ(PersistenceFrom(Dir, "0,5"), 0.5f);
    EXPECT_EQ(PersistenceFrom(Dir, "0.5"), PersistenceRule.Default);
    // A thousands separator is not read either, so the default stands.
    EXPECT_EQ(PersistenceFrom(Dir, "1.000,5"), PersistenceRule.Default);
  }
  // Declared after German's scope has restored LC_ALL, so the separator is taken afresh under C.
  UserLocale Plain("C");
  EXPECT_EQ(UserDecimalSeparator().View(), ".");
  EXPECT_EQ(PersistenceFrom(Dir, "0.5"), 0.5f);
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), ProcessLocale) << "the process locale changed";
}

TEST(SettingsLocale, AnUnavailableLocaleGivesAFullStop) {
  TempDir Dir;
  UserLocale Missing("xx_NOWHERE.UTF-8");
  EXPECT_EQ(UserDecimalSeparator().View(), ".");
  EXPECT_EQ(PersistenceFrom(Dir, "0.5"), 0.5f);
}

TEST_F(GermanLocale, TheProcessLocaleDoesNotChangeHowValuesRead) {
  TempDir Dir;
  const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const float Read = PersistenceFrom(Dir, "0.5", TDecimalSeparator{});
  // Restored before the check so the rest of the suite keeps its numeric locale whatever the
  // outcome.
  std::setlocale(LC_NUMERIC, Saved.c_str());
  EXPECT_EQ(Read, 0.5f);
}

}  // namespace
