// The road between the two CAD programs, swept over every design the
// suite's fixtures hold: geometry macros, DSTV plates, DXF drawings, the
// developed shapes and the demo's design. Each comes into the design
// program through its importers (a DXF drawing is then profiled
// automatically), is made into components by the code its component tools
// call (the largest outline the major profile; the outlines, open profiles
// and hole sets inside it minor profiles, marked lines and hole sets) and
// saved by its File/Save. The nesting program then inserts each component
// file on one nest, beside a marking text, and post-processes the nest into
// a Burny tape. The sweep names every input as it goes and stops at the
// first one a program refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/annot/texts.h"
#include "common/component/component.h"
#include "common/component/leads.h"
#include "common/files/component_file.h"
#include "common/files/design_file.h"
#include "common/model/active_set.h"
#include "common/profile/auto_profile.h"
#include "common/profile/profile.h"
#include "common/program/scoped_install.h"
#include "common/resource_ids/command_ids.h"
#include "common/settings/settings.h"
#include "common/tests/support/cad_program_test.h"
#include "common/tests/support/component_checks.h"
#include "common/tests/support/profile_outline.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/detect_file_type.h"
#include "design/import/make_importer.h"
#include "design/shapes/cone_development.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/lobster_back.h"
#include "design/shapes/shape_parameters.h"
#include "design/shapes/transformer_check.h"
#include "design/shapes/transformer_development.h"
#include "e2e/cad_sessions.h"
#include "e2e/road_names.h"
#include "nest/tests/postproc/tape_file_options.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kNameField = 140;     // SAVEAS and COMPONEN: the name
constexpr int kMaterialList = 188;  // COMPONEN and NEWNEST: the plate material
constexpr int kPlateXField = 157;   // NEWNEST
constexpr int kPlateYField = 158;
// The demo's 10 mm mild steel, led in 8 mm square to the profile.
constexpr int kPlateMaterial = 0;
// The parts are put down on one plate, each in a square of its own that
// takes the largest development whole.
constexpr double kPlaceStep = 6000;
constexpr int kPlacesAcross = 10;
constexpr double kPlateSize = kPlaceStep * kPlacesAcross;

// A geometry macro of the fixtures with the values typed into its template.
struct MacroInput {
  const char* file;
  std::vector<const char*> values;
  const char* component;  // the first component's name, when it has one of its own
};
const MacroInput kMacros[] = {
    {"plate.gtl", {"200", "150", "20"}, nullptr},
    {"gusset.gtl", {"400", "150", "26"}, "GUSSET1"},
};

// One input: how it comes into a design, and the components it gave.
// A drawing may hold no outline (a fixture of what the DXF reader leaves
// out, a beam the DSTV importer does not take): it has no component to
// carry. A macro and a development always make a part.
struct Input {
  Input(std::string inputName, std::function<void(DesignDatabase&)> making, bool part, std::string first = {})
      : name(std::move(inputName)), make(std::move(making)), makesPart(part), firstComponent(std::move(first)) {}
  std::string name;  // as the failures name it
  std::function<void(DesignDatabase&)> make;
  bool makesPart = false;
  std::string firstComponent;  // when the first component has a name of its own
  std::vector<std::string> components;
};

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (EqualsNoCase(entry.path().extension().string(), extension)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Reads a foreign file into the design with the importer the design
// program's File/Import chooses for it.
void ImportWith(DesignDatabase& design, const fs::path& file, ImporterKind kind) {
  TextFile text;
  ASSERT_EQ(OpenTextFileHost(text, file, kOpenRead), FileCause::None) << file;
  const ImporterKind chosen = kind != kImportNone ? kind : DetectFileType(text);
  NoImportProgress progress;
  std::unique_ptr<Importer> importer = MakeImporter(chosen, &text, &progress, ImportModules{});
  ASSERT_NE(importer, nullptr) << file;
  importer->Import(nullptr, design);
  CloseTextFile(text);
}

// The free lines and arcs, profiled as Profile/Automatic profiles them.
void ProfileFreeGeometry(DesignDatabase& design) {
  ClearActiveSet(nullptr, design);
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if ((e->kind == kLineKind || e->kind == kCircleKind) && e->useCount == 0 && e->hidden == 0) {
      AddToActiveSet(nullptr, design, e, false);
    }
  }
  if (GetActiveCount(design) > 0) AutoProfile(nullptr, design, nullptr, "Automatic Profile");
  ClearActiveSet(nullptr, design);
}

bool Inside(const Point& lowerLeft, const Point& upperRight, const Element* outer) {
  const ProfileData& o = outer->profile;
  return lowerLeft.x >= o.lowerLeft.x && lowerLeft.y >= o.lowerLeft.y && upperRight.x <= o.upperRight.x &&
         upperRight.y <= o.upperRight.y;
}

// The component file read back as the nesting program reads it: why it is
// refused, or what is wrong with its areas and lead-ins.
std::string FaultsOfFile(const fs::path& file) {
  DesignDatabase scratch;
  ConstructDesign(scratch);
  Element* component = CreateComponent(scratch, "c:", "job1", file.filename().string(), "", 0);
  std::string faults = ReadComponentFileBytes(scratch, component, testing::ReadFileBytes(file));
  if (faults.empty()) faults = testing::ComponentFaults(component);
  DestroyDesign(scratch);
  return faults;
}

bool IsOutline(const Element* e) {
  return e->kind == kProfileKind && IsCompleteProfile(e) && !IsOpenProfile(e) && e->profile.users == 0 &&
         e->profile.count > 0;
}

bool HasOutline(const DesignDatabase& design) {
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (IsOutline(e)) return true;
  }
  return false;
}

// The names of the design's components that have profiles or hole sets,
// without their ".cmp".
std::vector<std::string> Components(const DesignDatabase& design) {
  std::vector<std::string> names;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind != kComponentKind || e->cmp.first == nullptr) continue;
    std::string name = e->name;
    if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".cmp")) name.resize(name.size() - 4);
    names.push_back(name);
  }
  return names;
}

using Pick = std::function<Element*(Point&)>;

// The first lead the component tools accept at one of the points.
bool LeadAtOneOf(const std::vector<Point>& points, const Pick& pick) {
  for (Point p : points) {
    if (pick(p) != nullptr) return true;
  }
  return false;
}

class ComponentSweep : public ::testing::Test {
 protected:
  void SetUp() override { BeginUiScript(); }
  void TearDown() override { EndUiScript(); }

  // What went wrong since the last look: a box or dialog nobody expected
  // ("Load Component Error" among them), or one left open.
  std::string NewTrouble() {
    std::string trouble;
    const std::vector<std::string> failures = UiScriptFailures();
    for (std::size_t i = failuresSeen_; i < failures.size(); ++i) trouble += failures[i] + "\n";
    failuresSeen_ = failures.size();
    return trouble;
  }

  std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    const fs::path macros = testing::TestDataPath("design/macro");
    for (const MacroInput& m : kMacros) {
      const fs::path file = macros / m.file;
      const std::vector<const char*> values = m.values;
      inputs.emplace_back(std::string("macro ") + m.file,
                        [file, values](DesignDatabase& design) {
                          ScriptDialog("MACROTEMPLATE", [values](HWND dialog) {
                            for (std::size_t i = 0; i < values.size(); ++i) {
                              SetDialogItemText(dialog, 184 + static_cast<int>(i), values[i]);
                            }
                            PressDialogButton(dialog, IDOK);
                          });
                          ImportWith(design, file, kImportMacro);
                        },
                        true, m.component != nullptr ? m.component : "");
    }
    // The demo's design, opened as it is, with the component it holds.
    const fs::path demo = install_.designFolder("parts") / "hanger.des";
    inputs.emplace_back(
        "demo design hanger.des",
        [demo](DesignDatabase& design) {
          ASSERT_EQ(LoadDesignFileBytes(design, testing::ReadFileBytes(demo), PartFiles()), "");
        },
        true);
    // A DSTV plate comes in as its profiles and hole sets, a DXF drawing as
    // lines and arcs that are then profiled.
    const fs::path exchange = testing::TestDataPath("design/exchange");
    for (const fs::path& file : FilesIn(exchange / "dstv", ".nc1")) {
      inputs.emplace_back(fs::relative(file, exchange).string(),
                          [file](DesignDatabase& design) { ImportWith(design, file, kImportDstv); }, false);
    }
    for (const fs::path& folder : {exchange, exchange / "dxf"}) {
      for (const fs::path& file : FilesIn(folder, ".dxf")) {
        inputs.emplace_back(fs::relative(file, exchange).string(),
                            [file](DesignDatabase& design) {
                              ImportWith(design, file, kImportDxf);
                              ProfileFreeGeometry(design);
                            },
                            false);
      }
    }
    const struct {
      const char* name;
      int (*develop)(DrawSink*, DesignDatabase&, double, double);
    } shapes[] = {
        {"right cylinder", DevelopRightCylinder}, {"oblique cylinder", DevelopObliqueCylinder},
        {"right cone", DevelopRightCone},         {"oblique cone", DevelopObliqueCone},
        {"lobster back", DevelopLobsterBack},
    };
    for (const auto& shape : shapes) {
      inputs.emplace_back(
          std::string("developed ") + shape.name,
          [develop = shape.develop](DesignDatabase& design) { ASSERT_EQ(develop(nullptr, design, 0, 0), 1); }, true);
    }
    // The transformer's four pairs of ends, checked as its dialog checks them.
    const struct {
      const char* name;
      int top;
      int bottom;
    } transformers[] = {
        {"circle to slot", kTopCircle, kBottomSlot},
        {"circle to rectangle", kTopCircle, kBottomRectangle},
        {"circle to half rectangle", kTopCircle, kBottomSemiRectangle},
        {"rectangle to rectangle", kTopRectangle, kBottomRectangle},
    };
    for (const auto& t : transformers) {
      inputs.emplace_back(
          std::string("developed transformer, ") + t.name,
          [top = t.top, bottom = t.bottom](DesignDatabase& design) {
            ShapeState().transformer = TransformerParameters{};
            ShapeState().transformer.topShape = top;
            ShapeState().transformer.bottomShape = bottom;
            ASSERT_EQ(ValidateTransformer(ShapeState()), 1);
            ASSERT_EQ(DevelopTransformer(nullptr, design, 0, 0), 1);
          },
          true);
    }
    return inputs;
  }

  // The components of the design as the component tools make them, one
  // for each outline that lies in no other.
  void MakeComponents(DesignSession& session, DesignDatabase& design, int index,
                                          const std::string& firstName) {
    std::vector<Element*> closed;
    std::vector<Element*> open;
    std::vector<Element*> sets;
    for (Element* e = design.first; e != nullptr; e = e->next) {
      if (e->kind == kSetKind && e->set.params.holeKind != 0 && e->set.first != nullptr) sets.push_back(e);
      if (IsOutline(e)) closed.push_back(e);
      if (IsOpenProfile(e) && IsCompleteProfile(e) && e->profile.users == 0) open.push_back(e);
    }
    std::stable_sort(closed.begin(), closed.end(), [](const Element* a, const Element* b) {
      return std::fabs(a->profile.area) > std::fabs(b->profile.area);
    });
    std::vector<std::string> names;
    std::vector<Element*> taken;
    auto isTaken = [&](const Element* e) { return std::find(taken.begin(), taken.end(), e) != taken.end(); };
    const double tol = 0.5;
    for (Element* outline : closed) {
      if (isTaken(outline)) continue;
      char generated[16];
      std::snprintf(generated, sizeof generated, "SW%02d%c", index, static_cast<char>('A' + names.size()));
      const std::string name = names.empty() && !firstName.empty() ? firstName : generated;
      ScriptDialog("COMPONEN", [name](HWND dialog) {
        SetDialogItemText(dialog, kNameField, name);
        SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, kPlateMaterial, 0);
        PressDialogButton(dialog, IDOK);
      });
      session.Command(kCommandComponentNew);
      Element* component = GetFirstActive(design, kComponentKind);
      if (component == nullptr) {
        ADD_FAILURE() << "Component/New made no component " << name;
        return;
      }
      taken.push_back(outline);
      const bool major = LeadAtOneOf(testing::ElementMiddles(outline), [&](Point& p) {
        return PickMajorProfile(nullptr, design, component, 0, p, outline, false, tol);
      });
      if (!major) {
        ADD_FAILURE() << "no lead-in of " << name << "'s outline is accepted";
        return;
      }
      for (Element* minor : closed) {
        if (isTaken(minor) || !Inside(minor->profile.lowerLeft, minor->profile.upperRight, outline)) continue;
        taken.push_back(minor);
        LeadAtOneOf(testing::ElementMiddles(minor), [&](Point& p) {
          return PickMinorProfile(nullptr, design, component, 0, p, minor, kRoleMinor, false, tol);
        });
      }
      for (Element* marked : open) {
        if (isTaken(marked) || !Inside(marked->profile.lowerLeft, marked->profile.upperRight, outline)) continue;
        taken.push_back(marked);
        Point start = marked->profile.startPoint;
        EXPECT_NE(PickMinorProfile(nullptr, design, component, 0, start, marked, kRoleLineMarked, false, tol),
                  nullptr)
            << name << ": the open profile from (" << start.x << ", " << start.y << ") is not line-marked";
      }
      for (Element* set : sets) {
        if (isTaken(set) || !Inside(set->set.lowerLeft, set->set.upperRight, outline)) continue;
        taken.push_back(set);
        // The hole set tool's pick, on a hole of the set.
        EXPECT_NE(PickComponentHoleSet(nullptr, design, component, set->set.first->setElem.position, tol).set, nullptr)
            << name;
      }
      session.Key(VK_ESCAPE);
      names.push_back(name);
    }
  }

  testing::DemoInstall install_;
  std::size_t failuresSeen_ = 0;
};

TEST_F(ComponentSweep, EveryDesignIsPlacedAndCutFromItsComponentFile) {
  std::vector<Input> inputs = Inputs();
  // The design program: each input into a new design, made into
  // components and saved.
  {
    DesignSession design;
    ASSERT_TRUE(design.Start());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      Input& input = inputs[i];
      SCOPED_TRACE(input.name);
      if (CurrentDesign().modified != 0) ScriptMessageBoxAnswer(IDNO);  // Save Modified Data?
      design.Command(kCommandFileNew);
      DesignDatabase& document = CurrentDesign();
      {
        // What the importers report (left-out entities, the profile count)
        // is their own tests' business.
        testing::ScriptedMessageSink reports;
        ScopedValue<MessageSink*> quiet(document.program->messages, &reports);
        input.make(document);
      }
      ASSERT_EQ(NewTrouble(), "") << input.name << " did not come into the design program";
      if (!HasOutline(document) && Components(document).empty()) {
        ASSERT_FALSE(input.makesPart) << input.name << " made no outline";
        std::printf("[ sweep    ] %s: no outline\n", input.name.c_str());
        continue;
      }
      // Named in the user's design folder, as Save As names it.
      const UserSettings& user = ProgramConfiguration().user;
      document.drive = user.CurrentDesignDrive;
      document.directory = user.CurrentDesignDir;
      document.name = "sw" + std::to_string(i) + ".des";
      MakeComponents(design, document, static_cast<int>(i), input.firstComponent);
      ASSERT_FALSE(HasFailure()) << input.name;
      input.components = Components(document);
      ASSERT_TRUE(!input.makesPart || !input.components.empty()) << input.name << " made no component";
      design.Key('S', MK_CONTROL);
      ASSERT_EQ(NewTrouble(), "") << input.name << " was not saved";
      std::printf("[ sweep    ] %s: %zu component(s)\n", input.name.c_str(), input.components.size());
      std::fflush(stdout);
      for (const std::string& name : input.components) {
        const fs::path file = install_.prodFolder("job1") / "comp" / (name + ".cmp");
        ASSERT_TRUE(fs::exists(file)) << input.name << ": no " << name << ".cmp";
        EXPECT_EQ(FaultsOfFile(file), "") << input.name;
      }
    }
    if (CurrentDesign().modified != 0) ScriptMessageBoxAnswer(IDNO);  // Save Modified Data?
    EXPECT_TRUE(design.CloseByUser());
  }

  // The nesting program: each component inserted on one nest, apart from
  // the others, with a marking text below it, and the nest post-processed.
  NestSession nest;
  ASSERT_TRUE(nest.Start());
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, kNameField, "sweep.nst");
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("NEWNEST", [](HWND dialog) {
    SetDialogItemText(dialog, kPlateXField, std::to_string(static_cast<int>(kPlateSize)));
    SetDialogItemText(dialog, kPlateYField, std::to_string(static_cast<int>(kPlateSize)));
    SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, kPlateMaterial, 0);
    PressDialogButton(dialog, IDOK);
  });
  nest.Key('N', MK_CONTROL);
  ASSERT_EQ(NewTrouble(), "") << "no new nest";
  int placed = 0;
  for (const Input& input : inputs) {
    for (const std::string& name : input.components) {
      const std::string road = input.name + " -> " + name + ".cmp";
      SCOPED_TRACE(road);
      const Point at{kPlaceStep / 2 + (placed % kPlacesAcross) * kPlaceStep,
                     kPlaceStep / 2 + (placed / kPlacesAcross) * kPlaceStep};
      ScriptDialog("COMPONEN", [name](HWND dialog) {
        SetDialogItemText(dialog, kNameField, name + ".cmp");
        PressDialogButton(dialog, IDOK);
      });
      nest.Key(VK_INSERT);
      nest.Click(at);
      ASSERT_EQ(NewTrouble(), "") << road << ": the nesting program refused the component file ("
                                  << FaultsOfFile(install_.prodFolder("job1") / "comp" / (name + ".cmp")) << ")";
      int instances = 0;
      for (Element* e = OpenNestHeader()->nest.first; e != nullptr; e = e->next) instances += IsComponentInstance(e);
      ASSERT_EQ(instances, ++placed) << road << ": not placed";

      CreateText(CurrentDocument(), "!" + name, {at.x, at.y - kPlaceStep / 4}, 20, 0, nullptr);
      testing::ScriptTapeFileOnly();
      nest.Command(kCommandPostProcess);
      ASSERT_EQ(NewTrouble(), "") << road << ": not post-processed";
      const fs::path tape = FindNoCase(install_.prodFolder("job1") / "tape", "SWEEP.TAP");
      ASSERT_FALSE(tape.empty()) << road << ": no tape";
      const std::string bytes = testing::ReadFileBytes(tape);
      EXPECT_NE(bytes.find(" " + name + "\r\n"), std::string::npos) << road << ": the text is not marked\n" << bytes;
      std::printf("[ sweep    ] %s: placed and cut, %zu bytes of tape\n", road.c_str(), bytes.size());
      std::fflush(stdout);
    }
  }
  EXPECT_GT(placed, 0);
  if (CurrentDocument().modified != 0) ScriptMessageBoxAnswer(IDNO);  // Save Modified Data?
  EXPECT_TRUE(nest.CloseByUser());
}

// The component files the fixtures hold, read as the nesting program reads
// them.
TEST_F(ComponentSweep, EveryComponentFileOfTheFixturesIsSound) {
  DesignSession design;
  ASSERT_TRUE(design.Start());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(testing::TestDataPath("."))) {
    if (!entry.is_regular_file() || !EqualsNoCase(entry.path().extension().string(), ".cmp")) continue;
    ++files;
    EXPECT_EQ(FaultsOfFile(entry.path()), "") << entry.path();
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(design.CloseByUser());
}

}  // namespace
}  // namespace korv::e2e
