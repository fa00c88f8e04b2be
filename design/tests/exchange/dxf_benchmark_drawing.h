#pragma once
// The drawing the DXF benchmarks read, the DXF import and its peer alike:
// the form ezdxf writes for R2000 (handles, owners, subclass markers,
// coordinates in Python's shortest form, LF line ends): lines, arcs,
// circles and closed LWPOLYLINEs of four vertices, two of them bulged, in
// turn; a shop's large drawing has 200,000 entities (about 40 MB).
#include <filesystem>
#include <functional>

#include "platform/testing/benchmark_program.h"

namespace korv::testing {

inline constexpr long kShopDrawingEntities = 200000;

// Writes a drawing of that many entities; false when it cannot.
bool WriteBenchmarkDrawing(const std::filesystem::path& path, long entities);

// The command line of a benchmark that reads such a drawing with `read`
// (benchmark_program.h).
BenchmarkProgram DrawingBenchmark(std::function<int(const std::filesystem::path& path)> read);

}  // namespace korv::testing
