/*
 * Builds a synthetic drawing in memory, writes it out in one go and describes the benchmark that
 * reads it. The writer class appends code and value pairs to a single string; the generator wraps
 * the entities in one section and cycles through four kinds by index. Random numbers come from one
 * engine with a constant seed, so the order of the draws is part of the result: adding or moving
 * one changes every later coordinate.
 */
#include "design/tests/exchange/dxf_benchmark_drawing.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace korv::testing {
namespace {

class DxfWriterR2000Form {
 public:
  void Group(int code, const std::string& value) {
    char head[16];
    std::snprintf(head, sizeof head, "%3d\n", code);
    out_ += head;
    out_ += value;
    out_ += '\n';
  }
  void Real(int code, double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    std::string s(text, end);
    // Shortest form prints 0.0 as "0", so ".0" is added to keep it a real; "0.5" and "1e-05"
    // already pass.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    Group(code, s);
  }
  void Int(int code, int value) { Group(code, std::to_string(value)); }
  void Entity(const char* kind, const char* layer, const char* subclass) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", next_++);
    Group(0, kind);
    Group(5, handle);
    Group(330, "17");
    Group(100, "AcDbEntity");
    Group(8, layer);
    Group(100, subclass);
  }
  std::string& Text() { return out_; }

 private:
  std::string out_;
  // Counts up once per entity and is printed in hex; starting at 30 keeps handles clear of the
  // owner 17.
  unsigned next_ = 0x30;
};

std::string GenerateDrawing(long entities) {
  DxfWriterR2000Form w;
  w.Text().reserve(static_cast<std::size_t>(entities) * 200);
  w.Group(0, "SECTION");
  w.Group(2, "ENTITIES");
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> at(0.0, 3000.0);
  std::uniform_real_distribution<double> size(1.0, 50.0);
  for (long i = 0; i < entities; ++i) {
    const double x = at(random), y = at(random);
    switch (i % 4) {
      case 0:
        w.Entity("LINE", "CUT", "AcDbLine");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0);
        w.Real(11, x + size(random)), w.Real(21, y + size(random)), w.Real(31, 0.0);
        break;
      case 1:
        w.Entity("ARC", "CUT", "AcDbCircle");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0), w.Real(40, size(random));
        w.Group(100, "AcDbArc");
        // Start lies in 1 to 50 and end in 181 to 230, so the sweep stays between 131 and 229
        // degrees.
        w.Real(50, size(random)), w.Real(51, 180.0 + size(random));
        break;
      case 2:
        w.Entity("CIRCLE", "HOLES", "AcDbCircle");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0), w.Real(40, size(random));
        break;
      default: {
        w.Entity("LWPOLYLINE", "CUT", "AcDbPolyline");
        const double s = size(random);
        w.Int(90, 4), w.Int(70, 1);
        w.Real(10, x), w.Real(20, y), w.Real(42, 0.5);
        w.Real(10, x + s), w.Real(20, y);
        w.Real(10, x + s), w.Real(20, y + s), w.Real(42, -0.25);
        w.Real(10, x), w.Real(20, y + s);
        break;
      }
    }
  }
  w.Group(0, "ENDSEC");
  w.Group(0, "EOF");
  // Text() returns a reference, so without the move the whole drawing would be copied.
  return std::move(w.Text());
}

}  // namespace

bool WriteBenchmarkDrawing(const std::filesystem::path& path, long entities) {
  const std::string bytes = GenerateDrawing(entities);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a failed last write still shows in the result.
  out.close();
  return !out.fail();
}

BenchmarkProgram DrawingBenchmark(std::function<int(const std::filesystem::path& path)> read) {
  return {.inputName = "drawing.dxf",
          .counted = "entities",
          .shopCount = kShopDrawingEntities,
          .smokeCount = 10000,
          .make = WriteBenchmarkDrawing,
          .work = std::move(read)};
}

}  // namespace korv::testing
