#pragma once
// The cutting analysis: a nest measured without writing a tape. The walk
// follows the nest in the order post-processing cuts it (skeleton pieces,
// parts with their markings, minors and majors, chains of parts cut without
// lifting the torch, groups with their own path, marking texts, moves) and
// sums per step the cut, rapid and marking lengths and the pierces. The
// rates of the nest's cutting process turn them into minutes, charged to
// the part each step belongs to (or to the nest as a whole), and the parts'
// times are then folded into one line per component.
#include <memory>
#include <string>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

class SkeletonCutter;
struct LineMarkFont;

// The process rates the analysis works with: mm/min, the pierce in seconds.
struct AnalysisRates {
  double rapidRate = 0;
  double lineMarkRate = 0;
  double pierceTime = 0;
  double feedRate = 0;
};

// The rates of the nest's material process at its plate thickness.
AnalysisRates ReadNestRates(const Element* header);

// Minutes for the lengths at the rates; a length at a rate of 0 or below
// takes no time.
double AnalysisMinutes(double cut, double rapid, double mark, int pierces, const AnalysisRates& rates);

// One placed part or marking text met on the walk; after consolidation one
// component.
struct CutAnalysisRecord {
  Element* group = nullptr;   // the group instance it was reached through
  Element* entity = nullptr;  // placed instance or text
  bool sharedStart = false;
  bool sharedEnd = false;
  double time = 0;    // minutes
  double shared = 0;  // minutes
  int quantity = 1;
};

class CutAnalysis {
 public:
  // Reads the rates of the open nest's process.
  explicit CutAnalysis(DesignDatabase& document);
  CutAnalysis(DesignDatabase& document, const AnalysisRates& rates);
  ~CutAnalysis();
  CutAnalysis(const CutAnalysis&) = delete;
  CutAnalysis& operator=(const CutAnalysis&) = delete;

  // Walks the nest from the start: totals and records are made anew.
  void Run();
  // One step of the walk; false after the last.
  bool Step();

  double TotalCutLength() const { return totalCut_; }
  double TotalRapidLength() const { return totalRapid_; }
  double TotalMarkLength() const { return totalMark_; }
  int TotalPierces() const { return totalPierces_; }
  const AnalysisRates& Rates() const { return rates_; }

  // One record per component: shared times averaged, text times carried
  // to the next part, enslaved copies counted, times per part.
  void ConsolidateRecords();
  const std::vector<CutAnalysisRecord>& Records() const { return records_; }

  // Iteration over the records: the first call selects the first.
  bool NextRecord();
  std::string RecordName() const;         // the component's name up to its first "."
  std::string RecordDescription() const;  // its description text
  int RecordQuantity() const;
  double RecordTimePerPart() const;
  double RecordTotalTime() const;
  double RecordWeightPerPart() const;  // kg
  double RecordTotalWeight() const;

 private:
  // Walk helpers.
  Element* Seek(Element* candidate);
  Element* Advance();
  bool ChainTest() const;
  bool IsPart(const Element* e) const;
  bool IsMarkText(const Element* e) const;
  bool GroupHasPath() const;
  Element* FirstMember() const;
  Element* LastMember() const;
  Element* FirstElementWhere(const Element* part, bool (*test)(const Element*)) const;
  Element* FirstMarkOrMinor(const Element* part) const;
  Element* FirstMajor(const Element* part) const;
  void TakePart();
  void MakeRecord();
  CutAnalysisRecord* CurrentRecord();
  bool FirstEntity();
  bool NextEntity();
  bool NormalSearch();
  bool AfterPart();
  void BringUpStep();
  void MoveToEntity();
  void CutEntity();
  void CutGroupPath();
  void MarkText(const Element* text);
  void AccumulateStepTime();
  const CutAnalysisRecord* Selected() const;

  DesignDatabase& document_;
  Element* header_ = nullptr;
  AnalysisRates rates_;

  int state_ = 0;
  int executed_ = 0;
  int attribution_ = 0;  // 0 the nest, 1 the current record, 2 its shared time
  Element* group_ = nullptr;
  Element* entity_ = nullptr;
  Element* element_ = nullptr;
  bool markingPhase_ = false;
  bool majorPhase_ = false;
  bool chainMode_ = false;
  bool chainSecond_ = false;
  bool continues_ = false;
  Element* chainStart_ = nullptr;
  Element* chainStartGroup_ = nullptr;
  Element* broughtUpGroup_ = nullptr;  // the group instance its definition was last turned to
  Point start_{0, 0};
  Point current_{0, 0};

  double cut_ = 0, rapid_ = 0, mark_ = 0;
  int pierces_ = 0;
  Point skeletonFrom_{0, 0}, skeletonTo_{0, 0};

  double nestTime_ = 0;
  double totalCut_ = 0, totalRapid_ = 0, totalMark_ = 0;
  int totalPierces_ = 0;

  std::unique_ptr<SkeletonCutter> skeleton_;
  bool fontTried_ = false;
  std::unique_ptr<LineMarkFont> font_;

  std::vector<CutAnalysisRecord> records_;
  std::size_t iterator_ = 0;
  bool iterating_ = false;
};

// The four totals of the last analysis the reports ran.
struct AnalysisTotals {
  double cut = 0;
  double rapid = 0;
  double mark = 0;
  int pierces = 0;
};
// Runs a fresh analysis of the open nest and copies its totals.
AnalysisTotals RunCutAnalysis(DesignDatabase& document);

// Nest statistics. Part count: placed instances of the nest's top level
// that are not archived, a group counting its placed members. Weight (kg):
// the component areas of the same instances times thickness and density.
// Usage: every placed instance's component area (archived ones too) over
// the plate's area, in per cent.
int NestPartCount(const Element* header);
double NestPartsWeight(const Element* header);
double NestUsagePercent(const Element* header);

}  // namespace korv
