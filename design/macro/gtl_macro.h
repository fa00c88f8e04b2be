#pragma once
// The geometry macro importer: a macro file is a text of statements that
// construct named points, lines, circles, origins and profiles, with
// numbers written as expressions and, optionally, parameters the user
// types into the MACROTEMPLATE dialog before the run.
//
// A macro file is laid out as: line 1 "FILE=" and the macro's name; an
// optional description line beginning with an apostrophe; an optional
// template line beginning with "'#" (its fields "#n Label"); then the
// statements, one a line ("$" at the end of a line continues it). A
// failing statement stops the run with a "GTL Error" box naming its line;
// what earlier statements made stays in the design. So does a line longer
// than the reader takes, and a statement continued into the end of the
// file: neither is run as far as it was read. A run that passed lines over
// (statements that make nothing here) names them at its end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/design_database.h"
#include "design/exchange/importer.h"
#include "design/exchange/line_list.h"
#include "design/macro/macro_codes.h"
#include "design/macro/macro_grammar.h"
#include "design/macro/macro_tables.h"

namespace korv {

class GtlMacro;

inline constexpr char kRunningMacroTitle[] = "Running Macro";
inline constexpr char kMacroFileTag[] = "FILE=";
inline constexpr int kMacroLineSize = 256;

// Asks the user for a macro's template values (the MACROTEMPLATE dialog in
// the running program): fills the macro's template values and returns 1
// for OK, 0 for Cancel.
class MacroTemplateAsker {
 public:
  virtual ~MacroTemplateAsker() = default;
  virtual int AskTemplateValues(HWND owner, GtlMacro& macro) = 0;
};

// What the macro importer uses of the program around it: the template
// dialog, installed by the design program at start-up. Without one a
// macro with a template does not run.
struct MacroImportServices {
  MacroTemplateAsker* templateAsker = nullptr;
};
MacroImportServices& MacroImport();

// The macro importer on a file, asking template values through what the
// program installed.
std::unique_ptr<Importer> MakeGtlMacro(TextFile* file, ImportProgress* progress);

class GtlMacro : public Importer {
 public:
  GtlMacro(TextFile* file, ImportProgress* progress, MacroTemplateAsker* asker);
  ~GtlMacro() override;

  // 1 when the whole macro ran, 0 otherwise (no macro, Cancel, an error).
  int Import(HWND owner, DesignDatabase& design) override;

  // The header lines and the template dialog: 1 to go on, 0 to stop.
  int ReadMacroHeader(HWND owner);
  // The header line just read was longer than the reader takes: said in
  // the error box, and the macro does not run.
  bool HeaderLineCut();
  // Fills the template labels from "#1 Length#2 Width" and makes one value
  // for each; returns 1.
  int ParseTemplateLine(std::string_view text);
  // Statements until the end of the file, an error or Cancel; 1 when the
  // end of the file was reached.
  int RunMacro(HWND owner);
  void ClearStatementList();
  void ReportMacroError();
  // The lines the run passed over, in the GTL Error box; none: no box.
  void ReportLinesNotRun();

  // One statement; 1 to go on, 0 after an error (CurrentCode holds it).
  int ExecuteStatement();
  // Reads the next token into the current token; 0 for a lexer error.
  int NextToken();
  // The value of a token's expression, template variables substituted.
  // On failure the current code says why: -8 for a variable that does not
  // exist, -6 for an expression the calculator refuses.
  int EvaluateArgument(const MacroStatement& token, double& value);

  // Lets a test or the fuzz target run statements on a design without the
  // header and the dialog.
  void AttachDesign(DesignDatabase& design) { design_ = &design; }

  const std::string& MacroName() const { return macroName_; }
  const std::string& Description() const { return description_; }
  const std::vector<std::string>& TemplateLabels() const { return templateLabels_; }
  std::vector<double>& TemplateValues() { return templateValues_; }
  const MacroStatement& CurrentToken() const { return current_; }
  int CurrentCode() const { return current_.code; }
  MacroEntityTables& Tables() { return tables_; }
  int PlotFlag() const { return plotFlag_; }
  bool RunCancelled() const { return cancelled_; }
  DesignDatabase* Design() const { return design_; }

 private:
  // Statement grammars.
  int ParseStatement(int nameCode);
  int ParseProfileStatement();
  int ParsePlotStatement();
  int SkipStatement();
  void StoreCurrent();
  int Fail(int code);

  // Constructions (one file each: points and lines, circles, profiles).
  int BuildMacroPoint();
  int BuildMacroLine();
  int DefineOrigin();
  int BuildMacroCircle();
  int MakeFilletCircle(int number, double firstLine, double secondLine, double radius);
  int BuildMacroProfile();
  int PlotMacroProfile();

  // Shared steps of the constructions.
  bool EvaluateAll(std::vector<double>& values);
  bool NameNumber(double value, int& number);
  Element* FindPoint(double value);
  Element* FindLine(double value);
  const MacroCircleHolder* FindCircle(double value);
  const MacroOrigin* FindOrigin(double value);
  // Hidden flag from the plot flag; 0 (and -12) for a construction that
  // found no solution or left a coordinate that is not finite.
  int Keep(Element* element);
  bool FileCircle(int number, Element* circle, int direction);
  bool SecondIntersection() const { return second_; }

  DesignDatabase* design_ = nullptr;  // not owned
  MacroTemplateAsker* asker_;         // not owned; may be null
  std::string macroName_;
  std::string description_;
  std::vector<std::string> templateLabels_;
  std::vector<double> templateValues_;
  std::vector<std::unique_ptr<MacroStatement>> statements_;
  MacroEntityTables tables_;
  int plotFlag_ = 1;
  MacroStatement current_;
  std::string lineBuffer_;
  std::size_t linePos_ = 0;      // what of the line buffer is still to split
  int needNewLine_ = 1;
  bool endOfFile_ = false;
  bool second_ = false;          // the statement carried I2
  bool cancelled_ = false;       // Cancel in the progress window
  LineList notRun_;              // statement lines passed over
  const MacroFormSpec* form_ = nullptr;  // the form of the statement being built
};

}  // namespace korv
