// Numbers as the tool shows them to a person, each kind written one way
// wherever it appears: the summary, the warnings, the pictures, the page.
// (Files that must read back exactly write their own 17 digits.)
#pragma once

#include <string>

// The shortest decimal text that reads back as the same single.
std::string SingleText(float Value);

// A displacement or distance in coordinate units: six significant digits
// ("-0.0625", "0.0234375", "1e-07").
std::string UnitsText(double Units);

// A value in 1/128 of a unit, as the settings count: four significant digits
// ("-8", "3", "0.0001").
std::string StepsText(double Steps);
