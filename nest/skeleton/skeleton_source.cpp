#include "nest/skeleton/skeleton_source.h"

#include "nest/skeleton/skeleton_cutter.h"

namespace korv {

namespace {

class SkeletonCutSource : public CutSegmentSource {
 public:
  explicit SkeletonCutSource(const SkeletonParameters& parameters) : cutter_(parameters) {}
  void Restart() override { cutter_.ResetSkeletonCuts(); }
  bool Next(Point& start, Point& end) override { return cutter_.NextSkeletonCut(start, end) != 0; }

 private:
  SkeletonCutter cutter_;
};

}  // namespace

std::unique_ptr<CutSegmentSource> MakeSkeletonCutSource(Element* nest) {
  if (nest == nullptr || nest->kind != kNestKind) return nullptr;
  for (Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind != kSkeletonKind) continue;
    SkeletonParameters parameters = e->skeleton;
    parameters.nest = nest;
    return std::make_unique<SkeletonCutSource>(parameters);
  }
  return nullptr;
}

}  // namespace korv
