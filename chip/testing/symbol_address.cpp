/*
 * Finds the first nm line whose whole name matches; undefined symbols, printed without an address,
 * never match.
 */
#include "symbol_address.h"

#include <regex>

long long SymbolAddress(const std::string &nmOutput, const std::string &pattern) {
  std::smatch match;
  if (std::regex_search(nmOutput, match, std::regex("(^|\n)([0-9a-f]+) [A-Za-z] " + pattern + "(\n|$)")))
    return std::stoll(match[2].str(), nullptr, 16);
  return -1;
}
