/*
 * Creates, edits and names texts, with the dialog passed in as a function so that the logic does
 * not depend on a window. New texts and name texts share one path: clear the selection, create the
 * text at the cursor, select it and hand it to the drag. Editing works on the element in place and
 * removes it when the field comes back empty.
 */
#include "common/edit/text_commands.h"

#include <cctype>

#include "common/annot/texts.h"
#include "common/annot_core/frame_services.h"
#include "common/annot_core/text_frame.h"
#include "common/edit/drag.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/resource_ids/message_ids.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// Program and status line may both be missing; the prompt is then dropped.
void Prompt(DesignDatabase& design, int id) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->ShowPrompt(id);
  }
}

// The setting is in pixels, so the world height is worked out when the text is made.
double InitialTextHeight() { return FramePixelsToWorld(Frame().settings.initTextSize); }

// Selects the new text without drawing and drags it from the cursor.
void DragNewText(DrawSink* dc, DesignDatabase& design, Element* text, const Point& at) {
  FrameServices& frame = Frame();
  // The text is selected before StartDrag, and the null sink keeps this step from drawing it.
  AddToActiveSet(nullptr, design, text, false);
  frame.SetCurrentCommand(kCommandDrag);
  Pixel pixel = frame.CursorPixel();
  StartDrag(dc, design, text, at.x, at.y, pixel.x, pixel.y, true);
  frame.SetModeCursor(kCommandDrag);
}

}  // namespace

int TextDialogTitle(int command) {
  return command == kCommandChangeText ? kStringChangeTextTitle : kStringAddTextTitle;
}

// Keeps at most 10239 characters, one less than the buffer size; a shorter field comes back whole.
std::string ReadTextDialogField(const std::string& field) {
  return field.substr(0, kTextBufferSize - 1);
}

void AddText(DesignDatabase& design, DrawSink* dc, const TextDialogRunner& runDialog) {
  FrameServices& frame = Frame();
  frame.SetCommandStep(0);
  frame.SetCurrentCommand(kCommandAddText);
  Prompt(design, kPromptAddText);
  std::string buffer;
  // Cancel and an empty field both go back to the select command, before the selection has been
  // touched.
  if (runDialog(kCommandAddText, buffer) == 0 || buffer.empty()) {
    frame.PostCommand(kCommandSelect);
    return;
  }
  ClearActiveSet(dc, design);
  // Read after the dialog has closed, so the text starts where the cursor is now and not where it
  // was when the command began.
  Point at = frame.CursorWorld();
  Element* text = CreateText(design, ReadTextDialogField(buffer), at, InitialTextHeight(), 0.0,
                             nullptr);
  DragNewText(dc, design, text, at);
  Prompt(design, kPromptDragElement);
}

void ChangeText(DrawSink* dc, DesignDatabase& design, const TextDialogRunner& runDialog) {
  Element* text = GetFirstActive(design, 0);
  if (text == nullptr || text->kind != kTextKind) return;
  if (EditTextElement(dc, design, text, runDialog) == 1) design.modified = 1;
}

// After a return of 1 the element may be gone, since an empty field removes it. Callers must not
// use the pointer again without checking that.
int EditTextElement(DrawSink* dc, DesignDatabase& design, Element* text,
                    const TextDialogRunner& runDialog) {
  FrameServices& frame = Frame();
  std::string buffer = text->text;
  Prompt(design, kPromptEditText);
  if (runDialog(kCommandChangeText, buffer) == 0) {
    frame.SetCommandStep(0);
    return 0;
  }
  // Erased while the element still holds the old string, as the new one would not cover the same
  // pixels.
  if (dc != nullptr) dc->DrawElement(design, *text, dc->ErasePen());
  buffer = ReadTextDialogField(buffer);
  if (!buffer.empty()) {
    text->text = buffer;
    MeasureText(text);
    if (dc != nullptr) dc->DrawElement(design, *text, kPenByState);
  } else {
    // The selection must not keep a record that is about to be freed.
    RemoveFromActiveSet(nullptr, design, text);
    bool member = false;
    if (design.container != nullptr) {
      for (Element* m = design.container->nest.first; m != nullptr; m = m->next) {
        if (m == text) {
          member = true;
          break;
        }
      }
    }
    // A text found in the open container's list is removed through the container; one that is not
    // is released directly.
    if (member) {
      DeleteContainerElement(design, text, false);
    } else {
      ReleaseElement(design, text);
    }
  }
  design.modified = 1;
  frame.SetCommandStep(0);
  return 1;
}

void NameElement(DesignDatabase& design) {
  FrameServices& frame = Frame();
  frame.SetCurrentCommand(kCommandName);
  frame.SetModeCursor(kCommandName);
  frame.SetCommandStep(0);
  Prompt(design, kPromptPickComponentToName);
}

// A nest element takes its name from its definition; another element supplies its own.
void PlaceNameText(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (element == nullptr) return;
  Element* definition = element;
  if (element->kind == kNestElemKind) definition = element->nestElem.definition;
  if (definition == nullptr) return;
  FrameServices& frame = Frame();
  ClearActiveSet(dc, design);
  Point at = frame.CursorWorld();
  std::string name = definition->name;
  if (frame.settings.lineMarkingAvailable && frame.settings.componentNameMark &&
      design.container != nullptr) {
    // With marking on and a container open, "part.dxf" becomes "!PART.DXF" here and "!PART" after
    // the cut at the first dot.
    name = "!" + UpperAscii(name);
  }
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  // A negative last height means none is remembered; zero or more is reused.
  double height = LastNameTextHeight() >= 0.0 ? LastNameTextHeight() : InitialTextHeight();
  // Only a nest element is passed on as the element to create the text before.
  Element* before = element->kind == kNestElemKind ? element : nullptr;
  Element* text = CreateText(design, name, at, height, 0.0, before);
  DragNewText(dc, design, text, at);
  frame.SetCommandStep(0);
}

}  // namespace korv
