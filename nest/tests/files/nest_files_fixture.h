/*
 * Gives every test a fresh design wired to message, status and hook objects that it can inspect.
 * SetUp resets the configuration, lays out the data files, points program_ at the sinks, installs
 * the refresh hooks and then constructs design_; TearDown undoes the last two in reverse. The
 * element helpers take the design as an argument, so a test can build in a second database and
 * read the resulting bytes into design_. Kerf swaps go through current_, which has to be repointed
 * while another design is being refreshed.
 */
#pragma once
// A throw-away data tree with production directory job1 (one material, its
// type and process), a nest document bound to recording sinks, and the
// small components, whose files the tests write with the component writer,
// that the nests place.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/files/part_files.h"
#include "common/geom/line_construct.h"
#include "common/instances/refresh.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/settings/settings.h"
#include "common/tests/settings/test_install.h"
#include "common/tests/support/sink_fakes.h"
#include "nest/model/nest_model.h"
#include "nest/kerf/kerf.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

// The nesting program's answer to the refresh's kerf question.
class KerfHooks : public BareModelHooks {
 public:
  explicit KerfHooks(DesignDatabase*& design) : design_(design) {}
  int SwapComponentGeometry(Element* definition) override { return korv::SwapComponentGeometry(*design_, definition); }

 private:
  // A reference to the caller's pointer, not a copy of it, so repointing that pointer redirects
  // later swaps without installing new hooks.
  DesignDatabase*& design_;
};

class NestFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests change this shared configuration, so each one starts again from the defaults.
    ProgramConfiguration() = Configuration{};
    ProgramConfiguration().user.CurrentProdDrive = "c:";
    ProgramConfiguration().user.CurrentProdDir = "job1";
    const auto nest = install_.driveC() / "nest";
    for (const char* folder : {"comp", "group", "nest"}) {
      std::filesystem::create_directories(nest / "user" / "prod" / "job1" / folder);
    }
    // The three files are tied by their keys: Type=MS names the [MS] section of mattypes.dat,
    // Process=OXY the [OXY] section of process.dat, and the 10mm thickness matches both Thickness1
    // there and the plate NewNest makes.
    WriteFileBytes(nest / "user" / "prod" / "job1" / "material.dat",
                   "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n");
    WriteFileBytes(nest / "system" / "mattypes.dat",
                   "[Materials]\r\nMat1=MS\r\n[MS]\r\nDescription=Mild steel\r\nDensity=7.85\r\n");
    WriteFileBytes(nest / "system" / "process.dat",
                   "[Processes]\r\nProcess1=OXY\r\n[OXY]\r\nAddKerf=0\r\nThickness1=10mm, 2.5, 300, 8, 2\r\n");
    program_.messages = &boxes_;
    program_.status = &status_;
    program_.hooks = &hooks_;
    previousHooks_ = SetRefreshHooks(&hooks_);
    ConstructDesign(design_, &program_);
    current_ = &design_;
    files_.rootDir = "\\nest";
    files_.programTitle = "Nest";
    files_.nestingProgram = true;
    // Records each question's text, then takes the next scripted answer from the front; once the
    // queue is empty the answer is Ignore, so a test that scripts nothing still loads to the end.
    files_.loadComponentError = [this](const std::string& text) {
      errors_.push_back(text);
      if (errorAnswers_.empty()) return kLoadComponentIgnore;
      const int answer = errorAnswers_.front();
      errorAnswers_.pop_front();
      return answer;
    };
  }
  void TearDown() override {
    DestroyDesign(design_);
    SetRefreshHooks(previousHooks_);
  }

  std::filesystem::path Folder(const char* kind) const {
    return install_.driveC() / "nest" / "user" / "prod" / "job1" / kind;
  }

  Element* NewNest(DesignDatabase& design, const std::string& name = "every.nst") {
    Element* header = CreateNestHeader(design);
    header->drive = "c:";
    header->directory = "job1";
    header->name = name;
    header->nest.size[0] = 3000;
    header->nest.size[1] = 1500;
    header->nest.size[2] = 10;
    // Comes after the sizes because the call is given only the design and has to find them there.
    BuildPlateOutline(design);
    return header;
  }

  // A header naming job1's file, with no plate yet: what a reader fills.
  Element* NewNestHeaderOnly(DesignDatabase& design, const std::string& name = "every.nst") {
    Element* header = CreateNestHeader(design);
    header->drive = "c:";
    header->directory = "job1";
    header->name = name;
    return header;
  }

  // A 100 x 50 rectangle led in half way up its left edge; its file is
  // written into job1 when `withFile`.
  Element* Component(DesignDatabase& design, const std::string& name, bool withFile = true) {
    Element* profile = CreateProfile(design);
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int i = 0; i < 4; ++i) {
      // The modulo closes the loop: for i = 3 the line runs from {0, 50} back to corner 0.
      Point b = corners[(i + 1) % 4];
      JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
    }
    CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
    Element* component = CreateComponent(design, "c:", "job1", name, "", 0);
    LeadInRecord in{};
    in.type = 123;
    in.entry = {0, 25};
    in.length = 5;
    in.side = 1;
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    // With no lead-out, the cut ends and leaves the profile at the point where it entered, {0,
    // 25}.
    out.end = in.entry;
    out.exit = in.entry;
    CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
    if (withFile) WriteFileBytes(Folder("comp") / name, BuildComponentFileBytes(design, component));
    return component;
  }

  TestInstall install_;
  ScriptedMessageSink boxes_{IDABORT};
  RecordingStatusSink status_;
  DesignDatabase* current_ = nullptr;
  // Bound while current_ is still null; a swap before SetUp points it at design_ would dereference
  // null.
  KerfHooks hooks_{current_};
  ProgramHooks* previousHooks_ = nullptr;
  ProgramContext program_;
  DesignDatabase design_;
  PartFileContext files_;
  std::vector<std::string> errors_;
  std::deque<int> errorAnswers_;
};

// The bytes of a reference file of testdata/nest/files.
inline std::string Golden(const char* name) { return ReadFileBytes(TestDataPath(std::string("nest/files/") + name)); }

}  // namespace korv::testing
