// Importing a DXF drawing as the design program's File/Import does, once,
// in a fresh process. The drawing has the form ezdxf writes for R2000
// (handles, owners, subclass markers, coordinates in Python's shortest
// form, LF line ends): lines, arcs, circles and closed LWPOLYLINEs of four
// vertices, two of them bulged, in turn; a shop's large drawing has 200,000
// entities (about 40 MB). The 100,000-element warning is answered by the message sink.
// The command line is benchmark_program.h's.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/detect_file_type.h"
#include "design/import/make_importer.h"
#include "platform/testing/benchmark_program.h"

namespace korv {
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
  return std::move(w.Text());
}

bool WriteDrawing(const std::filesystem::path& path, long entities) {
  const std::string bytes = GenerateDrawing(entities);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  return !out.fail();
}

int ImportDrawing(const std::filesystem::path& path) {
  testing::ScriptedMessageSink boxes(IDOK);
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  TextFile file;
  if (OpenTextFileHost(file, path, kOpenRead) != FileCause::None) {
    std::fprintf(stderr, "cannot open %s\n", path.string().c_str());
    return 1;
  }
  NoImportProgress progress;
  std::unique_ptr<Importer> importer = MakeImporter(DetectFileType(file), &file, &progress, ImportModules{});
  const int imported = importer != nullptr ? importer->Import(nullptr, design) : 0;
  CloseTextFile(file);
  std::printf("%d elements from %s\n", design.elementCount, path.string().c_str());
  DestroyDesign(design);
  return imported != 0 ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(
      argc, argv,
      {.inputName = "drawing.dxf",
       .counted = "entities",
       .shopCount = 200000,
       .smokeCount = 10000,
       .make = korv::WriteDrawing,
       .work = korv::ImportDrawing});
}
