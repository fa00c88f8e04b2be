#pragma once
// Reads a whole AVL key file and checks every structural rule: header
// values, parent and side links, stored heights against the real subtree
// heights, the balance rule, key order, the key count and the free list.
#include <filesystem>
#include <string>
#include <vector>

namespace korv::testing {

struct AvlCheckResult {
  std::string error;              // empty when the file is sound
  std::vector<std::string> keys;  // key and data of every node, in order
  std::vector<int> references;    // Reference of every node, in the same order
  int freeRecords = 0;
};

AvlCheckResult CheckAvlKeyFile(const std::filesystem::path& file);

}  // namespace korv::testing
