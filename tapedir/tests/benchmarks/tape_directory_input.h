#pragma once
// The input of the tape directory benchmarks: an installation whose drive C:
// holds one directory of the AVL data tree, JOB1, with COUNT tapes: the tape
// files f1.tap .. fCOUNT.tap and the tape key file listing their names. The
// key file is written as one balanced tree, straight from the sorted names;
// the tapes' names are not in the order of their numbers.
#include <filesystem>
#include <string>

namespace korv::testing {

// Writes the installation into the folder `root` (made when missing).
bool MakeTapeDirectory(const std::filesystem::path& root, long count);

// Points the drive map at the installation in `root`, as a program of the
// site finds it, and gives the key file's host path.
std::filesystem::path UseTapeDirectory(const std::filesystem::path& root);

// Runs a tape directory benchmark by benchmark_program.h's command line:
// PATH is the installation's folder, a shop's 32,000 tapes by default.
int RunTapeDirectoryBenchmark(int argc, char** argv, int (*work)(const std::filesystem::path& root));

// The name of tape `number` (1 .. COUNT).
std::string BenchmarkTapeName(long number);

inline constexpr const char* kBenchmarkDrive = "c:";
inline constexpr const char* kBenchmarkDirectory = "JOB1";

}  // namespace korv::testing
