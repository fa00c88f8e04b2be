#pragma once
// The windows of a cutting post-processing run in the nesting program: the
// message boxes, the dialogs, the print job, the tool path drawn over the
// nest (or on the printed page) and the verify dialog's steps.
#include <functional>
#include <memory>
#include <string>

#include "common/device/printout.h"
#include "common/model/design_database.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kPostPrintCancelText = "Post Processor Output";
inline constexpr int kPostPrintHeadingString = 30200;

class NestWindowPostUi : public NestPostUi {
 public:
  NestWindowPostUi(HWND mainWindow, DesignDatabase& document);
  ~NestWindowPostUi() override;
  NestWindowPostUi(const NestWindowPostUi&) = delete;
  NestWindowPostUi& operator=(const NestWindowPostUi&) = delete;

  // Prints the heading of a nest page (with the heading string) on the open
  // page; the shell gives it.
  std::function<void(HDC printer, const Element* nest, int titleId)> printHeading;
  // The cutting analysis printed on the open page (and those it needs), and
  // written to the analysis export file.
  std::function<void(HDC printer, DesignDatabase& document, HFONT font)> printAnalysis;
  std::function<void(HWND owner, DesignDatabase& document)> exportAnalysis;
  // An archived or hidden entity of the verify display: a placed part by
  // its leads and outline (a group by its members).
  std::function<void(HDC dc, Element* entity)> drawPlaced;
  // The skeleton cuts of the open nest; none when it has none to cut.
  std::function<std::unique_ptr<CutSegmentSource>(DesignDatabase& document)> makeSkeleton;

  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  // Asked over the main window under the program's title.
  bool ConfirmTapeReplace(const std::string& question) override;
  void ShowStatusText(const std::string& text) override;
  void ShowStringMessage(int id) override;
  int RunOptions(NestPostProcessor& pp) override;
  void MarkDocumentModified() override;
  void PrepareOutput(NestPostProcessor& pp) override;
  void ReleaseOutput(NestPostProcessor& pp) override;
  void ShowReclampShift(const Point& from, const Point& to) override;
  void DrawPathLine(const Point& from, const Point& to, int cutting) override;
  void DrawPathArc(const Point& centre, const Point& start, const Point& end, double radius, int cutting) override;
  void DrawPathCircle(const Point& centre, double radius, int cutting) override;
  void DrawPathPunch(const Point& point) override;
  void DrawPathText(const Point& at, const std::string& text, int boxed) override;
  void DrawNestEntity(Element* entity, int pen, const Point& offset) override;
  void DrawMarkingText(Element* text, const Point& offset) override;
  void OpenVerify(NestPostProcessor& pp) override;
  int PumpVerify(NestPostProcessor& pp) override;
  int SelectPostProcessor() override;
  void InvalidateView() override;
  void UpdateView() override;
  void RefreshView() override;
  void ShowWarning(const std::string& text) override;
  std::unique_ptr<CutSegmentSource> MakeSkeletonCutter(Element* nest) override;


 private:
  HDC Dc() const { return printout_.Dc() != nullptr ? printout_.Dc() : windowDc_; }
  void SelectPathPen(int cutting);
  bool StartPrintJob();
  void EndPrintJob();

  HWND main_;
  DesignDatabase& document_;
  HDC windowDc_ = nullptr;
  Printout printout_;
  // The pens widened for a bold print, and its cutting pen.
  std::unique_ptr<PrintPenWidths> boldPens_;
  HPEN boldCutPen_ = nullptr;
};

}  // namespace korv
