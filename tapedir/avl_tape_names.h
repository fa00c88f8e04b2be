#pragma once
// The tape name listing of the AVL data tree: the names in a production
// directory's tape key file, in key order with their tape numbers, or the
// number of one name. Behind the library's export GetAvlTapeNames.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korv {

class AvlKeyEngine;
class MessageSink;

// Kinds of key file in a directory of the AVL data tree.
enum AvlKeyKind : int { kAvlKindGtl = 0, kAvlKindComponent, kAvlKindGroup, kAvlKindNest, kAvlKindTape, kAvlKindOffcut };

// Operations of RunAvlTapeQuery.
constexpr int32_t kAvlTapeListing = 28;
constexpr int32_t kAvlTapeLookUp = 4;

// Longest tape name a listing or look-up holds; each name takes a field of
// this many bytes plus its NUL.
constexpr size_t kAvlTapeNameLength = 14;
constexpr size_t kAvlTapeNameField = kAvlTapeNameLength + 1;

// The key file's Windows-style path: the drive text, "\nest\user\" (only
// "\" for the drives A and B), the directory and the kind's folder and file,
// e.g. c:\nest\user\JOB1\tape\avlkey.tap. Empty when the drive is not a
// letter and colon, or the directory is not a plain folder name.
std::string AvlKeyFilePath(int kind, std::string_view drive, std::string_view directory);

struct AvlTapeQuery {
  int32_t state = 0;
  int32_t count = 0;   // listing: the names taken
  int32_t number = 0;  // look-up: the tape number found
};

// Takes each name of a listing (at most kAvlTapeNameLength characters) with
// its tape number, in key order.
using AvlTapeNameTaker = std::function<void(std::string_view name, int32_t number)>;

// One pass over a key file: open (waiting for another user as long as the
// user chooses Retry or Ignore), list or look up, close. `maxNames` bounds a
// listing, whose names go to `take` as the walk finds them; `key` is the
// name to look up.
AvlTapeQuery RunAvlTapeQuery(int32_t operation, int32_t maxNames, std::string_view key, int kind,
                             std::string_view drive, std::string_view directory, AvlKeyEngine& engine,
                             MessageSink* sink, const AvlTapeNameTaker& take = {});

// GetAvlTapeNames on a given engine and message sink (the export uses the
// process-wide ones).
int32_t GetAvlTapeNamesWith(AvlKeyEngine& engine, MessageSink* sink, int32_t* error, int32_t maxNames,
                            const char* drive, const char* directory, char* names, int32_t* numbers);

}  // namespace korv

extern "C" {
// The library's export: lists the tape names of a directory of the AVL data
// tree (`names` empty) or looks one up (`names` holding it).
int32_t GetAvlTapeNames(int32_t* error, int32_t maxNames, const char* drive, const char* directory, char* names,
                        int32_t* numbers);

// The host program's message boxes for the library: called with the text,
// the caption and the box style, returns the button pressed. Without a
// handler no box is shown (OK boxes count as OK, Abort/Retry/Ignore as Abort).
typedef int (*AvlMessageHandler)(void* context, const char* text, const char* caption, int style);
void SetAvlMessageHandler(AvlMessageHandler handler, void* context);

typedef int32_t (*GetAvlTapeNamesFn)(int32_t*, int32_t, const char*, const char*, char*, int32_t*);
}
