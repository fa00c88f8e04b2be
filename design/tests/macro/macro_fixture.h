#pragma once
// Runs macro texts through the macro importer on a design of its own, with
// the "GTL Error" boxes recorded and the template values scripted, and
// describes what the macro filed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/text_file.h"
#include "design/macro/gtl_macro.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv::testing {

// Answers the template dialog with fixed values (or Cancel) and notes what
// it was asked.
class ScriptedTemplate : public MacroTemplateAsker {
 public:
  int AskTemplateValues(HWND, GtlMacro& macro) override {
    ++asked;
    labels = macro.TemplateLabels();
    title = macro.MacroName();
    description = macro.Description();
    if (answer == 0) return 0;
    std::vector<double>& out = macro.TemplateValues();
    for (std::size_t i = 0; i < out.size() && i < values.size(); ++i) out[i] = values[i];
    return 1;
  }
  std::vector<double> values;
  int answer = 1;
  int asked = 0;
  std::vector<std::string> labels;
  std::string title;
  std::string description;
};

// Cancels once it has been updated `after` times.
class CancellingProgress : public ImportProgress {
 public:
  explicit CancellingProgress(int after) : after_(after) {}
  void Open(HWND, const char* text) override { title = text; }
  void Update(int) override { ++updates; }
  bool Cancelled() const override { return updates >= after_; }
  void Close() override { ++closed; }
  std::string title;
  int updates = 0;
  int closed = 0;

 private:
  int after_;
};

class MacroRun {
 public:
  MacroRun() {
    program_.messages = &boxes;
    ConstructDesign(design, &program_);
  }
  ~MacroRun() {
    macro.reset();
    CloseTextFile(file_);
    DestroyDesign(design);
  }
  MacroRun(const MacroRun&) = delete;
  MacroRun& operator=(const MacroRun&) = delete;

  // Makes the macro on the text (lines joined with CR LF).
  GtlMacro& Open(const std::string& text, ImportProgress* progress = nullptr) {
    macro.reset();
    CloseTextFile(file_);
    const std::filesystem::path path = dir_ / "macro.gtl";
    WriteFileBytes(path, text);
    EXPECT_EQ(OpenTextFileHost(file_, path, kOpenRead), FileCause::None);
    macro = std::make_unique<GtlMacro>(&file_, progress, &asker);
    macro->AttachDesign(design);
    return *macro;
  }
  // Runs a whole macro file: Import's result.
  int Import(const std::string& text, ImportProgress* progress = nullptr) {
    return Open(text, progress).Import(nullptr, design);
  }
  // Runs statements under a plain header.
  int Statements(const std::string& lines) { return Import("FILE=TEST\r\n" + lines); }

  std::string LastBox() const { return boxes.boxes.empty() ? std::string() : boxes.boxes.back().text; }

  int CountKind(int kind) const {
    int n = 0;
    for (const Element* e = design.first; e != nullptr; e = e->next) n += e->kind == kind;
    return n;
  }

  // "P2", "L1", "C0", "PF1": what the macro filed under that name.
  std::string Describe(const std::string& name) const {
    MacroEntityTables& t = macro->Tables();
    const bool profile = name.rfind("PF", 0) == 0;
    const int number = std::atoi(name.c_str() + (profile ? 2 : 1));
    const Element* e = nullptr;
    std::string extra;
    if (profile) {
      if (const MacroElementHolder* h = t.profiles.Find(number)) e = h->element;
    } else if (name[0] == 'P') {
      if (const MacroElementHolder* h = t.points.Find(number)) e = h->element;
    } else if (name[0] == 'L') {
      if (const MacroElementHolder* h = t.lines.Find(number)) e = h->element;
    } else if (name[0] == 'C') {
      if (const MacroCircleHolder* h = t.circles.Find(number)) {
        e = h->element;
        extra = FormatC(" dir %d", h->direction);
      }
    }
    if (e == nullptr) return "none";
    std::string text;
    if (e->kind == kPointKind) {
      text = FormatC("POINT %.3f %.3f", e->point.position.x, e->point.position.y);
    } else if (e->kind == kLineKind) {
      const LineData& l = e->line;
      text = FormatC("LINE %.3f %.3f %.3f %.3f", l.start.x, l.start.y, l.end.x, l.end.y);
    } else if (e->kind == kCircleKind) {
      const CircleData& c = e->circle;
      text = FormatC("CIRCLE %.3f %.3f %.3f", c.centre.x, c.centre.y, c.radius);
    } else if (e->kind == kProfileKind) {
      text = FormatC("PROFILE count %d flags %d", e->profile.count, e->profile.flags);
    }
    text += extra;
    if (e->hidden != 0) text += " hidden";
    // Negative zeros print as "-0.000"; the sign of nothing says nothing.
    for (std::size_t at = text.find("-0.000"); at != std::string::npos; at = text.find("-0.000", at)) {
      const bool whole = at + 6 == text.size() || text[at + 6] == ' ';
      if (whole) text.erase(at, 1); else ++at;
    }
    return text;
  }

 private:
  ProgramContext program_;
  TempDir dir_;

 public:
  ScriptedMessageSink boxes;
  ScriptedTemplate asker;
  DesignDatabase design;
  TextFile file_;
  std::unique_ptr<GtlMacro> macro;
};

// Lines of a macro joined with CR LF.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

// Lines of a macro written one to a line, each line feed made CR LF and a
// last line end added.
inline std::string CrLf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += "\r";
    out += c;
  }
  return out + "\r\n";
}

}  // namespace korv::testing
