// Reading a DXF file of 200,000 entities (about 38 MB) in the form ezdxf
// writes for R2000 (handles, owners, subclass markers, coordinates in
// Python's shortest form, LF line ends): lines, arcs, circles, closed
// LWPOLYLINEs with bulges and texts, generated once, then parsed and built
// into a fresh design per iteration. The 100,000-element warning is
// answered by the message sink.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/model/design_database.h"
#include "design/exchange/dxf_importer.h"

namespace korv {
namespace {

constexpr int kEntities = 200000;

class OkBoxes : public MessageSink {
 public:
  int ShowMessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
};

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
  unsigned next_ = 0x30;
};

std::string GenerateDrawing() {
  DxfWriterR2000Form w;
  w.Text().reserve(40u << 20);
  w.Group(0, "SECTION");
  w.Group(2, "ENTITIES");
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> at(0.0, 3000.0);
  std::uniform_real_distribution<double> size(1.0, 50.0);
  for (int i = 0; i < kEntities; ++i) {
    const double x = at(random), y = at(random);
    switch (i % 5) {
      case 0:
        w.Entity("LINE", "CUT", "AcDbLine");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0);
        w.Real(11, x + size(random)), w.Real(21, y + size(random)), w.Real(31, 0.0);
        break;
      case 1:
        w.Entity("ARC", "CUT", "AcDbCircle");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0), w.Real(40, size(random));
        w.Group(100, "AcDbArc");
        w.Real(50, size(random)), w.Real(51, 180.0 + size(random));
        break;
      case 2:
        w.Entity("CIRCLE", "HOLES", "AcDbCircle");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0), w.Real(40, size(random));
        break;
      case 3: {
        w.Entity("LWPOLYLINE", "CUT", "AcDbPolyline");
        const double s = size(random);
        w.Int(90, 4), w.Int(70, 1);
        w.Real(10, x), w.Real(20, y), w.Real(42, 0.5);
        w.Real(10, x + s), w.Real(20, y);
        w.Real(10, x + s), w.Real(20, y + s), w.Real(42, -0.25);
        w.Real(10, x), w.Real(20, y + s);
        break;
      }
      default:
        w.Entity("TEXT", "MARK", "AcDbText");
        w.Real(10, x), w.Real(20, y), w.Real(30, 0.0), w.Real(40, 2.5);
        w.Group(1, "PART " + std::to_string(i));
        w.Real(50, size(random));
        w.Group(100, "AcDbText");
        break;
    }
  }
  w.Group(0, "ENDSEC");
  w.Group(0, "EOF");
  return std::move(w.Text());
}

void ReadTwoHundredThousandEntities(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("korv-dxf-benchmark-" + std::to_string(std::random_device{}()) + ".dxf");
  const std::string bytes = GenerateDrawing();
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  OkBoxes boxes;
  ProgramContext program;
  program.messages = &boxes;
  std::int32_t elements = 0;
  for (auto _ : state) {
    DesignDatabase design;
    ConstructDesign(design, &program);
    TextFile file;
    if (OpenTextFileHost(file, path, kOpenRead) != FileCause::None) {
      state.SkipWithError("cannot open the drawing");
      break;
    }
    DxfImporter importer(&file, nullptr);
    benchmark::DoNotOptimize(importer.Import(nullptr, design));
    elements = design.elementCount;
    CloseTextFile(file);
    state.PauseTiming();
    DestroyDesign(design);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["elements"] = elements;
  std::filesystem::remove(path);
}
BENCHMARK(ReadTwoHundredThousandEntities)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
