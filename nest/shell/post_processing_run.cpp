#include "nest/shell/post_processing_run.h"

#include <memory>

#include "common/draw/draw_element.h"
#include "common/draw/profile_draw.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/edit/nest_list_ops.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_run.h"
#include "nest/postproc/post_window_ui.h"
#include "nest/shell/page_heading.h"
#include "nest/skeleton/skeleton_cutter.h"

namespace korv {

namespace {

// The skeleton cutter's pieces, one at a time.
class SkeletonSegments : public CutSegmentSource {
 public:
  explicit SkeletonSegments(std::unique_ptr<SkeletonCutter> cutter) : cutter_(std::move(cutter)) {}
  void Restart() override { cutter_->ResetSkeletonCuts(); }
  bool Next(Point& start, Point& end) override { return cutter_->NextSkeletonCut(start, end) != 0; }

 private:
  std::unique_ptr<SkeletonCutter> cutter_;
};

}  // namespace

int RunPostProcessing(HWND window, DesignDatabase& document, Element* header) {
  NestWindowPostUi ui(window, document);
  ui.printHeading = [](HDC printer, const Element* nest, int titleId) { PrintPageHeading(printer, nest, titleId); };
  ui.printAnalysis = [](HDC printer, DesignDatabase& doc, HFONT font) { PrintCuttingAnalysis(printer, doc, font); };
  ui.exportAnalysis = [](HWND owner, DesignDatabase& doc) { ExportCuttingAnalysis(owner, doc); };
  ui.drawPlaced = [](HDC dc, Element* entity) {
    if (entity->kind == kNestElemKind) {
      DrawPlacedInstance(dc, entity);
    } else {
      DrawElement(dc, entity, nullptr);
    }
  };
  ui.makeSkeleton = [](DesignDatabase& doc) -> std::unique_ptr<CutSegmentSource> {
    std::unique_ptr<SkeletonCutter> cutter = MakeNestSkeletonCutter(doc);
    if (!cutter) return nullptr;
    return std::make_unique<SkeletonSegments>(std::move(cutter));
  };
  // Enslaved parts show with the one-pixel profile pen while the options and
  // the verification are up, however the run ends.
  struct AlternativeProfilePen {
    AlternativeProfilePen() { SetAltProfilePen(true); }
    ~AlternativeProfilePen() { SetAltProfilePen(false); }
  } pen;
  return PostProcessNest(header, ui);
}

}  // namespace korv
