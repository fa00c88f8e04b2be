// The statement dispatch and grammars of the macro language, and the rules
// every construction shares: the count check, evaluation, lookups by name
// number, the hidden flag from PLOT and filing under the name.
#include <cmath>

#include "common/model/design_database.h"
#include "design/macro/gtl_macro.h"
#include "design/macro/macro_geometry.h"

namespace korv {

namespace {

// "PLOT OFF" loses its blank with every other blank of the line: the
// statement is still recognised on the blank-free line (PLOTOFF, PLOTON,
// PLOTPF1).
bool IsJoinedPlot(const MacroStatement& token, std::string& rest) {
  // A blank-free PLOTOFF arrives as a point token, the P, with the text LOTOFF, so rest becomes
  // OFF. A bare LOT does not qualify, and rest has meaning only when the result is true.
  if (token.code != kTokPoint || token.reversed != 0) return false;
  if (token.text.size() <= 3 || token.text.compare(0, 3, "LOT") != 0) return false;
  rest = token.text.substr(3);
  return rest == "ON" || rest == "OFF" || rest.compare(0, 2, "PF") == 0;
}

}  // namespace

// Returns 0 so that a caller can fail in one return statement. The code replaces the token code in
// current_, where reading another token would overwrite it.
int GtlMacro::Fail(int code) {
  current_.code = code;
  return 0;
}

void GtlMacro::StoreCurrent() { statements_.push_back(std::make_unique<MacroStatement>(current_)); }

// The parsers append to statements_ and the builders take entry 0 as the name, so the list must be
// empty when a statement starts; ExecuteStatement() resets only form_ and second_.
void GtlMacro::ClearStatementList() {
  statements_.clear();
  form_ = nullptr;
  second_ = false;
}

int GtlMacro::ExecuteStatement() {
  second_ = false;
  form_ = nullptr;
  if (NextToken() == 0) return 0;
  std::string plotRest;
  if (IsJoinedPlot(current_, plotRest)) {
    // What followed PLOT becomes the next token of the line.
    if (linePos_ < lineBuffer_.size()) plotRest += ",";
    // ParsePlotStatement() reads this text as its next token; the comma keeps it apart from
    // whatever else stands on the line.
    lineBuffer_.insert(linePos_, plotRest);
    current_.code = kTokPlot;
    current_.text.clear();
  }
  switch (current_.code) {
    case kTokPoint:
    case kTokLine:
    case kTokCircle:
    case kTokOrigin:
      return ParseStatement(current_.code);
    case kTokProfile:
      return ParseProfileStatement();
    case kTokPlot:
      return ParsePlotStatement();
    case kTokEndOfFile:
    case kTokEndOfLine:
      return 1;
    default:
      if (current_.code < 0) return 0;
      // Statements with no case here are skipped, not refused, and their line goes into notRun_;
      // kTokCls and kTokAxes are skipped without a record.
      if (current_.code != kTokCls && current_.code != kTokAxes) notRun_.Add(static_cast<long>(file_->lineCount));
      return SkipStatement();
  }
}

int GtlMacro::SkipStatement() {
  while (current_.code != kTokEndOfLine && current_.code != kTokEndOfFile) NextToken();
  return 1;
}

int GtlMacro::ParseStatement(int nameCode) {
  StoreCurrent();
  std::vector<int> args;
  for (;;) {
    if (NextToken() == 0) return 0;
    const int code = current_.code;
    if (code == kTokEndOfLine) {
      form_ = FindMacroForm(nameCode, args);
      if (form_ == nullptr) return Fail(kMacroSyntax);
      switch (nameCode) {
        case kTokPoint:
          return BuildMacroPoint();
        case kTokLine:
          return BuildMacroLine();
        case kTokCircle:
          return BuildMacroCircle();
        default:
          return DefineOrigin();
      }
    }
    // This token goes neither into args nor into statements_, so it does not disturb the argument
    // count. It may come once, after a complete form that allows it, and only the end of the line
    // may follow.
    if (code == kTokSecond) {
      const MacroFormSpec* form = FindMacroForm(nameCode, args);
      if (second_ || form == nullptr || !form->secondAllowed) return Fail(kMacroSyntax);
      second_ = true;
      continue;
    }
    if (second_) return Fail(kMacroSyntax);
    args.push_back(code);
    if (!MacroFormPrefix(nameCode, args)) return Fail(kMacroSyntax);
    StoreCurrent();
  }
}

// Gathers the items without checking their order; BuildMacroProfile() does that, for instance
// refusing a point in the middle of the list.
int GtlMacro::ParseProfileStatement() {
  StoreCurrent();
  for (;;) {
    if (NextToken() == 0) return 0;
    switch (current_.code) {
      case kTokEndOfLine:
        return BuildMacroProfile();
      case kTokPoint:
      case kTokLine:
      case kTokCircle:
      case kTokRadius:
        StoreCurrent();
        break;
      case kTokSecond:
      case kTokProfile:
        break;  // accepted; they change nothing
      default:
        return Fail(kMacroSyntax);
    }
  }
}

int GtlMacro::ParsePlotStatement() {
  StoreCurrent();
  if (NextToken() == 0) return 0;
  const int what = current_.code;
  // PlotMacroProfile() wants exactly two entries, PLOT and the profile; ON and OFF carry no value
  // and are not stored.
  if (what == kTokProfile) StoreCurrent();
  if (what != kTokOn && what != kTokOff && what != kTokProfile) return Fail(kMacroSyntax);
  if (NextToken() == 0) return 0;
  if (current_.code != kTokEndOfLine) return Fail(kMacroSyntax);
  if (what == kTokProfile) return PlotMacroProfile();
  // Stays in force for later statements: Keep() and BuildMacroProfile() set hidden from it.
  // Elements already built keep their state.
  plotFlag_ = what == kTokOn ? 1 : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Rules every construction shares.

bool GtlMacro::EvaluateAll(std::vector<double>& values) {
  // One more than the form's arguments, for the name in entry 0: a form of two arguments needs
  // three entries, and its values start at values[1].
  const std::size_t expected = form_ != nullptr ? form_->args.size() + 1 : 0;
  if (form_ == nullptr || statements_.size() != expected) {
    Fail(kMacroArgumentCount);
    return false;
  }
  values.assign(statements_.size(), 0.0);
  for (std::size_t i = 0; i < statements_.size(); ++i) {
    if (EvaluateArgument(*statements_[i], values[i]) == 0) return false;
  }
  return true;
}

// Drops sign and fraction, so -4 and 4.9 both give 4; a caller that needs the sign takes it from
// value. NaN and infinities are refused before the cast, which is undefined for them.
bool GtlMacro::NameNumber(double value, int& number) {
  const double whole = std::fabs(std::trunc(value));
  if (!std::isfinite(value) || whole > kMaxMacroName) {
    Fail(kMacroUndefined);
    return false;
  }
  number = static_cast<int>(whole);
  return true;
}

Element* GtlMacro::FindPoint(double value) {
  int number = 0;
  if (!NameNumber(value, number)) return nullptr;
  const MacroElementHolder* holder = tables_.points.Find(number);
  if (holder == nullptr) Fail(kMacroUndefined);
  return holder != nullptr ? holder->element : nullptr;
}

Element* GtlMacro::FindLine(double value) {
  int number = 0;
  if (!NameNumber(value, number)) return nullptr;
  const MacroElementHolder* holder = tables_.lines.Find(number);
  if (holder == nullptr) Fail(kMacroUndefined);
  return holder != nullptr ? holder->element : nullptr;
}

// Returns the table's own entry, so the caller gets the direction too; storing another circle
// under the same number destroys that entry.
const MacroCircleHolder* GtlMacro::FindCircle(double value) {
  int number = 0;
  if (!NameNumber(value, number)) return nullptr;
  const MacroCircleHolder* holder = tables_.circles.Find(number);
  if (holder == nullptr) Fail(kMacroUndefined);
  return holder;
}

const MacroOrigin* GtlMacro::FindOrigin(double value) {
  int number = 0;
  if (!NameNumber(value, number)) return nullptr;
  const MacroOrigin* origin = tables_.origins.Find(number);
  if (origin == nullptr) Fail(kMacroUndefined);
  return origin;
}

// An element out of range is released here, so after a 0 the caller must not touch it again.
// Filing under the name is left to the caller.
int GtlMacro::Keep(Element* element) {
  if (element == nullptr) return Fail(kMacroNotPossible);
  if (!ElementInRange(*element)) {
    ReleaseElement(*design_, element);
    return Fail(kMacroNotPossible);
  }
  element->hidden = plotFlag_ == 0 ? 1 : 0;
  return 1;
}

bool GtlMacro::FileCircle(int number, Element* circle, int direction) {
  return tables_.circles.Store(number, MacroCircleHolder{circle, direction});
}

}  // namespace korv
