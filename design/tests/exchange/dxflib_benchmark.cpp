// The DXF benchmark's peer: the same drawing (dxf_benchmark_drawing.h)
// parsed once, in a fresh process, by Debian's dxflib, each entity handed
// to a creation interface that counts it. dxf_benchmark's compare mode
// runs it beside the import. The command line is benchmark_program.h's.
#include <cstdio>
#include <filesystem>
#include <string>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include "design/tests/exchange/dxf_benchmark_drawing.h"
#include "platform/testing/benchmark_program.h"

namespace korv {
namespace {

class EntityCounter : public DL_CreationAdapter {
 public:
  void addPoint(const DL_PointData&) override { ++entities; }
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addEllipse(const DL_EllipseData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addVertex(const DL_VertexData&) override { ++vertices; }
  void addInsert(const DL_InsertData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addMText(const DL_MTextData&) override { ++entities; }

  long entities = 0;
  long vertices = 0;
};

int ParseDrawing(const std::filesystem::path& path) {
  DL_Dxf dxf;
  EntityCounter counter;
  if (!dxf.in(path.string(), &counter)) {
    std::fprintf(stderr, "dxflib cannot read %s\n", path.string().c_str());
    return 1;
  }
  std::printf("%ld entities and %ld vertices from %s\n", counter.entities, counter.vertices, path.string().c_str());
  return 0;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::DrawingBenchmark(korv::ParseDrawing));
}
