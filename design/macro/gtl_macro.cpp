/*
 * Runs a macro file against a design and turns its failures into message boxes. Import takes the
 * header first, which may stop at the template dialog, then hands over to RunMacro, which executes
 * statements until the code in current_ says end of file or error. That code is what the steps
 * share: the loop ends on it and ReportMacroError finds its text by it. Template values go into
 * the variable table before the first statement runs, and expressions look them up there by
 * number.
 */
#include "design/macro/gtl_macro.h"

#include <algorithm>
#include <cstdio>

#include "common/program/program_state.h"
#include "design/exchange/text_file.h"
#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

struct MacroErrorEntry {
  int code;
  const char* text;
};

constexpr MacroErrorEntry kMacroErrorTexts[] = {
    {kMacroNotPossible, "Construction not possible"},
    {kMacroConcentric, "Concentric circles"},
    {kMacroNoIntersection, "No intersection"},
    {kMacroParallel, "Parallel lines"},
    {kMacroUndefined, "Undefined entity"},
    {kMacroArgumentCount, "Argument count error"},
    {kMacroSyntax, "Syntax error"},
    {kMacroEmptyExpression, "Empty expression"},
    {kMacroMinusSign, "Minus sign error"},
    {kMacroDecimalPoint, "Decimal point error"},
    {kMacroBraces, "Braces error"},
    {kMacroUnrecognised, "Unrecognised character"},
    {kMacroLineTooLong, "Line longer than 255 characters"},
    {kMacroUnfinished, "Statement continued past the end of the file"},
};

constexpr unsigned kErrorBoxStyle = MB_OK | MB_ICONEXCLAMATION;

}  // namespace

// A code without a row in the table gets kUnknownErrorText, so the result is never null, and a new
// code needs a row before the box can name it.
const char* MacroErrorText(int code) {
  for (const MacroErrorEntry& entry : kMacroErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return kUnknownErrorText;
}

MacroImportServices& MacroImport() { return ProgramMember<MacroImportServices>(); }

// The asker is read when the importer is made, so one installed later does not reach it. A null
// asker is let through here and stops the run when a template needs it.
std::unique_ptr<Importer> MakeGtlMacro(TextFile* file, ImportProgress* progress) {
  return std::make_unique<GtlMacro>(file, progress, MacroImport().templateAsker);
}

GtlMacro::GtlMacro(TextFile* file, ImportProgress* progress, MacroTemplateAsker* asker)
    : Importer(file, progress), asker_(asker) {}

// What the macro made belongs to the design: only the tables and tokens go.
GtlMacro::~GtlMacro() = default;

int GtlMacro::Import(HWND owner, DesignDatabase& design) {
  // Set before the header is read, since the boxes of ReadMacroHeader reach the message service
  // through design_.
  design_ = &design;
  if (ReadMacroHeader(owner) == 0) return 0;
  if (RunMacro(owner) == 1) {
    ReportLinesNotRun();
    return 1;
  }
  // Cancel in the progress window stops the run without a word.
  if (!cancelled_) ReportMacroError();
  return 0;
}

bool GtlMacro::HeaderLineCut() {
  if (!file_->lastLineCut) return false;
  current_.code = kMacroLineTooLong;
  ReportMacroError();
  return true;
}

int GtlMacro::ReadMacroHeader(HWND owner) {
  std::string line;
  if (ReadLineString(*file_, line, kMacroLineSize) < 0) return 0;
  // A file without the tag is turned down without a box; an overlong first line is reported once
  // the tag has matched.
  if (line.compare(0, 5, kMacroFileTag) != 0) return 0;
  if (HeaderLineCut()) return 0;
  macroName_ = line.substr(5);
  const std::int64_t behindFirst = GetFilePosition(*file_);

  std::string templateText;
  if (ReadLineString(*file_, description_, kMacroLineSize) < 0) description_.clear();
  // A description or template line cut short is refused here; a statement
  // line when it is read again.
  if (!description_.empty() && description_[0] == '\'' && HeaderLineCut()) return 0;
  if (!description_.empty() && description_[0] == '\'') {
    if (description_.size() > 1 && description_[1] == '#') {
      templateText = description_;
      description_.clear();
    } else {
      description_.erase(0, 1);
    }
  }
  if (templateText.empty()) {
    if (ReadLineString(*file_, templateText, kMacroLineSize) < 0) templateText.clear();
    if (templateText.compare(0, 2, "'#") == 0 && HeaderLineCut()) return 0;
  }
  if (templateText.compare(0, 2, "'#") != 0) {
    // No template: the statements begin on line 2, whatever it holds.
    SeekTextFile(*file_, behindFirst);
    // The count goes back together with the position; otherwise the error boxes would name lines
    // too high by the header lines read ahead.
    file_->lineCount = 1;
    return 1;
  }
  ParseTemplateLine(std::string_view(templateText).substr(1));
  if (templateLabels_.size() > static_cast<std::size_t>(kMaxTemplateFields)) {
    current_.code = 0;
    char lineText[32];
    std::snprintf(lineText, sizeof lineText, kGtlErrorLineFormat, static_cast<long>(file_->lineCount));
    if (design_->program->messages != nullptr) {
      design_->program->messages->ShowMessageBox(std::string(kTooManyFieldsText) + lineText, kGtlErrorCaption,
                                                 kErrorBoxStyle);
    }
    return 0;
  }
  if (asker_ == nullptr) return 0;
  const int result = asker_->AskTemplateValues(owner, *this);
  if (result == 0) return 0;
  // Values are numbered by their place on the template line, not by the digit written there: the
  // second field is variable 2 even when it reads "#5 Width".
  for (std::size_t i = 0; i < templateValues_.size(); ++i) {
    tables_.variables.Store(static_cast<int>(i) + 1, MacroVariable{templateValues_[i]});
  }
  return result != 0 ? 1 : 0;
}

// "#1 Length#2 Width" loses its first three characters and is cut at the next '#', which gives
// "Length:"; the rest, "#2 Width", gives "Width:" in the same way. Every pass shortens the rest,
// so the loop ends.
int GtlMacro::ParseTemplateLine(std::string_view text) {
  std::string rest(text);
  while (rest.find('#') != std::string::npos) {
    rest.erase(0, std::min<std::size_t>(3, rest.size()));
    const std::size_t next = rest.find('#');
    const std::string label(TrimTrailingBlanks(std::string_view(rest).substr(0, next), kSpacesAndTabs));
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    templateLabels_.push_back(label + ":");
  }
  templateValues_.assign(templateLabels_.size(), 0.0);
  return 1;
}

int GtlMacro::RunMacro(HWND owner) {
  progress_->Open(owner, kRunningMacroTitle);
  for (;;) {
    // Tested before Cancel, so a Cancel that comes after the end of the file was reached does not
    // undo a finished run.
    if (current_.code < 0 || current_.code == kTokEndOfFile) break;
    if (progress_->Cancelled()) {
      cancelled_ = true;
      break;
    }
    const int goOn = ExecuteStatement();
    progress_->Update(GetPercentDone(*file_));
    ClearStatementList();
    if (goOn == 0) break;
  }
  progress_->Close();
  return current_.code == kTokEndOfFile ? 1 : 0;
}

void GtlMacro::ReportLinesNotRun() {
  if (notRun_.Empty() || design_ == nullptr || design_->program->messages == nullptr) return;
  const std::string lines = notRun_.Describe(kMacroNotRunOne, kMacroNotRunMany);
  design_->program->messages->ShowMessageBox(FormatC(kMacroNotRunFormat, lines.c_str()), kGtlErrorCaption,
                                             kErrorBoxStyle);
}

void GtlMacro::ReportMacroError() {
  char lineText[32];
  std::snprintf(lineText, sizeof lineText, kGtlErrorLineFormat, static_cast<long>(file_->lineCount));
  const std::string text = std::string(MacroErrorText(current_.code)) + lineText;
  if (design_ != nullptr && design_->program->messages != nullptr) {
    design_->program->messages->ShowMessageBox(text, kGtlErrorCaption, kErrorBoxStyle);
  }
}

}  // namespace korv
