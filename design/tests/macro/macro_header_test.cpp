// The macro file's header (name, description, template line), the template
// values as variables, the run with its progress window and Cancel, and the
// "GTL Error" report with the physical line.
#include <gtest/gtest.h>

#include <string>

#include "design/tests/macro/macro_fixture.h"

namespace korv::testing {
namespace {

// The tag must be upper case and followed by an equals sign, so "file=x" and a bare "FILE" are
// turned away. Import then returns 0 without a box, unlike a statement error.
TEST(MacroHeader, AFileWithoutFileTagIsNoMacro) {
  for (const char* text : {"file=x\r\nP1=X1,Y1\r\n", "", "FILE\r\n", "P1=X1,Y1\r\n"}) {
    MacroRun run;
    EXPECT_EQ(run.Import(text), 0) << text;
    EXPECT_TRUE(run.boxes.boxes.empty()) << text;
    EXPECT_EQ(run.design.first, nullptr) << text;
    EXPECT_EQ(run.asker.asked, 0) << text;
  }
}

TEST(MacroHeader, AFileOfOnlyItsNameRunsToTheEnd) {
  MacroRun run;
  // The text has no line end at all, so the name must also be taken when the file stops right
  // after it.
  EXPECT_EQ(run.Import("FILE=A"), 1);
  EXPECT_EQ(run.macro->MacroName(), "A");
  EXPECT_TRUE(run.boxes.boxes.empty());
}

TEST(MacroHeader, TemplateFieldsBecomeVariablesInOrder) {
  MacroRun run;
  // The values go to the fields by position: #1 becomes 1234.5678 and #2 becomes 2500000.
  run.asker.values = {1234.5678, 2500000.0};
  // The slash stands in brackets because outside them it would separate tokens. Y is 2500000 /
  // 1000 = 2500.
  ASSERT_EQ(run.Import(Lines({"FILE=Plate", "'#1 Length#2 Width", "P1=X#1,Y(#2/1000)"})), 1) << run.LastBox();
  EXPECT_EQ(run.asker.asked, 1);
  EXPECT_EQ(run.asker.labels, (std::vector<std::string>{"Length:", "Width:"}));
  EXPECT_EQ(run.asker.title, "Plate");
  EXPECT_EQ(run.asker.description, "");
  EXPECT_EQ(run.Describe("P1"), "POINT 1234.568 2500.000");
  // Describe rounds to three decimals, so the stored coordinate is compared too, to show that the
  // value got through in full.
  EXPECT_DOUBLE_EQ(run.macro->Tables().points.Find(1)->element->point.position.x, 1234.5678);
}

TEST(MacroHeader, ADescriptionLineBeforeTheTemplate) {
  MacroRun run;
  run.asker.values = {6.0};
  // A comment line without a field is taken as the description, and the one after it as the
  // template.
  ASSERT_EQ(run.Import(Lines({"FILE=Bracket plate", "'Bracket", "'#1 Hole", "C1=X0,Y0,R#1"})), 1) << run.LastBox();
  EXPECT_EQ(run.asker.description, "Bracket");
  EXPECT_EQ(run.asker.title, "Bracket plate");
  EXPECT_EQ(run.asker.labels, (std::vector<std::string>{"Hole:"}));
  EXPECT_EQ(run.Describe("C1"), "CIRCLE 0.000 0.000 6.000 dir 1");
}

// The cut is by position, not by the number's length. "#1Depth" loses its D, "#12 Depth" keeps a
// blank, and "#1", shorter than three characters, leaves just the colon.
TEST(MacroHeader, LabelsDropThreeCharactersAndTrailingBlanks) {
  const struct {
    const char* field;
    const char* label;
  } cases[] = {
      {"#1 Depth", "Depth:"}, {"#12Depth", "Depth:"},  {"#12 Depth", " Depth:"},
      {"#1Depth", "epth:"},   {"#1 Depth   ", "Depth:"}, {"#1", ":"},
  };
  for (const auto& c : cases) {
    MacroRun run;
    GtlMacro& macro = run.Open("FILE=T\r\n");
    // The line is handed over without its leading apostrophe, and no dialog is involved.
    macro.ParseTemplateLine(c.field);
    ASSERT_EQ(macro.TemplateLabels().size(), 1u) << c.field;
    EXPECT_EQ(macro.TemplateLabels()[0], c.label) << c.field;
    // Each label gets a value slot of its own; the dialog fills the slots by the same index.
    EXPECT_EQ(macro.TemplateValues().size(), 1u);
  }
}

TEST(MacroHeader, CancelInTheTemplateDialogRunsNothing) {
  MacroRun run;
  run.asker.answer = 0;
  EXPECT_EQ(run.Import(Lines({"FILE=A", "'#1 Length", "P1=X1,Y1"})), 0);
  EXPECT_EQ(run.asker.asked, 1);
  EXPECT_EQ(run.design.first, nullptr);
  EXPECT_TRUE(run.boxes.boxes.empty());
}

TEST(MacroHeader, TooManyTemplateFieldsStopBeforeTheDialog) {
  std::string fields = "'";
  // Twenty-five fields make a line of 101 characters, well under the length limit, so it is their
  // number that stops the run.
  for (int i = 0; i < 25; ++i) fields += "#1 F";
  MacroRun run;
  // The line number is that of the template line, although no statement has been run yet.
  EXPECT_EQ(run.Import(Lines({"FILE=A", fields.c_str(), "P1=X1,Y1"})), 0);
  EXPECT_EQ(run.asker.asked, 0);
  EXPECT_EQ(run.LastBox(), "Too many template fields (at most 24) in line 2 of macro");
  EXPECT_EQ(run.design.first, nullptr);

  // A whole line of one-letter fields: the same.
  std::string many = "'";
  while (many.size() < 250) many += "#1#";
  // This line has exactly 250 characters, so it too is refused for its fields and not for its
  // length.
  MacroRun crowded;
  EXPECT_EQ(crowded.Import(Lines({"FILE=A", many.c_str()})), 0);
  EXPECT_EQ(crowded.asker.asked, 0);

  // 24 fields still open the dialog.
  std::string enough = "'";
  for (int i = 0; i < 24; ++i) enough += "#1 F";
  MacroRun full;
  // Twenty-four is the last number accepted. With no statements below the template, the run ends
  // at once with 1.
  EXPECT_EQ(full.Import(Lines({"FILE=A", enough.c_str()})), 1);
  EXPECT_EQ(full.asker.labels.size(), 24u);
}

// Header, comment, blank and continued lines all count, so the number in the box is the one a text
// editor shows.
TEST(MacroErrors, TheBoxNamesThePhysicalLine) {
  const struct {
    const char* name;
    std::string text;
    const char* box;
  } cases[] = {
      {"no header lines", Lines({"FILE=A", "P1=X1"}), "Syntax error in line 2 of macro"},
      {"a description line is read again as a comment", Lines({"FILE=A", "'Bracket", "P1=X1"}),
       "Syntax error in line 3 of macro"},
      {"after a template line", Lines({"FILE=A", "'#1 Hole", "P1=X1"}), "Syntax error in line 3 of macro"},
      {"after description and template", Lines({"FILE=A", "'Bracket", "'#1 Hole", "", "P1=X1"}),
       "Syntax error in line 5 of macro"},
      {"a continued statement names its last line", Lines({"FILE=A", "P1=X1,$", "Y(1", "P2=X1,Y1"}),
       "Braces error in line 3 of macro"},
      {"an unrecognised first token", Lines({"FILE=A", "P1=X1,Y1", "SET"}), "Unrecognised character in line 3 of macro"},
  };
  for (const auto& c : cases) {
    MacroRun run;
    // One value is enough for the cases with a template; those without do not ask for it.
    run.asker.values = {1.0};
    EXPECT_EQ(run.Import(c.text), 0) << c.name;
    EXPECT_EQ(run.LastBox(), c.box) << c.name;
    // A run stops at its first error, so there is one box and not one per bad line.
    EXPECT_EQ(run.boxes.boxes.size(), 1u) << c.name;
  }
}

// A line longer than the reader takes, and a statement continued into
// the end of the file, are not run as far as they were read: cut, such a
// statement could build something else. The run stops there and says so;
// what came before stays. Lines whose statement makes nothing here are
// named after the run, but for CLS and AXES, which only clear and draw the
// screen. Lines of any end are read alike.
TEST(MacroErrors, WhatARunCannotReadOrPassesOverIsSaid) {
  // The line has 270 characters. Cut at 255 it would still read as a point, only with a smaller X,
  // which is why it must not be run.
  const std::string longStatement = "P2=Y0,X100" + std::string(260, '0');
  // Blanks at the end count towards the length as well, though they would be dropped from the
  // label.
  const std::string longTemplate = "'#1 Hole" + std::string(260, ' ');
  const std::string longDescription = "'" + std::string(260, 'D');
  // The points column counts what was filed before the run stopped. A box can also come with
  // result 1, as the list of lines passed over is shown after a complete run.
  const struct {
    const char* name;
    std::string text;
    int result;
    int points;
    const char* box;  // none: no box
  } cases[] = {
      {"a statement line", Lines({"FILE=A", "P1=X1,Y1", longStatement.c_str(), "P3=X3,Y3"}), 0, 1,
       "Line longer than 255 characters in line 3 of macro"},
      {"the first statement line", Lines({"FILE=A", longStatement.c_str()}), 0, 0,
       "Line longer than 255 characters in line 2 of macro"},
      {"a template line", Lines({"FILE=A", longTemplate.c_str(), "P1=X1,Y1"}), 0, 0,
       "Line longer than 255 characters in line 2 of macro"},
      {"a description line", Lines({"FILE=A", longDescription.c_str(), "'#1 Hole", "P1=X1,Y1"}), 0, 0,
       "Line longer than 255 characters in line 2 of macro"},
      {"a statement continued into the end", Lines({"FILE=A", "P1=X1,Y1", "P2=X2,$"}), 0, 1,
       "Statement continued past the end of the file in line 3 of macro"},
      {"a lone continuation at the end", Lines({"FILE=A", "P1=X1,Y1", "$"}), 1, 1, nullptr},
      {"lines passed over", Lines({"FILE=A", "INCH", "P1=X1,Y1", "SCA2", "CLS", "AXES", "7"}), 1, 1,
       "Not run: 3 lines that are no point, line, circle, origin, profile or PLOT statements (lines 2, 4 and 7)."},
      {"CR LF, LF and CR", "FILE=A\r\nP1=X1,Y1\nP2=X2,Y2\rP3=X3,$\r\nY3\n", 1, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MacroRun run;
    run.asker.values = {1.0};
    EXPECT_EQ(run.Import(c.text), c.result);
    EXPECT_EQ(run.CountKind(kPointKind), c.points);
    if (c.box != nullptr) {
      EXPECT_EQ(run.LastBox(), c.box);
      EXPECT_EQ(run.boxes.boxes.size(), 1u);
    } else {
      EXPECT_TRUE(run.boxes.boxes.empty()) << run.LastBox();
    }
  }
}

TEST(MacroRunning, CancelInTheProgressWindowStopsWithoutABox) {
  MacroRun run;
  // Cancelled turns true after the second update, so P1 and P2 are filed and P3 is not.
  CancellingProgress progress(2);
  EXPECT_EQ(run.Import(Lines({"FILE=A", "P1=X1,Y1", "P2=X2,Y2", "P3=X3,Y3"}), &progress), 0);
  // Import returns 0 for a cancel as it does for an error; RunCancelled is what tells them apart.
  EXPECT_TRUE(run.macro->RunCancelled());
  EXPECT_EQ(run.CountKind(kPointKind), 2);
  EXPECT_TRUE(run.boxes.boxes.empty());
  EXPECT_EQ(progress.title, "Running Macro");
  // The window must be closed once on this path too, as on a run that ends by itself.
  EXPECT_EQ(progress.closed, 1);
}

TEST(MacroRunning, WithoutATemplateDialogAMacroWithATemplateDoesNotRun) {
  MacroRun run;
  GtlMacro& macro = run.Open(Lines({"FILE=A", "'#1 Hole", "P1=X1,Y1"}));
  // A second macro on the file that Open has opened, this time with a null asker. With nobody to
  // give the values, Import returns 0 before P1 is made.
  GtlMacro bare(run.macro ? &run.file_ : nullptr, nullptr, nullptr);
  EXPECT_EQ(bare.Import(nullptr, run.design), 0);
  EXPECT_EQ(run.design.first, nullptr);
  (void)macro;
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// The kept fuzz input that uses every statement form runs to its end.
TEST(MacroRunning, EveryStatementFormRuns) {
  MacroRun run;
  // The box text goes with a failure, as it names the statement line that stopped the sample.
  EXPECT_EQ(run.Import(ReadFileBytes(TestDataPath("fuzz/macro_run/every_form.gtl"))), 1) << run.LastBox();
  EXPECT_TRUE(run.boxes.boxes.empty());
  EXPECT_EQ(run.CountKind(kProfileKind), 2);
}

}  // namespace
}  // namespace korv::testing
