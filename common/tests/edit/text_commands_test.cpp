#include <gtest/gtest.h>

#include "common/edit/drag.h"
#include "common/edit/text_commands.h"
#include "common/resource_ids/message_ids.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddPlaced;
using testing::EditFixture;

// Answers the dialog with OK and a text, or Cancel when the text is null.

TextDialogRunner Answer(const char* text, std::vector<int>* params = nullptr) {
  return [text, params](int command, std::string& buffer) {
    if (params != nullptr) params->push_back(command);
    if (text == nullptr) return 0;
    buffer = text;
    return 1;
  };
}

TEST(TextCommandsTest, AddTextMakesADraggedText) {
  EditFixture f;
  f.frame.cursor = {30, 40};
  f.frame.settings.initTextSize = 15;
  f.frame.scale = 3;
  Element* old = testing::AddPoint(f.design, 0, 0);
  f.Select({old});
  std::vector<int> params;
  AddText(f.design, &f.dc, Answer("Hello", &params));
  EXPECT_EQ(params, (std::vector<int>{kCommandAddText}));
  Element* text = f.design.last;
  ASSERT_EQ(text->kind, kTextKind);
  EXPECT_EQ(text->text, "Hello");
  EXPECT_EQ(text->textData.position, (Point{30, 40}));
  EXPECT_EQ(text->textData.height, 5);
  EXPECT_EQ(f.Active(), (std::vector<Element*>{text}));
  EXPECT_EQ(f.frame.CurrentCommand(), kCommandDrag);
  EXPECT_EQ(GetDragState().DragAnchorElement, text);
  EXPECT_EQ(f.status.prompts, (std::vector<int>{kPromptAddText, kPromptDragElement}));
  CancelDrag(nullptr, f.design, nullptr);

  // Cancel and an empty text make nothing and go back to Select.
  int count = f.design.elementCount;
  AddText(f.design, &f.dc, Answer(nullptr));
  AddText(f.design, &f.dc, Answer(""));
  EXPECT_EQ(f.design.elementCount, count);
  EXPECT_EQ(f.frame.posted, (std::vector<int>{kCommandSelect, kCommandSelect}));
  EXPECT_EQ(TextDialogTitle(kCommandAddText), kStringAddTextTitle);
  EXPECT_EQ(TextDialogTitle(kCommandChangeText), kStringChangeTextTitle);
  EXPECT_EQ(ReadTextDialogField(std::string(20000, 'x')).size(), 10239u);
}

TEST(TextCommandsTest, ChangeTextReplacesOrDeletes) {
  EditFixture f;
  f.frame.fixedText = {0, 0};
  Element* nest = AddContainer(f.design);
  Element* text = testing::AddMember(f.design, kTextKind);
  text->text = "AB";
  text->textData.height = 10;
  f.Select({text});
  ChangeText(&f.dc, f.design, Answer(nullptr));
  EXPECT_EQ(text->text, "AB");
  ChangeText(&f.dc, f.design, Answer("ABCD"));
  EXPECT_EQ(text->text, "ABCD");
  EXPECT_NEAR(text->textData.width, 24, 1e-9);  // widened: 4 × 0.6 × 10
  EXPECT_EQ(f.design.modified, 1);
  int members = nest->nest.count;
  ChangeText(&f.dc, f.design, Answer(""));
  EXPECT_EQ(nest->nest.count, members - 1);
  EXPECT_EQ(f.design.activeSet.count, 0);
  EXPECT_EQ(nest->nest.last->kind, kPlateKind);
}

TEST(TextCommandsTest, NameTextsFollowTheLineMarkingRule) {
  struct Case {
    bool lineMarking;
    bool nameMark;
    const char* expected;
  };
  for (Case c : {Case{true, true, "!PLATE1"}, Case{false, true, "plate1"},
                 Case{true, false, "plate1"}}) {
    SCOPED_TRACE(c.expected);
    EditFixture f(true);
    f.frame.settings.lineMarkingAvailable = c.lineMarking;
    f.frame.settings.componentNameMark = c.nameMark;
    LastNameTextHeight() = -1.0;
    Element* component = testing::AddComponent(f.design, "plate1.cmp");
    AddContainer(f.design);
    Element* part = AddPlaced(f.design, component);
    NameElement(f.design);
    EXPECT_EQ(f.frame.CurrentCommand(), kCommandName);
    PlaceNameText(&f.dc, f.design, part);
    Element* text = part->prev;
    ASSERT_EQ(text->kind, kTextKind);
    EXPECT_EQ(text->text, c.expected);
    // The dropped name sets the height of the next one.
    text->textData.height = 7;
    f.frame.SetCurrentCommand(kCommandName);
    ApplyDrag(nullptr, f.design, 1, 1, 1, -1, true);
    EXPECT_EQ(LastNameTextHeight(), 7);
    PlaceNameText(&f.dc, f.design, part);
    EXPECT_EQ(part->prev->textData.height, 7);
    CancelDrag(nullptr, f.design, nullptr);
  }
  LastNameTextHeight() = -1.0;
}

}  // namespace
}  // namespace korv
