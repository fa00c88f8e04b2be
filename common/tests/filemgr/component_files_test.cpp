/*
 * Exercises the calls that read, confirm, move and rename component and group files, on a data
 * tree whose c:\nest paths Host maps to the test machine. The file tests write their bytes first,
 * load a message sink with answers, make the call, then compare its result, the boxes shown and
 * the files left behind. Answers must be loaded before the call, because its questions use them up
 * as it runs. The read, confirm and rename calls return 1 for success or consent, while
 * MoveComponentFile returns 0 when the file was moved. The rename test goes on to a design in
 * memory, whose elements must follow the new name.
 */
#include "common/filemgr/component_files.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/model/design_database.h"
#include "common/tests/filemgr/file_headers.h"
#include "common/tests/paths/data_tree_fixture.h"
#include "common/tests/support/sink_fakes.h"
#include "platform/fs/shared_open.h"
#include "platform/testing/not_a_file.h"

namespace korv {
namespace {

using testing::ComponentHeader;
using testing::GroupHeader;

// Answers questions from a script and keeps what was asked; a question
// with no answer left fails the test.
testing::ScriptedMessageSink Questions() {
  testing::ScriptedMessageSink questions;
  questions.FailUnscripted(2);
  return questions;
}

// These match the Windows message box results IDYES, IDNO, IDABORT, IDRETRY and IDIGNORE, so their
// values cannot be chosen freely.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;

class ComponentFilesTest : public testing::DataTreeFixture {
 protected:
  static constexpr const char* kComp = "c:\\nest\\user\\prod\\root\\comp\\";
  static constexpr const char* kGroup = "c:\\nest\\user\\prod\\root\\group\\";
  void SetUp() override {
    DataTreeFixture::SetUp();
    MakeFolder(kComp);
    MakeFolder(kGroup);
    // Only job2 gets a second comp folder: the move test needs one job that can receive a file and
    // another, job3, that cannot.
    MakeFolder("c:\\nest\\user\\prod\\job2\\comp");
    MakeFile("c:\\nest\\system\\mattypes.dat", "[MS]\r\nDescription=Mild steel\r\n");
    // Plate types count these sections from 0, so plate type 1 is [Mat2] and is shown as 'MS Mild
    // steel, 20mm, Gas'. The words "Mild steel" come from mattypes.dat through Type=MS. Reordering
    // the sections changes the texts expected in PlateTypeQuestion.
    MakeFile("c:\\nest\\user\\prod\\root\\material.dat",
             "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n"
             "[Mat2]\r\nType=MS\r\nThickness=20mm\r\nProcess=Gas\r\n");
  }
  std::string Comp(const std::string& name) const { return kComp + name; }
};

TEST_F(ComponentFilesTest, HeaderInformationOfComponentAndGroupFiles) {
  // The header stores a description in two pieces, 40 characters and then 38. The X is character
  // 40, the last of the first piece, so a reader that drops or overwrites the byte at the seam
  // loses it.
  const std::string eighty = std::string(39, 'd') + "X" + std::string(40, 'e');
  MakeFile(Comp("a.cmp"), ComponentHeader(3, 1, "Bracket", "c:", "job1", "a.des"));
  // 0x2020 is two blanks in the plate field, which stands for no plate type. Such a file reads as
  // 0 with an empty description, although "Unused" is stored in it.
  MakeFile(Comp("none.cmp"), ComponentHeader(3, 0x2020, "Unused", "c:", "job1", "a.des"));
  MakeFile(Comp("long.cmp"), ComponentHeader(3, 4, eighty, "c:", "job1", "a.des"));
  // The first 200 bytes still hold the plate type, description and version, but not the whole
  // 350-byte block, so the read has to fail rather than return what it found.
  MakeFile(Comp("short.cmp"), ComponentHeader(3, 1, "x", "", "", "").substr(0, 200));
  MakeFile(std::string(kGroup) + "g.grp", GroupHeader(2, "Frame group"));
  struct Case {
    std::string name;
    bool group;
    int result;
    std::string description;
    int plate;
  };
  const Case cases[] = {
      {"a.cmp", false, 1, "Bracket" + std::string(70, ' '), 1},  // trailing blanks kept, 78 cut to 77
      {"none.cmp", false, 0, "", 0},
      {"long.cmp", false, 1, eighty.substr(0, 77), 4},  // the 40th character included
      {"short.cmp", false, 0, "", 0},
      {"missing.cmp", false, 0, "", 0},
      {"g.grp", true, 1, "Frame group", 2},
      {"missing.grp", true, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old values make sure a failed read clears both fields; left untouched they would still
    // be "old" and 9.
    FileHeaderInfo info{"old", 9};
    int result = c.group ? ReadGroupFileInfo(c.name, info) : ReadComponentFileInfo(c.name, info);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(info.description, c.description);
    EXPECT_EQ(info.plateType, c.plate);
  }
}

TEST_F(ComponentFilesTest, OverwriteQuestionNamesTheDefiningDesignOfEachVersion) {
  // A version 2 header keeps the defining design in block 1, at bytes 17, 20 and 33.
  MakeFile(Comp("v2.cmp"), ComponentHeader(2, 1, "Old", "d:", "olddir", "old.des"));
  // Version 3 spreads three 51-byte fields over block 2, skipping the first two bytes of every 50.
  // The design name starts at payload byte 102, which lands at block byte 108. The blanks after
  // job1 must not reach the path in the question.
  MakeFile(Comp("v3.cmp"), ComponentHeader(3, 1, "New", "c:", "job1   ", "part1.des"));
  struct Case {
    std::string name;
    int answer;
    int result;
    std::string text;
  };
  const Case cases[] = {
      {"v2.cmp", kYes, 1, "v2.cmp already exists - defined in\nd:\\olddir\\old.des\nOverwrite?"},
      {"v3.cmp", kYes, 1, "v3.cmp already exists - defined in\nc:\\job1\\part1.des\nOverwrite?"},
      {"v3.cmp", kNo, 0, "v3.cmp already exists - defined in\nc:\\job1\\part1.des\nOverwrite?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedMessageSink questions = Questions();
    questions.answers = {c.answer};
    EXPECT_EQ(ConfirmComponentOverwrite(c.name, questions, "Design"), c.result);
    // This has to be an ASSERT, since boxes[0] is read next and does not exist if nothing was
    // asked.
    ASSERT_EQ(questions.boxes.size(), 1u);
    EXPECT_EQ(questions.boxes[0].text, c.text);
    EXPECT_EQ(questions.boxes[0].caption, "Design");
    EXPECT_EQ(questions.boxes[0].style, kFileMbTaskModal | kFileMbIconExclamation | kFileMbYesNo);
  }
  // With no file of that name there is nothing to overwrite, so the answer is 1 without a
  // question.
  testing::ScriptedMessageSink none = Questions();
  EXPECT_EQ(ConfirmComponentOverwrite("free.cmp", none, "Design"), 1);
  EXPECT_TRUE(none.boxes.empty());
}

TEST_F(ComponentFilesTest, UnreadableFileAsksAbortRetryIgnore) {
  MakeFile(Comp("busy.cmp"), ComponentHeader(3, 1, "Busy", "c:", "job1", "p.des"));
  struct Case {
    std::vector<int> answers;
    int result;
  };
  // Abort refuses; Retry and Ignore both try again (the file is freed at
  // the second question).
  const Case cases[] = {{{kAbort}, 0}, {{kRetry, kYes, kYes}, 1}, {{kIgnore, kRetry, kNo}, 0}};
  for (const Case& c : cases) {
    auto holder = std::make_unique<SharedFile>();
    // Opening with FileShare::None keeps the file locked, so the call under test cannot open it
    // while holder lives.
    ASSERT_TRUE(holder->Open(Host(Comp("busy.cmp")), FileAccess::ReadWrite, FileShare::None,
                             FileDisposition::OpenExisting));
    testing::ScriptedMessageSink questions = Questions();
    questions.answers.assign(c.answers.begin(), c.answers.end());
    int asks = 0;
    // With {Retry, Yes, Yes} the first box gets Retry and the file is still locked. The second box
    // frees it, and its Yes counts as trying again because it is not Abort. The third box is the
    // overwrite question, where Yes gives 1.
    questions.onShow = [&] {
      if (++asks == 2) holder.reset();
    };
    EXPECT_EQ(ConfirmComponentOverwrite("busy.cmp", questions, "Design"), c.result);
    // Leftover answers would mean that fewer questions came than the script expects; extra
    // questions are caught by the sink itself.
    EXPECT_TRUE(questions.answers.empty());
    ASSERT_FALSE(questions.boxes.empty());
    EXPECT_EQ(questions.boxes[0].text, "Can't open file\nc:\\nest\\user\\prod\\root\\comp\\busy.cmp");
    EXPECT_EQ(questions.boxes[0].style, kFileMbTaskModal | kFileMbIconStop | kFileMbAbortRetryIgnore);
  }
}

TEST_F(ComponentFilesTest, PlateTypeQuestion) {
  MakeFile(Comp("p1.cmp"), ComponentHeader(3, 1, "", "c:", "j", "p.des"));
  MakeFile(Comp("any.cmp"), ComponentHeader(3, 0x2020, "", "c:", "j", "p.des"));
  MakeFile(std::string(kGroup) + "g1.grp", GroupHeader(1, "G"));
  MakeFile(std::string(kGroup) + "gnone.grp", GroupHeader(0x2020, "G"));
  struct Case {
    std::string name;
    bool group;
    int nestPlate;
    std::vector<int> answers;
    int result;
    std::string text;  // empty: no question
  };
  // A blank plate type is treated differently by kind: a component without one fits silently,
  // while a group without one still asks, with an empty type in the text. A missing file also asks
  // here, unlike in the overwrite check.
  const Case cases[] = {
      {"p1.cmp", false, 1, {}, 1, ""},
      {"any.cmp", false, 0, {}, 1, ""},  // made for no plate: fits every plate
      {"p1.cmp", false, 0, {kYes}, 1,
       "The component 'p1.cmp' was defined\nfor plate type 'MS Mild steel, 20mm, Gas'\nUse anyway?"},
      {"p1.cmp", false, 0, {kNo}, 0,
       "The component 'p1.cmp' was defined\nfor plate type 'MS Mild steel, 20mm, Gas'\nUse anyway?"},
      {"g1.grp", true, 1, {}, 1, ""},
      {"gnone.grp", true, 1, {kNo}, 0, "The group 'gnone.grp' was defined\nfor plate type ''\nUse anyway?"},
      {"gone.cmp", false, 1, {kAbort}, 0, "Can't open file\nc:\\nest\\user\\prod\\root\\comp\\gone.cmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.nestPlate));
    testing::ScriptedMessageSink questions = Questions();
    questions.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(ConfirmPlateType(c.name, c.nestPlate, c.group, questions, "Nest"), c.result);
    if (c.text.empty()) {
      EXPECT_TRUE(questions.boxes.empty());
    } else {
      ASSERT_EQ(questions.boxes.size(), 1u);
      EXPECT_EQ(questions.boxes[0].text, c.text);
      EXPECT_EQ(questions.boxes[0].caption, "Nest");
    }
  }
}

// A component whose header cannot be read because something else stands
// at its name: the question says what stands there and what to do.
TEST_F(ComponentFilesTest, AHeaderThatCannotBeReadSaysWhatStandsThere) {
  // The keys must equal the names given by FileStandIns, because said.at throws for a name that is
  // not listed.
  const std::map<std::string, std::string> said = {
      {"a named pipe", "It is a named pipe, not a plain file"},
      {"a device", "It is a link to /dev/zero, which leads off the drive"},
      {"a folder", "It is a folder, not a plain file"},
      {"a file whose reads fail", "It is a link to /proc/self/mem, which leads off the drive"},
  };
  for (const testing::FileStandIn& stand : testing::FileStandIns()) {
    SCOPED_TRACE(stand.name);
    std::filesystem::remove_all(Host(Comp("odd.cmp")));
    stand.place(Host(Comp("odd.cmp")));
    testing::ScriptedMessageSink questions = Questions();
    questions.answers = {kAbort};
    EXPECT_EQ(ConfirmPlateType("odd.cmp", 1, false, questions, "Nest"), 0);
    ASSERT_EQ(questions.boxes.size(), 1u);
    EXPECT_EQ(questions.boxes[0].text, "Can't open file\nc:\\nest\\user\\prod\\root\\comp\\odd.cmp\n" +
                                           said.at(stand.name) + ": remove it, then try again.");
  }
  std::filesystem::remove_all(Host(Comp("odd.cmp")));
}

TEST_F(ComponentFilesTest, MoveKeepsEveryByteAndNeverLosesAFile) {
  const std::string source = "c:\\nest\\user\\prod\\root\\comp\\a.cmp";
  const std::string target = "c:\\nest\\user\\prod\\job2\\comp\\a.cmp";
  std::string bytes = ComponentHeader(3, 1, "Moved", "c:", "j", "p.des");
  // The explicit length 3 keeps the leading zero byte, which would otherwise end the string. The
  // file comes to 1743 bytes, six blocks of 256 and 207 over, so a copy in such blocks must also
  // write a short last one.
  bytes += std::string("\0\x01\xff", 3) + std::string(1000, 'z');  // not a multiple of 256
  struct Case {
    std::string name;
    std::string targetFolder;
    bool targetExists;
    std::vector<int> answers;
    int result;
    bool sourceLeft;
    std::string targetBytes;  // "" when no target file is expected
  };
  // Folder names are compared without regard to case, so ROOT is the folder the file is already in
  // and is refused. The refusals without a scripted answer must also come without a question.
  const Case cases[] = {
      {"free target", "job2", false, {}, 0, false, bytes},
      {"other case of folder", "JOB2", false, {}, 0, false, bytes},
      {"existing target, No", "job2", true, {kNo}, 1, true, "keep me"},
      {"existing target, Yes", "job2", true, {kYes}, 0, false, bytes},
      {"same folder", "ROOT", false, {}, 1, true, ""},
      {"no comp folder there", "job3", false, {}, 1, true, ""},
      {"folder out of the tree", "..", false, {}, 1, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the target folder for each case keeps the file count below from seeing an earlier
    // case's result. The source is written again because a successful move took it away.
    std::filesystem::remove_all(Host("c:\\nest\\user\\prod\\job2\\comp"));
    MakeFolder("c:\\nest\\user\\prod\\job2\\comp");
    MakeFile(source, bytes);
    if (c.targetExists) MakeFile(target, "keep me");
    testing::ScriptedMessageSink questions = Questions();
    questions.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(MoveComponentFile(c.targetFolder, "a.cmp", questions), c.result);
    EXPECT_TRUE(questions.answers.empty());
    if (c.targetExists) {
      ASSERT_EQ(questions.boxes.size(), 1u);
      EXPECT_EQ(questions.boxes[0].text, "a.cmp already exists in job2\nOverwrite");
      EXPECT_EQ(questions.boxes[0].caption, "Move File");
      EXPECT_EQ(questions.boxes[0].style, kFileMbIconQuestion | kFileMbYesNo);
    }
    EXPECT_EQ(Exists(source), c.sourceLeft);
    if (c.sourceLeft) {
      EXPECT_EQ(Read(source), bytes);
    }
    if (c.targetBytes.empty()) {
      EXPECT_FALSE(Exists(target));
    } else {
      EXPECT_EQ(Read(target), c.targetBytes);
    }
    // Nothing but the moved file is left behind in the target folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Host("c:\\nest\\user\\prod\\job2\\comp"))) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, c.targetBytes.empty() ? 0u : 1u);
  }
}

TEST_F(ComponentFilesTest, RenameRefusesAnExistingNameAndTheDocumentFollows) {
  MakeFile(Comp("old.cmp"), "old bytes");
  MakeFile(Comp("taken.cmp"), "taken bytes");
  EXPECT_EQ(RenameComponentFile("old.cmp", "taken.cmp"), 0);
  EXPECT_EQ(Read(Comp("old.cmp")), "old bytes");
  EXPECT_EQ(Read(Comp("taken.cmp")), "taken bytes");
  // A new name that carries a path is refused, so a rename cannot take the file out of its folder.
  EXPECT_EQ(RenameComponentFile("old.cmp", "..\\..\\x.cmp"), 0);
  EXPECT_EQ(RenameComponentFile("gone.cmp", "new2.cmp"), 0);
  // The old name is found whatever its case. This step relies on the three refusals above having
  // left old.cmp in place.
  EXPECT_EQ(RenameComponentFile("OLD.CMP", "new.cmp"), 1);
  EXPECT_FALSE(Exists(Comp("old.cmp")));
  EXPECT_EQ(Read(Comp("new.cmp")), "old bytes");

  DesignDatabase design;
  ConstructDesign(design);
  Element* a = CreateComponent(design, "c:", "root", "old.cmp", "", 0);
  Element* b = CreateComponent(design, "c:", "root", "OLD.CMP", "", 0);
  Element* c = CreateComponent(design, "c:", "root", "other.cmp", "", 0);
  // Cleared so that a 1 afterwards can only come from the rename, not from building the design.
  design.modified = 0;
  // Both spellings of the name are changed, not just the first match. On disk old.cmp is already
  // gone, so the document's rename does not depend on the file.
  RenameDocumentComponents("Old.Cmp", "new.cmp", design);
  EXPECT_EQ(a->name, "new.cmp");
  EXPECT_EQ(b->name, "new.cmp");
  EXPECT_EQ(c->name, "other.cmp");
  EXPECT_EQ(design.modified, 1);

  // A name that no element carries must not mark the design as modified.
  design.modified = 0;
  RenameDocumentComponents("nothing.cmp", "x.cmp", design);
  EXPECT_EQ(design.modified, 0);
  // This finds a and b by the name the rename above gave them, so the order of the two calls
  // matters.
  SetComponentDirectory("NEW.cmp", "job2", design);
  EXPECT_EQ(a->directory, "job2");
  EXPECT_EQ(b->directory, "job2");
  EXPECT_EQ(c->directory, "root");
  EXPECT_EQ(design.modified, 1);
  DestroyDesign(design);
}

TEST(FillText, ReplacesEachPlaceholderInTurn) {
  EXPECT_EQ(FillText("%s already exists in %s\nOverwrite", {"a.cmp", "job2"}), "a.cmp already exists in job2\nOverwrite");
  // A percent sign not followed by s is plain text and stays.
  EXPECT_EQ(FillText("100%", {}), "100%");
  // A placeholder with no value left becomes empty, so one value for two placeholders gives "x-".
  EXPECT_EQ(FillText("%s-%s", {"x"}), "x-");
}

}  // namespace
}  // namespace korv
