/*
 * Both directions scan one shared table, so a row kind missing from it is named "?" and cannot be
 * parsed from content.
 */
#include "rush/course/rush_data.h"

#include <array>
#include <utility>

namespace Rush {

namespace {
constexpr std::array<std::pair<EBlockRow, std::string_view>, 5> kRowNames{{
    {EBlockRow::Empty, "Empty"},
    {EBlockRow::Full, "Full"},
    {EBlockRow::HalfLeft, "HalfLeft"},
    {EBlockRow::HalfRight, "HalfRight"},
    {EBlockRow::Random, "Random"},
}};
}  // namespace

std::string_view Name(EBlockRow row) {
  for (const auto& [value, name] : kRowNames)
    if (value == row) return name;
  return "?";
}

// The match is exact, case included: "Full" gives Full, "full" gives nullopt.
std::optional<EBlockRow> ParseBlockRow(std::string_view name) {
  for (const auto& [value, n] : kRowNames)
    if (n == name) return value;
  return std::nullopt;
}

}  // namespace Rush
