#pragma once
// Merging one editor's edits of a table into the table as another program
// has saved it meanwhile. A table is a list of records in file order; the
// editor read `base`, made `mine` of it, and finds `theirs` in the file at
// save time. What this editor changed, added and deleted since `base` is
// applied to `theirs`; what the other program did is kept.
//
// The edits of each side are found as runs of `base` that the side
// replaced (a deletion replaces a run with nothing, an addition replaces an
// empty run at a place), by the longest common subsequence of records. Two
// runs of the two sides that overlap, or an addition inside a run the other
// side replaced, cannot both be applied and the merge fails; both sides
// adding records at one place (two users each adding a row at the end)
// keeps the other program's records, then this editor's. An edit both
// sides made alike is made once.
#include <cstddef>
#include <optional>
#include <vector>

namespace korv::tables {

namespace merge_detail {

// A run of base [from, to) that a side replaced with `records`.
template <class Record>
struct Edit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::vector<Record> records;
};

template <class Record, class Same>
std::vector<Edit<Record>> EditsOf(const std::vector<Record>& base, const std::vector<Record>& side, Same same) {
  const std::size_t n = base.size(), m = side.size();
  // lcs[i][j]: the longest common subsequence of base[i..] and side[j..].
  std::vector<std::vector<std::size_t>> lcs(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      lcs[i][j] = same(base[i], side[j]) ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::vector<Edit<Record>> edits;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && same(base[i], side[j])) {
      ++i, ++j;
      continue;
    }
    Edit<Record> edit;
    edit.from = i;
    while ((i < n || j < m) && !(i < n && j < m && same(base[i], side[j]))) {
      if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
        edit.records.push_back(side[j++]);
      } else {
        ++i;
      }
    }
    edit.to = i;
    edits.push_back(std::move(edit));
  }
  return edits;
}

template <class Record, class Same>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b, Same same) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!same(a[k], b[k])) return false;
  }
  return true;
}

}  // namespace merge_detail

// The table with this editor's edits applied to theirs; none when the two
// sides edited the same records (or next to one another) differently.
// `same(a, b)` tells whether two records are alike.
template <class Record, class Same>
std::optional<std::vector<Record>> MergeTableEdits(const std::vector<Record>& base, const std::vector<Record>& mine,
                                                   const std::vector<Record>& theirs, Same same) {
  using merge_detail::Edit;
  const std::vector<Edit<Record>> mineEdits = merge_detail::EditsOf(base, mine, same);
  const std::vector<Edit<Record>> theirEdits = merge_detail::EditsOf(base, theirs, same);
  std::vector<Record> merged;
  std::size_t at = 0;  // the next record of base to take
  const auto take = [&](std::size_t upTo, const std::vector<Record>& records) {
    merged.insert(merged.end(), base.begin() + static_cast<std::ptrdiff_t>(at),
                  base.begin() + static_cast<std::ptrdiff_t>(upTo));
    merged.insert(merged.end(), records.begin(), records.end());
  };
  // An addition before a run replaced at the same place comes first.
  const auto before = [](const Edit<Record>& x, const Edit<Record>& y) {
    return x.from < y.from || (x.from == y.from && x.from == x.to && y.from != y.to);
  };
  std::size_t a = 0, b = 0;
  while (a < mineEdits.size() || b < theirEdits.size()) {
    const Edit<Record>* ours = a < mineEdits.size() ? &mineEdits[a] : nullptr;
    const Edit<Record>* other = b < theirEdits.size() ? &theirEdits[b] : nullptr;
    if (ours && other && ours->from == other->from && ours->to == other->to) {
      // The same run, or additions at one place: alike is one edit, two
      // additions are both kept (the other program's first), anything
      // else cannot be merged.
      const bool alike = merge_detail::SameRecords(ours->records, other->records, same);
      if (!alike && ours->from != ours->to) return std::nullopt;
      take(ours->from, other->records);
      if (!alike) merged.insert(merged.end(), ours->records.begin(), ours->records.end());
      at = ours->to;
      ++a, ++b;
      continue;
    }
    const bool oursFirst = ours && (!other || before(*ours, *other));
    const Edit<Record>& first = oursFirst ? *ours : *other;
    const Edit<Record>* second = oursFirst ? other : ours;
    // The next edit of the other side starts inside this one's run.
    if (second && second->from < first.to) return std::nullopt;
    take(first.from, first.records);
    at = first.to;
    if (oursFirst) {
      ++a;
    } else {
      ++b;
    }
  }
  merged.insert(merged.end(), base.begin() + static_cast<std::ptrdiff_t>(at), base.end());
  return merged;
}

}  // namespace korv::tables
