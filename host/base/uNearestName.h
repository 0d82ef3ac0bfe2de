// "Did you mean": the known name nearest to a mistyped one, for the tool's
// messages (settings keys, shapes, commands, options).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Edits (insert, delete, replace, swap two neighbours) between A and B,
// ignoring ASCII letter case.
std::size_t NameDistance(std::string_view A, std::string_view B);

// The name of Known nearest to Given when it is near enough to be a slip of
// the keyboard: at most one edit in a name of up to four letters, two
// otherwise, and never Given itself. The first of equally near names wins.
std::optional<std::string> NearestName(std::string_view Given, const std::vector<std::string>& Known);
