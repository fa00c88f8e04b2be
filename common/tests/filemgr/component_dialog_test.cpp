#include "common/filemgr/component_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/model/containers.h"
#include "common/model/design_database.h"
#include "common/paths_ui/save_as_dialog.h"
#include "common/tests/filemgr/file_headers.h"
#include "common/tests/paths/dialog_fixture.h"
#include "common/tests/support/sink_fakes.h"

namespace korv {
namespace {

using testing::ComponentHeader;
using testing::GroupHeader;

class TestServices : public HeadlessFileManagerServices {
 public:
  int RunListDialog(HWND, DesignDatabase&, bool groups) override {
    listRuns.push_back(groups);
    if (listChoice.empty()) return 0;
    ProgramComponentChoice().selectionText = listChoice;
    return 1;
  }
  void ZoomToComponent(DesignDatabase&, Element* component) override { zoomed = component; }
  void ShowStatusText(const std::string& text) override { texts.push_back(text); }
  std::vector<bool> listRuns;
  std::string listChoice;
  Element* zoomed = nullptr;
  std::vector<std::string> texts;
};

class ComponentDialogTest : public testing::DialogFixture {
 protected:
  static constexpr const char* kRoot = "c:\\nest\\user\\prod\\root\\";
  static constexpr const char* kJob2 = "c:\\nest\\user\\prod\\job2\\";
  void SetUp() override {
    DialogFixture::SetUp();
    context_.status = &status_;
    ConstructDesign(design_, &context_);
    SetFileManagerServices(&services_);
    ProgramComponentChoice() = ComponentChoice{};
    for (int kind : {2, 5}) LastFilePattern(kind).clear();
    MakeFile("c:\\nest\\system\\mattypes.dat", "[MS]\r\nDescription=Mild steel\r\n");
    MakeFile(std::string(kRoot) + "material.dat",
             "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n"
             "[Mat2]\r\nType=MS\r\nThickness=20mm\r\nProcess=Gas\r\n");
    MakeFile(std::string(kRoot) + "comp\\a.cmp", ComponentHeader(3, 1, "Alpha", "c:", "job1", "a.des"));
    MakeFile(std::string(kRoot) + "comp\\ab1.cmp", ComponentHeader(3, 0, "One", "c:", "job1", "a.des"));
    MakeFile(std::string(kRoot) + "comp\\ab2.cmp", ComponentHeader(3, 0, "Two", "c:", "job1", "a.des"));
    MakeFile(std::string(kRoot) + "comp\\b.cmp", ComponentHeader(2, 0x2020, "", "c:", "job1", "b.des"));
    MakeFile(std::string(kRoot) + "group\\g.grp", GroupHeader(1, "Frame group"));
    MakeFolder(std::string(kJob2) + "comp");
    MakeFolder(std::string(kJob2) + "group");
  }
  void TearDown() override {
    FileManager().RedrawPreview(nullptr, design_, nullptr);
    DestroyDesign(design_);
    SetFileManagerServices(nullptr);
    DialogFixture::TearDown();
  }

  int Run(int source, int mode, std::function<void(HWND)> driver) {
    ScriptDialog("COMPONEN", std::move(driver));
    return RunComponentDialog(design_, source, mode);
  }
  Element* AddComponent(const std::string& name, const std::string& dir, const char* description = "",
                        int plate = 0) {
    return CreateComponent(design_, "c:", dir, name, description, plate);
  }
  // A nest container, as the nesting program's document has.
  void MakeContainer(const std::string& name, int plateType) {
    Element* nest = AppendElement(design_, kNestKind);
    nest->name = name;
    nest->nest.materialNumber = plateType;
    design_.container = nest;
    design_.modified = 0;
  }
  std::string PlateText(HWND d) { return SelectedComboText(GetDlgItem(d, kCompPlateList)); }

  ProgramContext context_;
  testing::RecordingStatusSink status_;
  TestServices services_;
  DesignDatabase design_;
};

TEST_F(ComponentDialogTest, AddModeListsFilesTakesPatternsAndRemembersTheName) {
  int result = Run(kListFiles, kModeAddComponent, [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "Select Component to Add");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"a.cmp", "ab1.cmp", "ab2.cmp", "b.cmp"}));
    EXPECT_EQ(ComboLines(d, kCompFolderList), (std::vector<std::string>{"[job2]", "[root]"}));
    EXPECT_EQ(SelectedComboText(GetDlgItem(d, kCompFolderList)), "[root]");
    EXPECT_EQ(Text(d, kCompFolderLabel), "c: root");
    EXPECT_EQ(Text(d, kCompPatternLabel), "*.cmp");
    EXPECT_FALSE(Visible(d, kCompShow));
    EXPECT_FALSE(Visible(d, kCompRefresh));
    for (int id : {kCompRename, kCompMoveFile, kCompModify, kCompConfirm, kCompCancelEdit}) {
      EXPECT_FALSE(Visible(d, id)) << id;
    }
    EXPECT_FALSE(Enabled(d, kCompFolderList));
    EXPECT_FALSE(Enabled(d, kCompDescriptionField));
    EXPECT_FALSE(Enabled(d, kCompPlateLabel));
    EXPECT_EQ(PlateText(d), "");

    PickListLine(d, kCompFileList, "a.cmp");
    EXPECT_EQ(Text(d, kCompNameField), "a.cmp");
    EXPECT_EQ(Text(d, kCompDescriptionField), "Alpha" + std::string(72, ' '));
    EXPECT_EQ(PlateText(d), "MS Mild steel, 20mm, Gas");
    PickListLine(d, kCompFileList, "b.cmp");  // made for no plate
    EXPECT_EQ(Text(d, kCompDescriptionField), "");
    EXPECT_EQ(PlateText(d), "MS Mild steel, 10mm, Plasma");

    Type(d, kCompNameField, "ab?.cmp");
    Command(d, IDOK);
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"ab1.cmp", "ab2.cmp"}));
    EXPECT_EQ(Text(d, kCompPatternLabel), "ab?.cmp");

    ScriptMessageBoxAnswer(IDOK);
    Type(d, kCompNameField, "*.cmp");
    Command(d, IDOK);
    ScriptMessageBoxAnswer(IDOK);
    Type(d, kCompNameField, "missing");
    Command(d, IDOK);
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"'*.cmp' is not a valid filename\nPlease re-enter",
                                                       "Cannot find 'missing.cmp'"}));

    Type(d, kCompNameField, "b");
    Command(d, kCompAllFiles);
    EXPECT_EQ(Text(d, kCompPatternLabel), "*.cmp");
    EXPECT_EQ(ListLines(d, kCompFileList).size(), 4u);
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgramComponentChoice().name, "b.cmp");
  EXPECT_EQ(ProgramComponentChoice().lastAddedName, "b.cmp");
  EXPECT_EQ(LastFilePattern(2), "*.cmp");

  // The next opening offers the name again with its line selected.
  result = Run(kListFiles, kModeAddComponent, [&](HWND d) {
    EXPECT_EQ(Text(d, kCompNameField), "b.cmp");
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kCompFileList)), "b.cmp");
    Command(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
}

TEST_F(ComponentDialogTest, AddingToANestAsksAboutAnotherPlateType) {
  MakeContainer("nest1.nst", 0);
  ScriptMessageBoxAnswer(IDNO);
  ScriptMessageBoxAnswer(IDYES);
  int result = Run(kListFiles, kModeAddComponent, [&](HWND d) {
    PickListLine(d, kCompFileList, "ab1.cmp");  // the preview reads nothing: no component reader installed
    Type(d, kCompNameField, "a.cmp");
    Command(d, IDOK);
    EXPECT_TRUE(IsWindowVisible(d));
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(NewMessages(),
            (std::vector<std::string>(2, "The component 'a.cmp' was defined\nfor plate type 'MS Mild steel, 20mm, Gas'\nUse anyway?")));
  EXPECT_EQ(design_.modified, 0);
  EXPECT_EQ(design_.first, design_.container);  // nothing left behind by the preview
  EXPECT_EQ(design_.first->next, nullptr);
}

TEST_F(ComponentDialogTest, AddGroupModeShowsTheGroupFilesHeader) {
  int result = Run(kListFiles, kModeAddGroup, [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "Select Group to Add");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"g.grp"}));
    EXPECT_EQ(Text(d, kCompPatternLabel), "*.grp");
    PickListLine(d, kCompFileList, "g.grp");
    EXPECT_EQ(Text(d, kCompDescriptionField), "Frame group");
    EXPECT_EQ(PlateText(d), "MS Mild steel, 20mm, Gas");
    Command(d, kCompFileList, LBN_DBLCLK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgramComponentChoice().name, "g.grp");
  EXPECT_EQ(ProgramComponentChoice().description, "Frame group");
  EXPECT_EQ(ProgramComponentChoice().plateType, 1);
}

TEST_F(ComponentDialogTest, NewComponentRefusesDefinedNamesAndAsksBeforeOverwriting) {
  design_.name = "part1.des";
  AddComponent("a.cmp", "root");
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDNO);
  int result = Run(kListDocument, kModeNewComponent, [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "New Component");
    EXPECT_EQ(Text(d, kCompNameField), "part1");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"a.cmp"}));
    EXPECT_TRUE(Enabled(d, kCompDescriptionField));
    EXPECT_FALSE(Enabled(d, kCompAllFiles));
    Type(d, kCompNameField, "A");
    Command(d, IDOK);
    Type(d, kCompNameField, "new?");
    Command(d, IDOK);
    Type(d, kCompNameField, "b");
    Command(d, IDOK);
    EXPECT_EQ(NewMessages(),
              (std::vector<std::string>{"A.cmp is already defined!\nDissolve the component if you want\nto redefine it.",
                                        "'new?.cmp' is not a valid filename\nPlease re-enter",
                                        "b.cmp already exists - defined in\nc:\\job1\\b.des\nOverwrite?"}));
    Type(d, kCompNameField, "new");
    Type(d, kCompDescriptionField, std::string(70, 'd') + "0123456789");
    SendDlgItemMessage(d, kCompPlateList, CB_SETCURSEL, 1, 0);
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgramComponentChoice().name, "new.cmp");
  EXPECT_EQ(ProgramComponentChoice().description, std::string(70, 'd') + "012345");  // 76 characters
  EXPECT_EQ(ProgramComponentChoice().plateType, 1);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].type, MB_TASKMODAL | MB_ICONEXCLAMATION);
  EXPECT_EQ(shown[0].caption, "Design");
}

// A new component outside a production folder (upload, or a folder with
// no material list) is said as such before it is made, and the dialog
// stays; the production folder then typed by its name takes it.
TEST_F(ComponentDialogTest, NewComponentOutsideAProductionFolderIsSaidFirst) {
  design_.name = "part1.des";
  MakeFolder("c:\\nest\\user\\prod\\upload\\comp");
  for (const std::string folder : {"upload", "JOB2"}) {
    SCOPED_TRACE(folder);
    ScriptMessageBoxAnswer(IDOK);
    int result = Run(kListDocument, kModeNewComponent, [&](HWND d) {
      Type(d, kCompNameField, folder);
      Command(d, IDOK);
      Type(d, kCompNameField, "new");
      Command(d, IDOK);
      EXPECT_EQ(NewMessages(),
                (std::vector<std::string>{"The folder " + folder +
                                          " is not a production folder: it has no plate types (no material list), "
                                          "so nothing made in it can be nested or cut.\nChoose a production folder "
                                          "by its name in the folder list (the system manager makes them: "
                                          "Production Data, Create...)."}));
      Type(d, kCompNameField, "root");
      Command(d, IDOK);
      Type(d, kCompNameField, "new");
      Command(d, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ProgramComponentChoice().name, "new.cmp");
    EXPECT_EQ(ProgramConfiguration().user.CurrentProdDir, "root");
  }
}

TEST_F(ComponentDialogTest, TypingAFoldersNameOpensItAndItStaysCurrent) {
  MakeFile(std::string(kJob2) + "comp\\z.cmp", ComponentHeader(3, 0, "Zed", "c:", "j", "z.des"));
  int result = Run(kListFiles, kModeAddComponent, [&](HWND d) {
    Type(d, kCompNameField, "JOB2");
    Command(d, IDOK);
    EXPECT_EQ(Text(d, kCompFolderLabel), "c: JOB2");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"z.cmp"}));
    Command(d, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ProgramConfiguration().user.CurrentProdDir, "JOB2");
}

TEST_F(ComponentDialogTest, SelectModeRenamesMovesAndEditsDescriptions) {
  MakeFile(std::string(kJob2) + "comp\\b.cmp", "b of job2");
  Element* a = AddComponent("a.cmp", "root", "Alpha", 0);
  Element* a2 = AddComponent("A.CMP", "root");
  Element* b = AddComponent("b.cmp", "root");
  Element* z = AddComponent("z.cmp", "job2");
  design_.modified = 0;
  const std::string bBytes = Read(std::string(kRoot) + "comp\\b.cmp");

  ScriptDialog("COMPRENAME", [&](HWND r) {
    ScriptMessageBoxAnswer(IDOK);
    Type(r, kCompNameField, "noext");
    Command(r, IDOK);
    EXPECT_EQ(ShownMessageBoxes().back().caption, "Rename Component");
    Type(r, kCompNameField, "renamed.cmp");
    Command(r, IDOK);
  });
  ScriptDialog("COMPRENAME", [&](HWND r) {
    Type(r, kCompNameField, "b");  // no dot: refused until it has one
    ScriptMessageBoxAnswer(IDOK);
    Command(r, IDOK);
    Type(r, kCompNameField, "b.cmp");
    Command(r, IDOK);
  });
  int result = Run(kListDocument, kModeSelectComponent, [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "Select Component");
    EXPECT_EQ(Text(d, IDCANCEL), "Close");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"a.cmp", "A.CMP", "b.cmp"}));
    EXPECT_TRUE(Visible(d, kCompRename));
    EXPECT_FALSE(Enabled(d, kCompRename));
    EXPECT_FALSE(Enabled(d, kCompDescriptionField));

    PickListLine(d, kCompFileList, "a.cmp");
    EXPECT_EQ(Text(d, kCompDescriptionField), "Alpha");
    EXPECT_TRUE(Enabled(d, kCompModify));
    EXPECT_TRUE(Enabled(d, kCompRename));
    Command(d, kCompRename);
    EXPECT_EQ(Text(d, kCompNameField), "renamed.cmp");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"b.cmp", "renamed.cmp", "renamed.cmp"}));

    // A rename onto an existing file is refused and changes nothing.
    ScriptMessageBoxAnswer(IDOK);
    PickListLine(d, kCompFileList, "renamed.cmp");
    Command(d, kCompRename);
    EXPECT_EQ(ShownMessageBoxes().back().text, "Error occured during file rename");
    EXPECT_EQ(ShownMessageBoxes().back().caption, "Rename File");

    // Moving onto its own folder, then onto a folder holding the file.
    PickListLine(d, kCompFileList, "b.cmp");
    PickComboLine(d, kCompFolderList, "[root]");
    EXPECT_TRUE(Enabled(d, kCompMoveFile));
    ScriptMessageBoxAnswer(IDOK);
    Command(d, kCompMoveFile);
    EXPECT_EQ(ShownMessageBoxes().back().text, "Can't move file to same directory");
    PickListLine(d, kCompFileList, "b.cmp");
    PickComboLine(d, kCompFolderList, "[job2]");
    ScriptMessageBoxAnswer(IDYES);
    ScriptMessageBoxAnswer(IDNO);
    ScriptMessageBoxAnswer(IDOK);
    Command(d, kCompMoveFile);
    auto shown = ShownMessageBoxes();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[shown.size() - 3].text, "Sure you want to move this file");
    EXPECT_EQ(shown[shown.size() - 2].text, "b.cmp already exists in job2\nOverwrite");
    EXPECT_EQ(shown[shown.size() - 1].text, "Can't move selected file");
    EXPECT_EQ(shown[shown.size() - 1].caption, "Move File");
    EXPECT_FALSE(Enabled(d, kCompMoveFile));

    // A free target: the file moves and the design's component follows.
    PickListLine(d, kCompFileList, "renamed.cmp");
    PickComboLine(d, kCompFolderList, "[job2]");
    ScriptMessageBoxAnswer(IDYES);
    Command(d, kCompMoveFile);
    EXPECT_EQ(Text(d, kCompNameField), "");
    EXPECT_EQ(ListLines(d, kCompFileList), (std::vector<std::string>{"b.cmp"}));

    // Description editing keeps the button states of before.
    PickListLine(d, kCompFileList, "b.cmp");
    bool show = Enabled(d, kCompShow), rename = Enabled(d, kCompRename), move = Enabled(d, kCompMoveFile);
    Command(d, kCompModify);
    EXPECT_FALSE(Enabled(d, IDOK));
    EXPECT_FALSE(Enabled(d, kCompFileList));
    EXPECT_TRUE(Enabled(d, kCompDescriptionField));
    EXPECT_TRUE(Visible(d, kCompConfirm));
    Type(d, kCompDescriptionField, "Bee");
    SendDlgItemMessage(d, kCompPlateList, CB_SETCURSEL, 1, 0);
    Command(d, kCompConfirm);
    EXPECT_EQ(Enabled(d, kCompShow), show);
    EXPECT_EQ(Enabled(d, kCompRename), rename);
    EXPECT_EQ(Enabled(d, kCompMoveFile), move);
    EXPECT_FALSE(Visible(d, kCompConfirm));
    Command(d, kCompModify);
    Type(d, kCompDescriptionField, "Dropped");
    Command(d, kCompCancelEdit);
    EXPECT_EQ(Text(d, kCompDescriptionField), "Bee");

    Type(d, kCompNameField, "nothing");
    Command(d, IDOK);
    EXPECT_EQ(status_.errors, (std::vector<int>{kNoSuchComponentError}));
    Type(d, kCompNameField, "b");
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(a->name, "renamed.cmp");
  EXPECT_EQ(a2->name, "renamed.cmp");
  EXPECT_EQ(a->directory, "job2");
  EXPECT_EQ(a2->directory, "job2");
  EXPECT_EQ(Read(std::string(kJob2) + "comp\\renamed.cmp"), ComponentHeader(3, 1, "Alpha", "c:", "job1", "a.des"));
  EXPECT_FALSE(Exists(std::string(kRoot) + "comp\\a.cmp"));
  EXPECT_EQ(Read(std::string(kRoot) + "comp\\b.cmp"), bBytes);
  EXPECT_EQ(Read(std::string(kJob2) + "comp\\b.cmp"), "b of job2");
  ASSERT_NE(b->cmp.description, nullptr);
  EXPECT_EQ(b->cmp.description->description, "Bee");
  EXPECT_EQ(b->cmp.plateType, 1);
  EXPECT_EQ(z->directory, "job2");
  EXPECT_EQ(design_.modified, 1);
  EXPECT_EQ(design_.activeSet.count, 1);
  EXPECT_EQ(design_.activeSet.entries[0], b);
  EXPECT_EQ(services_.zoomed, b);
  EXPECT_EQ(services_.texts, (std::vector<std::string>{"b.cmp Selected"}));
}

TEST_F(ComponentDialogTest, ShowSwitchesToTheFolderOfTheChosenLine) {
  AddComponent("a.cmp", "root");
  Element* z = AddComponent("z.cmp", "job2", "Zed");
  services_.listChoice = "z.cmp\tjob2";
  int result = Run(kListDocument, kModeSelectComponent, [&](HWND d) {
    PickListLine(d, kCompFileList, "a.cmp");
    Command(d, kCompShow);
    EXPECT_EQ(Text(d, kCompFolderLabel), "c: job2");
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kCompFileList)), "z.cmp");
    EXPECT_EQ(Text(d, kCompDescriptionField), "Zed");
    EXPECT_FALSE(Enabled(d, kCompMoveFile));
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(services_.listRuns, (std::vector<bool>{false}));
  EXPECT_EQ(design_.activeSet.entries[0], z);
}

TEST_F(ComponentDialogTest, NewGroupRefusesADefinedGroup) {
  MakeContainer("nest1.nst", 0);
  Element* group = AllocateElement(design_, kGroupKind);
  group->name = "g1.grp";
  LinkAtTail(design_, group);
  ScriptMessageBoxAnswer(IDOK);
  int result = Run(kListFiles, kModeNewGroup, [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "New Group");
    EXPECT_EQ(Text(d, kCompNameField), "nest1");
    EXPECT_FALSE(Enabled(d, kCompFolderList));
    Type(d, kCompNameField, "G1");
    Command(d, IDOK);
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{
                                 "G1.grp is already defined!\nDissolve the Group if you want\nto redefine it."}));
    Type(d, kCompNameField, "frame");
    Type(d, kCompDescriptionField, "Frame");
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgramComponentChoice().name, "frame.grp");
  EXPECT_EQ(ProgramComponentChoice().description, "Frame");
}

// The nesting program's answers: placing an item appends it to the nest.
class NestHooks : public BareModelHooks {
 public:
  Element* CreatePlacedInstance(DesignDatabase& design, Element* definition, Point, double, std::int8_t,
                                std::uint8_t, std::uint8_t, std::int32_t) override {
    Element* item = AllocateElement(design, kNestElemKind);
    item->nestElem.definition = definition;
    AppendToContainer(design, item);
    ++design.container->nest.count;
    return item;
  }
  int LoadGroupDefinition(DesignDatabase& design, Element*) override {
    design.program->nextCuttingOrder += 5;
    return loadWorks ? 1 : 0;
  }
  bool loadWorks = true;
};

class ReadingServices : public TestServices {
 public:
  int ReadComponentFile(DesignDatabase&, Element*) override { return readWorks ? 1 : 0; }
  bool readWorks = true;
};

TEST_F(ComponentDialogTest, PreviewOfListedFilesLeavesTheNestAsItWas) {
  NestHooks hooks;
  ReadingServices services;
  context_.hooks = &hooks;
  SetFileManagerServices(&services);
  MakeContainer("nest1.nst", 0);
  Element* placedDefinition = AddComponent("x.cmp", "root");
  Element* placed = hooks.CreatePlacedInstance(design_, placedDefinition, {}, 0, 0, 0, 0, 0);
  context_.nextCuttingOrder = 7;
  design_.modified = 0;
  auto memberCount = [&] {
    int n = 0;
    for (Element* m = design_.container->nest.first; m != nullptr; m = m->next) ++n;
    return n;
  };

  Element* item = PreviewListedFile(nullptr, design_, "c:", "root", "a", false);
  ASSERT_NE(item, nullptr);
  Element* loaded = item->nestElem.definition;
  EXPECT_EQ(loaded->name, "a.cmp");
  EXPECT_EQ(loaded->directory, "root");
  EXPECT_EQ(design_.modified, 0);
  EXPECT_EQ(memberCount(), 2);

  // A component placed in the nest already is previewed from its definition,
  // which stays when the preview moves on.
  item = PreviewListedFile(nullptr, design_, "c:", "root", "X.CMP", false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->nestElem.definition, placedDefinition);
  EXPECT_EQ(FindComponentByName(design_, "a.cmp"), nullptr);

  services.readWorks = false;
  EXPECT_EQ(PreviewListedFile(nullptr, design_, "c:", "root", "b.cmp", false), nullptr);
  EXPECT_EQ(FindComponentByName(design_, "b.cmp"), nullptr);
  EXPECT_EQ(FindComponentByName(design_, "x.cmp"), placedDefinition);
  EXPECT_EQ(placed->nestElem.definition, placedDefinition);
  EXPECT_EQ(memberCount(), 1);

  item = PreviewListedFile(nullptr, design_, "c:", "root", "g", true);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->nestElem.definition->name, kPreviewName);
  EXPECT_EQ(item->nestElem.definition->directory, "root");
  EXPECT_EQ(context_.nextCuttingOrder, 7);
  hooks.loadWorks = false;
  EXPECT_EQ(PreviewListedFile(nullptr, design_, "c:", "root", "g.grp", true), nullptr);
  EXPECT_EQ(FindGroupDefinition(design_, kPreviewName), nullptr);
  EXPECT_EQ(context_.nextCuttingOrder, 7);
  EXPECT_EQ(memberCount(), 1);
  EXPECT_EQ(design_.modified, 0);
  SetFileManagerServices(&services_);
  context_.hooks = nullptr;
}

// Services destroyed while installed are no longer reached: the dialogs
// fall back to the defaults. Others going leave the installed ones alone.
TEST_F(ComponentDialogTest, ServicesThatGoWhileInstalledAreNoLongerReached) {
  std::uintptr_t gone = 0;
  {
    ReadingServices services;
    SetFileManagerServices(&services);
    gone = reinterpret_cast<std::uintptr_t>(&services);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&FileManager()), gone);
  }
  EXPECT_NE(reinterpret_cast<std::uintptr_t>(&FileManager()), gone);
  FileManager().ShowStatusText("reached");
  EXPECT_EQ(FileManager().ReadComponentFile(design_, nullptr), 0) << "the defaults read nothing";

  SetFileManagerServices(&services_);
  { TestServices other; }
  EXPECT_EQ(&FileManager(), &services_);
  FileManager().ShowStatusText("still installed");
  EXPECT_EQ(services_.texts.back(), "still installed");
}

// The main window of the design program, saving when asked.
bool gSaveWorks = true;
DesignDatabase* gSavedDesign = nullptr;
LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kCommandFileSave && gSaveWorks && gSavedDesign) {
    gSavedDesign->modified = 0;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ComponentDialogTest, NewComponentOnAnUnnamedDesignNamesAndSavesItFirst) {
  WNDCLASS wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "FileManagerTestMain";
  RegisterClass(wc);
  HWND main = CreateWindow("FileManagerTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  FileDialogs().mainWindow = main;
  gSavedDesign = &design_;
  MakeFolder("c:\\nest\\user\\design\\root\\geometry");

  // Cancelling the name ends the command.
  ScriptDialog("SAVEAS", [&](HWND s) { Command(s, IDCANCEL); });
  EXPECT_EQ(NewComponentCommand(main, design_), nullptr);
  EXPECT_EQ(design_.drive, "");

  // A save that does not happen leaves the design unnamed.
  gSaveWorks = false;
  ScriptDialog("SAVEAS", [&](HWND s) {
    Type(s, kSaveAsNameField, "d1");
    Command(s, IDOK);
  });
  EXPECT_EQ(NewComponentCommand(main, design_), nullptr);
  EXPECT_EQ(design_.drive, "");

  gSaveWorks = true;
  ScriptDialog("SAVEAS", [&](HWND s) {
    EXPECT_EQ(GetWindowTextBytes(s), "Name Design");
    Type(s, kSaveAsNameField, "d1");
    Command(s, IDOK);
  });
  ScriptDialog("COMPONEN", [&](HWND d) {
    EXPECT_EQ(Text(d, kCompNameField), "d1");
    Type(d, kCompNameField, "c1");
    Type(d, kCompDescriptionField, "First");
    Command(d, IDOK);
  });
  Element* component = NewComponentCommand(main, design_);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(design_.drive, "c:");
  EXPECT_EQ(design_.directory, "root");
  EXPECT_EQ(design_.name, "d1.des");
  EXPECT_EQ(component->name, "c1.cmp");
  EXPECT_EQ(component->directory, "root");
  ASSERT_NE(component->cmp.description, nullptr);
  EXPECT_EQ(component->cmp.description->description, "First");
  EXPECT_EQ(design_.activeSet.count, 1);
  gSavedDesign = nullptr;
  DestroyWindow(main);
  FileDialogs().mainWindow = nullptr;
}

}  // namespace
}  // namespace korv
