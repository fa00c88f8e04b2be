// The Annotate commands Add Text, Change Text and Name, and the logic of the
// ADDTEXT dialog they run.
#pragma once

#include <functional>
#include <string>

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

inline constexpr int kStringAddTextTitle = 30000;     // "Add Text"
inline constexpr int kStringChangeTextTitle = 30010;  // "Change Text"
inline constexpr int kPromptAddText = 13055;          // "Enter text to be added to the nest"
inline constexpr int kPromptEditText = 13110;         // "Edit text as required"
inline constexpr int kPromptPickComponentToName = 13155;  // "Pick component to name"
// The dialog's text buffer, terminator included.
inline constexpr std::size_t kTextBufferSize = 10240;

// Runs the ADDTEXT dialog with the command as its parameter and the buffer
// as the edit field's text; returns 1 for OK (the buffer then holds the
// field) or 0 for Cancel.
using TextDialogRunner = std::function<int(int command, std::string& buffer)>;

// The dialog's title string for its parameter.
int TextDialogTitle(int command);
// OK: what the dialog keeps of the field (at most the buffer less its
// terminator).
std::string ReadTextDialogField(const std::string& field);

void AddText(DesignDatabase& design, DrawSink* dc, const TextDialogRunner& runDialog);
void ChangeText(DrawSink* dc, DesignDatabase& design, const TextDialogRunner& runDialog);
// 1 when OK was pressed; an emptied text is deleted.
int EditTextElement(DrawSink* dc, DesignDatabase& design, Element* text,
                    const TextDialogRunner& runDialog);
void NameElement(DesignDatabase& design);
void PlaceNameText(DrawSink* dc, DesignDatabase& design, Element* element);

}  // namespace korv
