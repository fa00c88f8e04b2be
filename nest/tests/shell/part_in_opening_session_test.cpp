// Parts placed in other parts' openings, through the running program: for
// each layout, placed with every host ahead of what lies in it and the other
// way round, Cutting/Clearance Check flags what comes too close to an
// opening's edge or lies on a part's material, and the Burny tape that
// Nest/Post Process writes cuts every part in an opening before the
// opening. The parts are the test fixture's ring, frame, disc and bracket;
// the component files the other tests place are theirs byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/component_file.h"
#include "common/resource_ids/command_ids.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/tests/edit/opening_parts.h"
#include "nest/tests/postproc/tape_file_options.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

// The component files of the parts with openings and of the parts placed
// in them, as the program tests and the desktop tests place them.
TEST(OpeningPartFilesTest, TheFilesHoldTheFixturesParts) {
  struct File {
    const char* name;
    Element* (*make)(DesignDatabase&, const char*);
  };
  const File files[] = {
      {"ring", [](DesignDatabase& d, const char* n) { return RingComponent(d, n); }},
      {"frame", [](DesignDatabase& d, const char* n) { return FrameComponent(d, n); }},
      {"disc", [](DesignDatabase& d, const char* n) { return DiscComponent(d, n); }},
      {"bracket", [](DesignDatabase& d, const char* n) { return BracketComponent(d, n); }},
  };
  for (const File& f : files) {
    DesignDatabase design;
    ConstructDesign(design);
    design.drive = "c:";
    design.directory = "parts";
    design.name = std::string(f.name) + ".des";
    const std::string bytes = BuildComponentFileBytes(design, f.make(design, (std::string(f.name) + ".cmp").c_str()));
    DestroyDesign(design);
    const fs::path file = TestDataPath("nest") / "openings" / (std::string(f.name) + ".cmp");
    if (std::getenv("KORV_UPDATE_GOLDEN") != nullptr) WriteFileBytes(file, bytes);
    EXPECT_EQ(ReadFileBytes(file), bytes) << f.name << " (KORV_UPDATE_GOLDEN=1 writes it anew)";
  }
}

enum class Part { Ring, SmallRing, Frame, Disc, Square, BracketPair };

// One part of a layout: what it is, its name in the expectations and its
// lower left corner on the plate.
struct Placing {
  Part part;
  const char* name;
  Point at;
};

struct Layout {
  const char* name;
  // Each host ahead of what lies in it.
  std::vector<Placing> hostsFirst;
  std::vector<const char*> flagged;
  // The contours in the order the tape pierces them (a part by its name,
  // an opening by its part's name and " opening", a group's members by its
  // name and their number), placed hosts first and placed the other way.
  std::vector<std::string> cutsHostsFirst;
  std::vector<std::string> cutsInnerFirst;
};

// The ring at (1000, 500) has its hole of radius 200 about (1300, 800);
// the frame at (1000, 500) its window from (1060, 560) to (1440, 840).
const std::vector<std::string> kDiscInRing = {"disc", "ring opening", "ring"};
const Layout kLayouts[] = {
    {"a disc centred in the ring's hole",
     {{Part::Ring, "ring", {1000, 500}}, {Part::Disc, "disc", {1225, 725}}},
     {},
     kDiscInRing,
     kDiscInRing},
    {"a disc 3 mm from the hole's edge",
     {{Part::Ring, "ring", {1000, 500}}, {Part::Disc, "disc", {1300 + 122 - 75, 725}}},
     {"ring", "disc"},
     kDiscInRing,
     kDiscInRing},
    {"a disc over the hole's edge",
     {{Part::Ring, "ring", {1000, 500}}, {Part::Disc, "disc", {1425, 725}}},
     {"ring", "disc"},
     kDiscInRing,
     kDiscInRing},
    {"a square on the ring's material, in no opening",
     {{Part::Ring, "ring", {1000, 500}}, {Part::Square, "square", {1285, 1035}}},
     {"ring", "square"},
     {"ring opening", "ring", "square"},
     {"square", "ring opening", "ring"}},
    {"two levels deep: a disc in a small ring in the frame's window",
     {{Part::Frame, "frame", {1000, 500}}, {Part::SmallRing, "ring", {1120, 570}}, {Part::Disc, "disc", {1175, 625}}},
     {},
     {"disc", "ring opening", "ring", "frame opening", "frame"},
     {"disc", "ring opening", "ring", "frame opening", "frame"}},
    {"a group of two brackets in the frame's window",
     {{Part::Frame, "frame", {1000, 500}}, {Part::BracketPair, "pair", {1100, 650}}},
     {},
     {"pair 1", "pair 2", "frame opening", "frame"},
     {"pair 1", "pair 2", "frame opening", "frame"}},
    {"a group in the frame's window, 2 mm from its edge",
     {{Part::Frame, "frame", {1000, 500}}, {Part::BracketPair, "pair", {1440 - 2 - 230, 650}}},
     {"frame", "pair"},
     {"pair 1", "pair 2", "frame opening", "frame"},
     {"pair 1", "pair 2", "frame opening", "frame"}},
};

struct Run {
  const Layout* layout;
  bool hostsFirst;
};

void PrintTo(const Run& run, std::ostream* os) {
  *os << run.layout->name << (run.hostsFirst ? ", hosts placed first" : ", inner parts placed first");
}

std::string Describe(const ::testing::TestParamInfo<Run>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.layout->name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name + (info.param.hostsFirst ? "_HostsFirst" : "_InnerFirst");
}

std::vector<Run> AllRuns() {
  std::vector<Run> runs;
  for (const Layout& layout : kLayouts) {
    runs.push_back({&layout, true});
    runs.push_back({&layout, false});
  }
  return runs;
}

// A pierce point of a contour and the contour's name.
struct Pierce {
  std::string name;
  Point at;
};

class PartInOpeningSession : public NestProgramTest, public ::testing::WithParamInterface<Run> {
 protected:
  // The layout's parts on a new 3000 x 1500 nest of a 10 mm plate, in the
  // order given, joined by moves; the pierce point of every contour.
  std::vector<Pierce> Build(const std::vector<Placing>& placings) {
    DesignDatabase& document = CurrentDocument();
    Element* header = MakeEmptyTestNest(document, "run.nst");
    header->nest.size[2] = 10;
    // The check runs before the post too, and asks about what it found.
    header->nest.autoClearanceCheck = 1;
    SetNestProgramId(header, "4711");
    std::vector<Pierce> pierces;
    for (const Placing& p : placings) {
      Element* placed = CreatePlacedInstance(document, Definition(document, p.part), p.at, 0, 1, 0, 0, 0);
      InsertMissingMoves(nullptr, document);
      parts_.push_back({p.name, placed});
      const Element* definition = placed->nestElem.definition;
      if (definition->kind == kGroupKind) {
        int number = 0;
        for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
          if (m->kind != kNestElemKind) continue;
          AddPierces(pierces, std::string(p.name) + " " + std::to_string(++number), m->nestElem.definition,
                     {p.at.x + m->nestElem.position.x, p.at.y + m->nestElem.position.y});
        }
      } else {
        AddPierces(pierces, p.name, definition, p.at);
      }
    }
    document.modified = 1;
    return pierces;
  }
  static void AddPierces(std::vector<Pierce>& pierces, const std::string& name, const Element* component,
                         const Point& at) {
    for (const Element* e = component->cmp.first; e != nullptr; e = e->next) {
      const Point p = e->cmpElem.leadIn.pierce;
      pierces.push_back({e->cmpElem.role == kRoleMinor ? name + " opening" : name, {at.x + p.x, at.y + p.y}});
    }
  }
  static Element* Definition(DesignDatabase& document, Part part) {
    switch (part) {
      case Part::Ring:
        return RingComponent(document);
      case Part::SmallRing:
        return RingComponent(document, "small.cmp", 260, 200);
      case Part::Frame:
        return FrameComponent(document);
      case Part::Disc:
        return DiscComponent(document);
      case Part::Square:
        return OutlinedComponent(document, "square.cmp",
                                 PolygonProfile(document, {{0, 0}, {30, 0}, {30, 30}, {0, 30}}), {0, 15});
      case Part::BracketPair:
        return BracketPairGroup(document);
    }
    return nullptr;
  }
  // The points where the tape's cuts begin, on the plate: the Burny tape
  // runs from the plate's upper left corner.
  static std::vector<Point> TapePierces(const std::string& tape, double plateHeight) {
    TapeEntityList entities;
    TapeLoad load;
    load.tape = TextLineReader(tape);
    load.entities = &entities;
    ParseEssiTape(load);
    std::vector<Point> points;
    for (const auto& entity : entities) {
      if (const auto* pierce = dynamic_cast<const CPierce*>(entity.get())) {
        points.push_back({pierce->PPoint.X, pierce->PPoint.Y + plateHeight});
      }
    }
    return points;
  }
  // The contours the tape cuts, in its order, by the pierce points: a
  // point of no contour by its coordinates.
  static std::vector<std::string> Cuts(const std::vector<Point>& points, const std::vector<Pierce>& pierces) {
    std::vector<std::string> names;
    for (const Point& p : points) {
      std::string name;
      for (const Pierce& c : pierces) {
        if (std::hypot(p.x - c.at.x, p.y - c.at.y) < 0.1) name = c.name;
      }
      if (name.empty()) {
        std::ostringstream at;
        at << "(" << p.x << ", " << p.y << ")";
        name = at.str();
      }
      names.push_back(name);
    }
    return names;
  }
  std::vector<std::string> Flagged() const {
    std::vector<std::string> names;
    for (const auto& [name, part] : parts_) {
      if (part->nestElem.tooClose != 0) names.push_back(name);
    }
    return names;
  }
  std::vector<std::pair<std::string, Element*>> parts_;
};

TEST_P(PartInOpeningSession, TheCheckFlagsWhatComesTooCloseAndTheTapeCutsInnerPartsFirst) {
  const Layout& layout = *GetParam().layout;
  std::vector<Placing> placings = layout.hostsFirst;
  if (!GetParam().hostsFirst) std::reverse(placings.begin(), placings.end());
  ASSERT_TRUE(Start());
  ProgramConfiguration().user.Nest.Clearance = 5;
  const std::vector<Pierce> pierces = Build(placings);

  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  const auto boxes = ShownMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text,
            " " + std::to_string(layout.flagged.size()) + " object(s) failed the clearance check. ");
  std::vector<std::string> flagged = Flagged();
  std::vector<std::string> expected(layout.flagged.begin(), layout.flagged.end());
  std::sort(flagged.begin(), flagged.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(flagged, expected);

  ScriptTapeFileOnly();
  // Parts too close: the post's own check finds them too and asks whether
  // to go on.
  if (!layout.flagged.empty()) ScriptMessageBoxAnswer(IDYES);
  Command(kCommandPostProcess);
  const fs::path tapeFile = install_.prodFolder("job1") / "tape" / "RUN.TAP";
  ASSERT_TRUE(fs::exists(tapeFile)) << (ShownMessageBoxes().empty() ? "" : ShownMessageBoxes().back().text);
  const std::string tape = ReadFileBytes(tapeFile);
  EXPECT_EQ(Cuts(TapePierces(tape, OpenNestHeader()->nest.size[1]), pierces),
            GetParam().hostsFirst ? layout.cutsHostsFirst : layout.cutsInnerFirst)
      << tape;
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PartInOpeningSession, ::testing::ValuesIn(AllRuns()), Describe);

}  // namespace
}  // namespace korv::testing
