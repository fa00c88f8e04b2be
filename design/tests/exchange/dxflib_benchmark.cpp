// The DXF benchmark's peer: a drawing (dxf_benchmark make writes one)
// parsed once, in a fresh process, by Debian's dxflib, each entity handed
// to a creation interface that counts it. dxf_benchmark's compare mode
// runs it beside the import:
//
//   dxflib_benchmark PATH  parses the drawing and prints what it counted
//
// It is built as a plain optimised program of its own, as anyone timing
// dxflib would build it: no sanitizer and none of the test libraries, whose
// unoptimised copies of the standard library's inline functions the shared
// dxflib would otherwise call in place of its own.
#include <cstdio>
#include <string>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxflib_benchmark PATH\n");
    return 2;
  }
  const std::string path = argv[1];
  DL_Dxf dxf;
  EntityCounter counter;
  if (!dxf.in(path, &counter)) {
    std::fprintf(stderr, "dxflib cannot read %s\n", path.c_str());
    return 1;
  }
  std::printf("%ld entities and %ld vertices from %s\n", counter.entities, counter.vertices, path.c_str());
  return 0;
}
