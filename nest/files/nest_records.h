#pragma once
// The records of the nest file, one writer and one reader per record code.
// The group file writes and reads its members through the same records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

// The writer of one file: keeps the skip state of moves that lead into a
// feed move, from one move to the next.
class NestRecordWriter {
 public:
  NestRecordWriter(DesignDatabase& design, PartFileContext& files, std::string& out)
      : design_(design), files_(files), out_(out) {}
  // Writes the element's records (nothing for kinds without one). A placed
  // group whose definition is marked changed has its group file written
  // first.
  void WriteNestRecord(Element* element);
  void WriteDimensionSettingsRecord();
  void WriteNestOptionsRecord(const Element* header);

 private:
  void Placement(const Element* instance, std::uint8_t code, const std::string& name);
  void LeadOverrides(const Element* instance);
  void Text(const Element* text);
  void Marker(const Element* marker, std::uint8_t code);
  void HeadSpacing(const Element* marker);
  void Move(const Element* move);
  void MoveRecord(const Point& end, std::uint8_t feed, std::uint8_t archived);
  void Dimension(const Element* dimension);
  void Skeleton(const Element* skeleton);

  DesignDatabase& design_;
  PartFileContext& files_;
  std::string& out_;
  bool skipping_ = false;
};

// What reading a nest or group file shares across the files it opens.
struct NestLoadState {
  DrawSink* dc = nullptr;
  int version = 5;
  // 0 normal, 2 the user cancelled a missing file, 801 ignore all.
  int status = 0;
  // The group files being read, outermost first (a group that places
  // itself is refused).
  std::vector<std::string> groupChain;
};

inline constexpr int kLoadStatusCancelled = 2;
inline constexpr int kLoadStatusIgnoreAll = 801;

// Raised when a block of a record runs past the end of the file.
struct NestFileEnd {};

// Reads the records of one file (the nest, or a group's members) from a
// byte cursor. Each record reader makes its element in the nest list.
class NestRecordReader {
 public:
  NestRecordReader(DesignDatabase& design, PartFileContext& files, NestLoadState& state, std::string_view bytes,
                   std::size_t position);
  // The next block; NestFileEnd when fewer than 29 bytes are left.
  std::string_view NextBlock();
  bool AtEnd() const { return position_ >= bytes_.size(); }
  std::size_t position() const { return position_; }
  // Dispatches one block by its code; the number of entities it accounts
  // for.
  int ReadRecord(std::string_view block);
  // Records that a group file's member reader understands.
  static bool IsMemberCode(int code);

 private:
  int Placement(std::string_view block, bool fromGroupFile);
  int Text(std::string_view block);
  int OldText(std::string_view block);
  int Marker(std::string_view block, int kind);
  int Move(std::string_view block);
  int LeadIn(std::string_view block);
  int LeadOut(std::string_view block);
  int HeadSpacing(std::string_view block);
  int Dimension(std::string_view block, int code);
  int DimensionSettings(std::string_view block);
  int NestOptions(std::string_view block);
  int Skeleton(std::string_view block);
  Element* LoadDefinition(const std::string& name);
  Element* LoadLegacyDefinition(const std::string& name);
  void Number(Element* element);

  DesignDatabase& design_;
  PartFileContext& files_;
  NestLoadState& state_;
  std::string_view bytes_;
  std::size_t position_;
  LeadInRecord pendingIn_{};
  LeadOutRecord pendingOut_{};
};

// The pending overrides' empty form: zeros, lead-out kind None.
void ResetPendingLeads(LeadInRecord& in, LeadOutRecord& out);

}  // namespace korv
