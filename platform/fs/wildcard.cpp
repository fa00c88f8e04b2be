/*
 * Matches names against patterns by consuming both from the front. Where a star or a run of
 * question marks can take several lengths, Match tries them by recursion. The special dot forms
 * are settled beforehand in MatchesWildcard, as Match wants a dot in the pattern to meet one in
 * the name.
 */
#include "platform/fs/wildcard.h"

#include "platform/text/ansi_case.h"

namespace korv {
namespace {

bool Match(std::string_view p, std::string_view n) {
  while (!p.empty()) {
    char c = p.front();
    if (c == '*') {
      while (!p.empty() && p.front() == '*') p.remove_prefix(1);
      if (p.empty()) return true;
      for (size_t skip = 0; skip <= n.size(); ++skip)
        if (Match(p, n.substr(skip))) return true;
      return false;
    }
    if (c == '?') {
      // A run of '?' before '.' or at the end may match fewer characters.
      size_t run = 0;
      while (run < p.size() && p[run] == '?') ++run;
      std::string_view after = p.substr(run);
      bool mayShrink = after.empty() || after.front() == '.';
      for (size_t used = 0; used <= run && used <= n.size(); ++used) {
        if (used < run && !mayShrink) continue;
        if (used < run && used < n.size() && n[used] != '.') continue;  // shrinking only at a dot or the end
        if (Match(after, n.substr(used))) return true;
      }
      return false;
    }
    if (n.empty() || UpperAsciiChar(c) != UpperAsciiChar(n.front())) return false;
    p.remove_prefix(1);
    n.remove_prefix(1);
  }
  return n.empty();
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "x.*" against "x" loses its last two characters and compares "x" with "x".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos && Match(pattern.substr(0, pattern.size() - 2), name))
    return true;
  if (!pattern.empty() && pattern.back() == '.' && pattern != "." && pattern != "..") {
    if (name.find('.') != std::string_view::npos) return false;
    return Match(pattern.substr(0, pattern.size() - 1), name);
  }
  return Match(pattern, name);
}

}  // namespace korv
