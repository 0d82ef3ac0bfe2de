// The integer and real readers on their own, the real one under both
// separators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "settings/uReadInteger.h"
#include "settings/uReadReal.h"

namespace {

// Used as an expected result in the tables: the reader must reject the text.
constexpr std::nullopt_t Invalid = std::nullopt;

struct IntegerCase {
  const char* Text;
  std::optional<std::int32_t> Expected;
};

// Hex after $, x or 0x may take any value up to 32 bits and keeps its bit pattern. So $FFFFFFFF is
// -1, -$FFFFFFFF negates that to 1, and $80000000 negated stays at the minimum. Decimal must fit
// int32, so 2147483648 fails. Leading zeros are free, and any space, suffix or non-ASCII digit
// makes the text invalid.
const IntegerCase IntegerCases[] = {
    {"32", 32},        {"+32", 32},         {"-32", -32},         {"00032", 32},
    {"0x20", 32},      {"0X20", 32},        {"$20", 32},          {"x20", 32},
    {"X20", 32},       {"-$20", -32},       {"+x20", 32},         {"$aBcD", 0xABCD},
    {"$0000000000000000FF", 255},           {"$FFFFFFFF", -1},    {"-$FFFFFFFF", 1},
    {"$7FFFFFFF", 2147483647},              {"$80000000", -2147483647 - 1},
    {"-$80000000", -2147483647 - 1},        {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},       {"-0", 0},
    {"000000000000000000000000000000001", 1},
    {"$100000000", Invalid},                {"2147483648", Invalid},
    {"-2147483649", Invalid},               {"99999999999999999999", Invalid},
    {"", Invalid},     {"+", Invalid},      {"-", Invalid},       {"$", Invalid},
    {"0x", Invalid},   {"x", Invalid},      {"--5", Invalid},     {"+-5", Invalid},
    {"$-1", Invalid},  {"0x+1", Invalid},   {"00x20", Invalid},   {"$20h", Invalid},
    {"2.5", Invalid},  {"1e3", Invalid},    {"5 ;big", Invalid},  {" 5", Invalid},
    {"5 ", Invalid},   {"\"5\"", Invalid},  {"$g", Invalid},      {"0b101", Invalid},
    {"\xD9\xA3", Invalid},  // an Arabic-Indic digit three
};

TEST(ReadIntegerValue, ReadsExactlyTheIntegerSyntax) {
  for (const IntegerCase& Case : IntegerCases) {
    // The brackets in the message make leading or trailing spaces in a failing text visible.
    EXPECT_EQ(ReadIntegerValue(Case.Text), Case.Expected) << "text: [" << Case.Text << "]";
  }
}

struct RealCase {
  const char* Text;
  // The decimal separator as text, so that a separator of several bytes can be passed.
  const char* Separator;
  std::optional<double> Expected;
};

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Mantissa digits may be missing on either side of the separator, or entirely (. gives 0), and an
// e with no exponent digits is ignored (5e gives 5). Values above the double range but within the
// extended range become infinity. Values beyond the extended range, such as 1e4999 and 1.2e4932,
// are rejected, as is an exponent of 5000 either way.
const RealCase RealCases[] = {
    {"0.5", ".", 0.5},
    {"5E-1", ".", 0.5},
    {"5e-1", ".", 0.5},
    {"+.5e1", ".", 5.0},
    {".5", ".", 0.5},
    {"5.", ".", 5.0},
    {".", ".", 0.0},
    {".e5", ".", 0.0},
    {"5e", ".", 5.0},
    {"5e+", ".", 5.0},
    {"5E-", ".", 5.0},
    {"0.65", ".", 0.65},
    {"1e0000000000000001", ".", 10.0},
    {"1e499", ".", Infinity},
    {"1e500", ".", Infinity},
    {"1e0000500", ".", Infinity},
    {"1.1e4932", ".", Infinity},
    {"-1.1e4932", ".", -Infinity},
    {"1e-4999", ".", 0.0},
    {"0.0000000000000000000000000000000000000000000000000000000000000000000000001e73", ".", 1.0},
    // 1 + 2^-53 + 2^-70: the extended value is the midpoint 1 + 2^-53, which
    // ties to 1 as a double; rounding straight to double would give 1 + 2^-52.
    {"1.0000000000000001110231494954629083427022351315827108919620513916015625", ".", 1.0},

    {"1e5000", ".", Invalid},
    {"1e-5000", ".", Invalid},
    {"1e4999", ".", Invalid},
    {"1.2e4932", ".", Invalid},
    {"-1.2e4932", ".", Invalid},
    {"", ".", Invalid},
    {"+", ".", Invalid},
    {"-", ".", Invalid},
    {"e5", ".", Invalid},
    {"E", ".", Invalid},
    {"0,5", ".", Invalid},
    {"1,000.5", ".", Invalid},
    {"1.5.", ".", Invalid},
    {"5ee", ".", Invalid},
    {"1e5.0", ".", Invalid},
    {"1e--5", ".", Invalid},
    {" 0.5", ".", Invalid},
    {"0.5 ", ".", Invalid},
    {"0.5f", ".", Invalid},
    {"0x1p3", ".", Invalid},
    {"inf", ".", Invalid},
    {"nan", ".", Invalid},
    {"'0.5'", ".", Invalid},

    {"0,5", ",", 0.5},
    {",5", ",", 0.5},
    {"5,", ",", 5.0},
    {",", ",", 0.0},
    {"-1,5e1", ",", -15.0},
    {"0.5", ",", Invalid},
    {"1.000,5", ",", Invalid},
    {"0\xD9\xAB" "5", "\xD9\xAB", 0.5},  // a separator of more than one byte
    {"0.5", "\xD9\xAB", Invalid},
};

TEST(ReadRealValue, ReadsExactlyTheRealSyntax) {
  for (const RealCase& Case : RealCases) {
    EXPECT_EQ(ReadRealValue(Case.Text, Case.Separator), Case.Expected)
        << "text: [" << Case.Text << "] separator: [" << Case.Separator << "]";
  }
}

TEST(ReadRealValue, KeepsTheSignOfZero) {
  for (const char* Text : {"-.", "-0", "-1e-4999"}) {
    // Zero compares equal to minus zero, so signbit checks that the minus survives a bare
    // separator, a zero digit and an underflow.
    const std::optional<double> Value = ReadRealValue(Text, ".");
    ASSERT_TRUE(Value.has_value()) << Text;
    EXPECT_EQ(*Value, 0.0) << Text;
    EXPECT_TRUE(std::signbit(*Value)) << Text;
  }
}

}  // namespace
