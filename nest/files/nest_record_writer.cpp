/*
 * Appends the records of a nest or group file to a byte string, in the layout that
 * NestRecordReader reads back. WriteNestRecord picks the record by element kind, and each record
 * starts as one block, followed by further blocks for long names, texts and dimensions. Elements
 * have to be passed in cutting order, because lead overrides apply to the placement after them and
 * a skipped move is made good by the move that follows it. The two settings records are written by
 * calls of their own.
 */
#include <algorithm>
#include <cmath>

#include "common/annot/dimension_values.h"
#include "common/settings/settings.h"
#include "common/view/display_switches.h"
#include "nest/files/group_file.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/files/nest_records.h"
#include "nest/model/arrow_choice_ids.h"
#include "platform/text/ansi_case.h"

namespace korv {

using namespace nestfile;

namespace {

std::uint8_t ArchivedBit(std::uint8_t archived) { return archived != 0 ? kArchivedBit : 0; }

// A component read from a group file of the older layout: its name goes
// on with "grp" after its first full stop.
bool IsGroupFileComponent(const std::string& name) {
  const std::size_t dot = name.find('.');
  // What follows the first full stop must be "grp" as a whole, so "a.grp" matches and "a.b.grp"
  // does not.
  return dot != std::string::npos && LowerAscii(name.substr(dot + 1)) == "grp";
}

// Continuation blocks of a text: zero-filled, 29 bytes each.
void AppendContinuations(std::string& out, std::string_view text, std::size_t blocks) {
  for (std::size_t i = 0; i < blocks; ++i) {
    Block block(kBlockSize, '\0');
    const std::size_t at = i * kBlockSize;
    // When the characters end exactly at a block's edge, the last block lies past them and stays
    // zero, which gives the reader its terminator.
    if (at < text.size()) block.Raw(0, text.substr(at, std::min(kBlockSize, text.size() - at)));
    out += block.bytes();
  }
}

}  // namespace

void NestRecordWriter::WriteNestRecord(Element* e) {
  switch (e->kind) {
    case kNestElemKind: {
      Element* definition = e->nestElem.definition;
      // An instance without a definition has no name to write, so it leaves no record.
      if (definition == nullptr) return;
      if (definition->kind == kGroupKind) {
        if (definition->group.flagM != 0) WriteGroupFile(design_, definition, files_);
        Placement(e, kPlacement, definition->name);
        return;
      }
      // The overrides go out before the placement, as the reader holds them for the next placement
      // it meets. Groups get none, since the reader restores leads on components alone.
      if ((e->nestElem.leadIn.type & 0xFF) != 0) LeadOverrides(e);
      Placement(e, IsGroupFileComponent(definition->name) ? kGroupComponentPlacement : kPlacement, definition->name);
      return;
    }
    case kTextKind:
      Text(e);
      return;
    case kHeadSpacingKind:
      HeadSpacing(e);
      return;
    case kStopKind:
      Marker(e, kStop);
      return;
    case kStartKind:
      Marker(e, kStart);
      return;
    case kIcmKind:
      Move(e);
      return;
    case kDimLineKind:
    case kDimRadiusKind:
    case kDimAngleKind:
    case kDimDiameterKind:
      Dimension(e);
      return;
    case kSkeletonKind:
      Skeleton(e);
      return;
    default:
      return;
  }
}

void NestRecordWriter::Placement(const Element* instance, std::uint8_t code, const std::string& fullName) {
  const NestElemData& p = instance->nestElem;
  // A group file component may fill the name field and no more, because the reader takes no
  // continuation blocks for that code.
  const std::string name = fullName.substr(0, code == kGroupComponentPlacement ? placement::kNameSize : kNameLimit);
  // Blanks pad a short name, and the reader trims them off again.
  Block block(kBlockSize, ' ');
  block.Mbf(placement::kX, p.position.x);
  block.Mbf(placement::kY, p.position.y);
  block.Mbf(placement::kAngle, p.angle);
  std::uint8_t byte = code;
  if (p.enslaved != 0) byte |= kEnslavedBit;
  byte |= ArchivedBit(p.archived);
  if (p.mirror == -1) byte |= kMirroredBit;
  block.U8(kCodeAt, byte);
  block.Raw(placement::kName, std::string_view(name).substr(0, placement::kNameSize));
  const std::size_t rest = name.size() > placement::kNameSize ? name.size() - placement::kNameSize : 0;
  // Rounds up to whole blocks of 29 bytes: 29 characters left over need 1 block, 30 need 2, and
  // none need 0.
  const std::size_t blocks = (rest + kBlockSize - 1) / kBlockSize;
  block.U8(placement::kContinuations, static_cast<std::uint8_t>(blocks));
  out_ += block.bytes();
  // A positive block count means the name is longer than its field, so the substr start lies
  // inside it.
  if (blocks > 0) AppendContinuations(out_, std::string_view(name).substr(placement::kNameSize), blocks);
}

// Writes two blocks, the lead-in first. The reader sets the lead-out's end from the lead-in's
// entry, and in the other order that would overwrite the stored end.
void NestRecordWriter::LeadOverrides(const Element* instance) {
  const LeadInRecord& in = instance->nestElem.leadIn;
  Block first(kBlockSize, '\0');
  first.Mbf(lead::kX, in.entry.x);
  first.Mbf(lead::kY, in.entry.y);
  first.Mbf(lead::kLength, in.length);
  first.U8(kCodeAt, kLeadInOverride);
  first.I16(lead::kKind, static_cast<std::int16_t>(in.type));
  first.Mbf(lead::kAngle, in.angle);
  // The signed side goes into one byte, so -1 is stored as 0xFF and the reader's cast brings it
  // back.
  first.U8(lead::kDirection, static_cast<std::uint8_t>(in.side));
  out_ += first.bytes();

  const LeadOutRecord& o = instance->nestElem.leadOut;
  Block second(kBlockSize, '\0');
  second.Mbf(lead::kX, o.end.x);
  second.Mbf(lead::kY, o.end.y);
  second.Mbf(lead::kLength, o.length);
  second.U8(kCodeAt, kLeadOutOverride);
  // The type takes the low byte and the extension the high one, so type 3 with extension 2 is
  // 0x0203.
  second.I16(lead::kKind, static_cast<std::int16_t>(o.type | (o.extension << 8)));
  second.Mbf(lead::kAngle, o.angle);
  second.Mbf(lead::kOverrun, o.overrun);
  out_ += second.bytes();
}

void NestRecordWriter::Text(const Element* e) {
  const TextData& t = e->textData;
  Block block(kBlockSize, ' ');
  block.Mbf(text::kX, t.position.x);
  block.Mbf(text::kY, t.position.y);
  block.Mbf(text::kAngle, t.angle);
  block.U8(kCodeAt, kText | ArchivedBit(t.archived));
  block.Mbf(text::kHeight, t.height);
  // The terminator needs room too.
  const std::size_t blocks = (e->text.size() + 1 + kBlockSize - 1) / kBlockSize;
  // 28 characters and the terminator fit one block; 29 need a second that holds just zeros. An
  // empty text still gets one block.
  block.I16(text::kBlocks, static_cast<std::int16_t>(blocks));
  out_ += block.bytes();
  AppendContinuations(out_, e->text, blocks);
}

void NestRecordWriter::Marker(const Element* e, std::uint8_t code) {
  const MarkerData& m = e->marker;
  Block block(kBlockSize, ' ');
  block.Mbf(marker::kX, m.position.x);
  block.Mbf(marker::kY, m.position.y);
  block.Mbf(marker::kSize, m.size);
  // Both marker kinds write the archived bit, but the reader takes it back for stop markers alone.
  block.U8(kCodeAt, code | ArchivedBit(m.archived));
  out_ += block.bytes();
}

void NestRecordWriter::HeadSpacing(const Element* e) {
  const HeadSpacingData& h = e->headSpacing;
  Block block(kBlockSize, ' ');
  block.Mbf(marker::kX, h.position.x);
  block.Mbf(marker::kY, h.position.y);
  // The spacing belongs in the second field and the label height in the first, the order in which
  // the reader passes them to CreateHeadSpacing.
  block.Mbf(marker::kSpacingSecond, h.spacing);
  block.U8(kCodeAt, kHeadSpacing | ArchivedBit(h.archived));
  block.Mbf(marker::kSpacingFirst, h.labelHeight);
  out_ += block.bytes();
}

void NestRecordWriter::MoveRecord(const Point& end, std::uint8_t feed, std::uint8_t archived) {
  Block block(kBlockSize, ' ');
  block.Mbf(marker::kX, end.x);
  block.Mbf(marker::kY, end.y);
  block.Mbf(marker::kMoveZero, 0.0);
  block.U8(kCodeAt, kMove | ArchivedBit(archived));
  block.U8(marker::kFeed, feed);
  out_ += block.bytes();
}

// Relies on skipping_ being kept from one call to the next, so the moves of a file must pass
// through one writer in order. A rapid from A to B that leads into a feed move from B to C writes
// nothing at first; the feed move then writes a record ending at B with feed 0, and its own ending
// at C.
void NestRecordWriter::Move(const Element* e) {
  const IcmData& m = e->icm;
  // A rapid move into a feed move that leads into a part is not kept: the
  // feed move's start stands for its end, and the reader rebuilds both.
  if (m.leadsIntoFeed != 0) {
    skipping_ = true;
    return;
  }
  if (skipping_) {
    skipping_ = false;
    MoveRecord(m.start, 0, 0);
  }
  MoveRecord(m.end, m.feed, m.archived);
}

void NestRecordWriter::Dimension(const Element* e) {
  // DimensionValuesOf hands out pointers into an element it may change, hence the cast; the values
  // are just read here.
  const DimensionValues values = DimensionValuesOf(const_cast<Element&>(*e));
  const int code = kLineDimension + (e->kind - kDimLineKind);
  for (int b = 0; b < 2; ++b) {
    Block block(kBlockSize, '\0');
    for (int c = 0; c < 5; ++c) {
      const int which = kDimensionLayout[e->kind - kDimLineKind][b][c];
      // Follows the same table as the reader: n > 0 writes value n - 1, a negative entry the
      // integer field as a number, and 0 leaves a zero in the cell.
      const double value = which > 0   ? *values.values[static_cast<std::size_t>(which - 1)]
                           : which < 0 ? static_cast<double>(*values.textPixels)
                                       : 0.0;
      block.Mbf(kDimensionCells[c], value);
    }
    block.U8(kCodeAt, static_cast<std::uint8_t>(code));
    out_ += block.bytes();
  }
}

void NestRecordWriter::Skeleton(const Element* e) {
  const SkeletonParameters& s = e->skeleton;
  Block block(kBlockSize, '\0');
  block.Mbf(skeleton::kExternal, s.externalClearance);
  block.Mbf(skeleton::kInternal, s.internalClearance);
  block.Mbf(skeleton::kMinimum, s.minimumLength);
  block.U8(kCodeAt, kSkeleton);
  block.U8(skeleton::kHorizontalFlags, s.horizontalFlags);
  // The record has 16 bits for a quantity, so the higher bits are dropped: 70000 would be stored
  // as 4464.
  block.I16(skeleton::kHorizontalQuantity, static_cast<std::int16_t>(s.horizontalQuantity & 0xFFFF));
  block.Mbf(skeleton::kHorizontalSize, s.horizontalSize);
  block.U8(skeleton::kVerticalFlags, s.verticalFlags);
  block.I16(skeleton::kVerticalQuantity, static_cast<std::int16_t>(s.verticalQuantity & 0xFFFF));
  block.Mbf(skeleton::kVerticalSize, s.verticalSize);
  out_ += block.bytes();
}

void NestRecordWriter::WriteDimensionSettingsRecord() {
  const DimensionStyle& d = design_.dimensionStyle;
  Block block(kBlockSize, '\0');
  block.Mbf(dimset::kTextSize, d.textSize);
  block.Mbf(dimset::kArrowSize, d.arrowSize);
  block.Mbf(dimset::kArrowAngle, d.arrowAngle);
  block.U8(kCodeAt, kDimensionSettings);
  block.Mbf(dimset::kLeaderOffset, d.leaderOffset);
  block.Mbf(dimset::kLeaderExtension, d.leaderExtension);
  block.I16(dimset::kDecimals, static_cast<std::int16_t>(d.decimalPlaces));
  out_ += block.bytes();
}

// The header is read without a test, so the caller must pass one. Display switches and arrow
// settings come from the running program and not from the nest.
void NestRecordWriter::WriteNestOptionsRecord(const Element* header) {
  const DisplaySwitches& s = Switches();
  const UserSettings& user = ProgramConfiguration().user;
  Block block(kBlockSize, '\0');
  block.U8(options::kShowRapids, s.showRapids ? 1 : 0);
  block.U8(options::kShowOrder, s.showCuttingOrder ? 1 : 0);
  block.U8(options::kShowDirection, s.showCuttingDirection ? 1 : 0);
  // Arrow values are written even while directions are hidden; the reader skips them in that case.
  block.Mbf(options::kArrowSize, user.Directions.ArrowSize);
  block.Mbf(options::kArrowAngle, user.Directions.ArrowAngle);
  block.U8(kCodeAt, kNestOptions);
  // Placement and head position are stored as ids, which the reader maps back with
  // ArrowPlacementOf and ArrowHeadPositionOf.
  block.I16(options::kArrowChoice, static_cast<std::int16_t>(ArrowChoiceId(s.arrowPlacement)));
  block.I16(options::kPlaces, static_cast<std::int16_t>(s.arrowPlaces));
  block.I16(options::kArrowHead, static_cast<std::int16_t>(ArrowHeadId(s.arrowHead)));
  block.Mbf(options::kClearance, user.Nest.Clearance);
  block.U8(options::kAddKerf, header->nest.kerfProgrammed);
  block.U8(options::kDynamicCheck, header->nest.autoClearanceCheck);
  block.Mbf(options::kNozzle, header->nest.kerf);
  out_ += block.bytes();
}

}  // namespace korv
