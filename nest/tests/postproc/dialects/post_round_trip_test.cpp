// Every cutting dialect's tape of generated cuts (holes only, arcs only, a
// circle alone, arcs out of round, mixed), in each coordinate mode the
// class writes, read back by the tape viewer's reader of that dialect,
// gives the cuts back within the tape's resolution: every line and arc
// where it was written, every hole at its centre with its radius, and an
// arc out of round through both of its ends at their mean distance from
// its centre, on the side of its chord the centre lies on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "nest/tests/postproc/dialects/dialect_fixture.h"
#include "nest/tests/postproc/dialects/dialect_readings.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "platform/testing/generated_cuts.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

using testing::DialectReading;
using testing::DialectTest;
using testing::GenerateCuts;
using testing::GeneratedCuts;
using testing::kDialectReadings;
using testing::kProgramShapes;
using testing::PlannedMove;
using testing::ProgramShapeName;

using PostRoundTripTest = DialectTest;

double Distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Which side of the chord from (sx, sy) to (ex, ey) the point lies on: +1
// left, -1 right, 0 on it (within `near`).
int Side(double sx, double sy, double ex, double ey, double px, double py, double near) {
  const double chord = Distance(sx, sy, ex, ey);
  const double cross = (ex - sx) * (py - sy) - (ey - sy) * (px - sx);
  return chord == 0 || std::fabs(cross) <= near * chord ? 0 : cross > 0 ? 1 : -1;
}

// What differs between a move and the entity read for it, beyond
// `tolerance` mm; empty when nothing does.
std::string Difference(const PlannedMove& m, const TapeEntity& entity, double tolerance) {
  if (!m.arc) {
    const auto* line = dynamic_cast<const CLine*>(&entity);
    if (line == nullptr) return "not a line";
    if (Distance(line->LStart.X, line->LStart.Y, m.sx, m.sy) > tolerance ||
        Distance(line->LEnd.X, line->LEnd.Y, m.ex, m.ey) > tolerance) {
      return FormatC("line read (%.3f,%.3f)-(%.3f,%.3f)", line->LStart.X, line->LStart.Y, line->LEnd.X,
                     line->LEnd.Y);
    }
    return {};
  }
  const auto* arc = dynamic_cast<const CArc*>(&entity);
  if (arc == nullptr) return "not an arc";
  const std::string read = FormatC("arc read (%.3f,%.3f)-(%.3f,%.3f) c (%.3f,%.3f) r %.3f %s", arc->AStart.X,
                                   arc->AStart.Y, arc->AEnd.X, arc->AEnd.Y, arc->ACentre.X, arc->ACentre.Y,
                                   arc->Radius(), arc->ADirection == 1 ? "cw" : "ccw");
  const double radius = (Distance(m.sx, m.sy, m.cx, m.cy) + Distance(m.ex, m.ey, m.cx, m.cy)) / 2;
  const bool full = m.sx == m.ex && m.sy == m.ey;
  bool same = Distance(arc->AStart.X, arc->AStart.Y, m.sx, m.sy) <= tolerance &&
              Distance(arc->AEnd.X, arc->AEnd.Y, m.ex, m.ey) <= tolerance &&
              (arc->ADirection == 1) == m.clockwise && std::fabs(arc->Radius() - radius) <= 2 * tolerance;
  if (full || !m.outOfRound) {
    same = same && Distance(arc->ACentre.X, arc->ACentre.Y, m.cx, m.cy) <= tolerance;
  } else {
    const int side = Side(m.sx, m.sy, m.ex, m.ey, m.cx, m.cy, tolerance);
    same = same && (side == 0 || side == Side(arc->AStart.X, arc->AStart.Y, arc->AEnd.X, arc->AEnd.Y,
                                              arc->ACentre.X, arc->ACentre.Y, 0));
  }
  return same ? std::string() : read;
}

std::string MoveText(const PlannedMove& m) {
  return m.arc ? FormatC("arc (%.1f,%.1f)-(%.1f,%.1f) c (%.1f,%.1f) %s%s", m.sx, m.sy, m.ex, m.ey, m.cx, m.cy,
                         m.clockwise ? "cw" : "ccw", m.outOfRound ? " out of round" : "")
               : FormatC("%s (%.1f,%.1f)-(%.1f,%.1f)", m.rapid ? "rapid" : "line", m.sx, m.sy, m.ex, m.ey);
}

TEST_F(PostRoundTripTest, EveryDialectsTapeReadsBackAsItsCuts) {
  std::mt19937 random(20261217);
  for (const DialectReading& reading : kDialectReadings) {
    // Word-address classes write absolute (1) or incremental (2) blocks;
    // the Burny family's are incremental whatever the mode.
    const std::vector<int> modes = reading.wordAddress ? std::vector<int>{1, 2} : std::vector<int>{0};
    for (const int cutMode : modes) {
      int read = 0;
      for (const testing::ProgramShape shape : kProgramShapes) {
        for (int n = 0; n < 2; ++n) {
          const GeneratedCuts cuts = GenerateCuts(random, shape);
          auto pp = Make(reading.kind, cutMode, "KerfStartMode=0\r\n");
          pp->current = pp->lastLineTo = pp->origin = {0, 0};
          pp->StartProgram();
          for (const PlannedMove& m : cuts.moves) {
            pp->tool.outputMode = m.rapid ? kModeTraverse : kModeCutting;
            if (m.arc) {
              pp->ArcTo(m.ex, m.ey, m.cx, m.cy, m.clockwise ? -1 : 1);
            } else {
              pp->LineTo(m.ex, m.ey);
            }
          }
          pp->WriteEndCode();
          std::string tape;
          for (const std::string& line : Written(*pp)) tape += line + "\r\n";
          if (!testing::OracleReads(tape, reading.kind, cutMode, 0)) continue;
          ++read;
          std::vector<const TapeEntity*> drawn;
          const TapeEntityList entities = testing::ReadTapeEntities(tape, reading.reader);
          for (const auto& entity : entities) {
            const auto* line = dynamic_cast<const CLine*>(entity.get());
            // A block that moves nowhere, as the end code may write.
            if (line != nullptr && line->LStart.X == line->LEnd.X && line->LStart.Y == line->LEnd.Y) continue;
            if (line != nullptr || dynamic_cast<const CArc*>(entity.get()) != nullptr) drawn.push_back(entity.get());
          }
          SCOPED_TRACE(::testing::Message() << "class " << reading.kind << ", cut mode " << cutMode << ", "
                                            << ProgramShapeName(shape) << " " << n << ", its tape:\n"
                                            << tape);
          std::string drawnText;
          for (const auto& entity : entities) {
            if (const auto* l = dynamic_cast<const CLine*>(entity.get())) {
              drawnText += FormatC("line (%.3f,%.3f)-(%.3f,%.3f)\n", l->LStart.X, l->LStart.Y, l->LEnd.X, l->LEnd.Y);
            } else if (const auto* a = dynamic_cast<const CArc*>(entity.get())) {
              drawnText += FormatC("arc (%.3f,%.3f)-(%.3f,%.3f) c (%.3f,%.3f)\n", a->AStart.X, a->AStart.Y, a->AEnd.X,
                                   a->AEnd.Y, a->ACentre.X, a->ACentre.Y);
            }
          }
          std::string meant;
          for (const PlannedMove& m : cuts.moves) meant += MoveText(m) + "\n";
          ASSERT_EQ(drawn.size(), cuts.moves.size()) << "drawn:\n" << drawnText << "meant:\n" << meant;
          // Word-address tapes hold hundredths of a millimetre, the Burny
          // family's tenths.
          const double tolerance = (reading.wordAddress ? 0.01 : 0.1) * 0.75 + 1e-6;
          for (std::size_t i = 0; i < drawn.size(); ++i) {
            const std::string difference = Difference(cuts.moves[i], *drawn[i], tolerance);
            EXPECT_EQ(difference, "") << "move " << i << ": " << MoveText(cuts.moves[i]);
          }
        }
      }
      // The laser's incremental tape does not say G91, and the viewer's
      // reader starts absolute (tape_oracle.h).
      if (reading.kind != kLaserKind || cutMode != 2) {
        EXPECT_GT(read, 0) << "class " << reading.kind << ", cut mode " << cutMode << ": no tape the viewer reads";
      }
    }
  }
}

}  // namespace
}  // namespace korv
