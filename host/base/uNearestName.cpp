/*
 * Finds, for a mistyped name, the closest of a list of known names. NameDistance fills an
 * edit-distance table one row at a time, keeping only three rows, and NearestName calls it once
 * per known name.
 */
#include "base/uNearestName.h"

#include <algorithm>

namespace {

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

}  // namespace

std::size_t NameDistance(std::string_view A, std::string_view B) {
  // Optimal string alignment: three rows of the table are enough.
  const std::size_t Width = B.size() + 1;
  std::vector<std::size_t> Before(Width), Last(Width), Row(Width);
  for (std::size_t J = 0; J < Width; ++J) Last[J] = J;
  for (std::size_t I = 1; I <= A.size(); ++I) {
    Row[0] = I;
    for (std::size_t J = 1; J < Width; ++J) {
      const bool Same = Lower(A[I - 1]) == Lower(B[J - 1]);
      Row[J] = std::min({Last[J] + 1, Row[J - 1] + 1, Last[J - 1] + (Same ? 0 : 1)});
      if (I > 1 && J > 1 && Lower(A[I - 1]) == Lower(B[J - 2]) && Lower(A[I - 2]) == Lower(B[J - 1]))
        Row[J] = std::min(Row[J], Before[J - 2] + 1);
    }
    // Rotates the rows for the next I: Row becomes Last, and the old Last becomes Before, which
    // the swap test needs.
    Before.swap(Last);
    Last.swap(Row);
  }
  return Last[B.size()];
}

std::optional<std::string> NearestName(std::string_view Given, const std::vector<std::string>& Known) {
  std::optional<std::string> Best;
  std::size_t BestDistance = 0;
  for (const std::string& Name : Known) {
    const std::size_t Distance = NameDistance(Given, Name);
    const std::size_t Allowed = std::min(Given.size(), Name.size()) <= 4 ? 1 : 2;
    if (Given == Name || Distance > Allowed) continue;
    // The strict less-than keeps the first of equally near names.
    if (!Best || Distance < BestDistance) {
      Best = Name;
      BestDistance = Distance;
    }
  }
  return Best;
}
