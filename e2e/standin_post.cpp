/*
 * Writes a tape of Burny blocks for a nest with one placed part and adds its job queue entry. A
 * design holding a nest header describes the plate, and a minimal post-processor takes its tape
 * name and settings from there. The blocks are then handed to it as finished text, so its drawing
 * methods have nothing to do.
 */
#include "e2e/standin_post.h"

#include <cmath>
#include <cstdio>

#include "common/model/design_database.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "e2e/road_names.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv::e2e {

namespace {

// Burny blocks: signed increments in tenths of a millimetre.
std::string Tenths(double mm) {
  // Rounds to the nearest tenth, halves away from zero: 12.34 becomes +123, and -0.04 rounds to 0
  // and becomes +0.
  const long value = std::lround(mm * 10);
  char text[32];
  std::snprintf(text, sizeof text, "%c%ld", value < 0 ? '-' : '+', std::labs(value));
  return text;
}

std::string Block(double dx, double dy) { return Tenths(dx) + Tenths(dy); }

class StandInBurny : public NestPostProcessor {
 public:
  StandInBurny() {
    settings.jobQName = kQueueName;
    headerMachineCode = 1;
  }
  void LoadSettings(int n) override { LoadPostProcessorSettings(n); }
  void LineTo(double, double) override {}
  void ArcTo(double, double, double, double, int) override {}
  void BeginLoop() override {}
  void EndLoop() override {}
  int IsLoopActive() override { return 0; }
  void ProgramStop() override {}
  // Halves go up here: -0.25 becomes -0.2, whereas Tenths writes it as -3.
  double RoundCoordinate(double value) override { return std::floor(value * 10 + 0.5) * 0.1; }
  void LineBlock(double, double) override {}
  void ArcBlock(double, double, double, double, int) override {}
};

}  // namespace

StandInTape WriteStandInBurnyTape(double x, double y) {
  ProgramState state;
  ProgramStateScope scope(state);
  ReadConfiguration();
  const std::string programId = "00001001";

  DesignDatabase design;
  ConstructDesign(design);
  Element* header = CreateNestHeader(design);
  header->drive = "c:";
  header->directory = kProdFolder;
  header->name = std::string(kNestName) + ".nst";
  header->nest.size[0] = 1000;
  header->nest.size[1] = 500;
  header->nest.materialNumber = 1;
  SetNestMaterialValues(header);
  SetNestProgramId(header, programId);

  StandInTape made;
  {
    // The inner block ends the post-processor's life before DestroyDesign takes away the design
    // whose header it was given.
    StandInBurny pp;
    pp.LoadSettings(0);
    pp.SetNest(header);
    pp.output.tapeFile = 1;
    pp.output.toJobQueue = 1;
    pp.nestName = header->name;
    pp.BuildTapePath("c:", kProdFolder);
    // Without an open tape no line is written and no job is queued; the program number and path
    // are returned either way.
    if (pp.OpenTapeOutput() != 0) {
      pp.WriteTapeHeader();
      const double width = kPartRight - kPartLeft;
      const double height = kPartTop - kPartBottom;
      const char* lines[] = {"P00001001", "71"};
      for (const char* line : lines) pp.WriteTapeLine(line, 1);
      // Moves to the part's lower left corner. Each later block is counted from where the one
      // before it ended.
      pp.WriteTapeLine(Block(x, y), 1);
      pp.WriteTapeLine("7", 1);
      pp.WriteTapeLine(Block(width, 0), 1);
      pp.WriteTapeLine(Block(0, height), 1);
      pp.WriteTapeLine(Block(-width, 0), 1);
      // The four sides add up to zero, so the move to the hole starts from the lower left corner
      // again.
      pp.WriteTapeLine(Block(0, -height), 1);
      pp.WriteTapeLine("8", 1);
      // To the hole's left edge, then once round it.
      pp.WriteTapeLine(Block(width / 2 - kHoleRadius, height / 2), 1);
      pp.WriteTapeLine("7", 1);
      // A full circle ends where it began, hence the zero increment; the second pair leads from
      // the hole's left edge to its centre, one radius to the right.
      pp.WriteTapeLine(Block(0, 0) + Block(kHoleRadius, 0) + "+", 1);
      pp.WriteTapeLine("8", 1);
      pp.WriteTapeLine("99", 1);
      pp.EndProgram();
      pp.AddJobQueueEntry();
    }
    made = {programId, pp.tapePath};
    pp.Cleanup();
  }
  DestroyDesign(design);
  return made;
}

}  // namespace korv::e2e
