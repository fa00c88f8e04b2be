/*
 * Turns the fixed-size blocks of a nest file, or of a group file's members, into elements of the
 * design. A caller takes a block with NextBlock and hands it to ReadRecord, which picks a reader
 * by the record code; a record that goes on in further blocks takes them from the same cursor, so
 * records have to be read in file order. Lead overrides make no element: they wait in the pending
 * records for the next placement, which uses and clears them. A placement reuses the definition
 * behind a name already present, or loads its file first, with NestLoadState carrying version and
 * status through the nested loads.
 */
#include <algorithm>
#include <cmath>

#include "common/annot/dimension_values.h"
#include "common/annot/dimensions.h"
#include "common/annot/texts.h"
#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/paths/data_paths.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/view/display_switches.h"
#include "nest/edit/lead_restore.h"
#include "nest/files/group_file.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/files/nest_records.h"
#include "nest/model/arrow_choice_ids.h"
#include "nest/model/nest_display.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {

using namespace nestfile;

namespace {

// Up to `size` bytes of a block, cut at the first NUL.
std::string TextAt(std::string_view block, std::size_t offset, std::size_t size) {
  // A field that starts past the block reads as empty, and one that runs over its end is shortened
  // to what is there.
  if (offset >= block.size()) return {};
  std::string_view raw = block.substr(offset, std::min(size, block.size() - offset));
  return std::string(raw.substr(0, raw.find('\0')));
}

Point PointAt(std::string_view block, std::size_t x, std::size_t y) { return {MbfAt(block, x), MbfAt(block, y)}; }

}  // namespace

void ResetPendingLeads(LeadInRecord& in, LeadOutRecord& out) {
  in = LeadInRecord{};
  out = LeadOutRecord{};
  out.type = kLeadOutNone;
}

// The reader keeps a view of the bytes and references to the rest, so the caller's buffer, design,
// file context and load state must outlive it.
NestRecordReader::NestRecordReader(DesignDatabase& design, PartFileContext& files, NestLoadState& state,
                                   std::string_view bytes, std::size_t position)
    : design_(design), files_(files), state_(state), bytes_(bytes), position_(position) {
  ResetPendingLeads(pendingIn_, pendingOut_);
}

std::string_view NestRecordReader::NextBlock() {
  // The first test keeps the unsigned subtraction from wrapping round when the cursor already
  // stands past the end.
  if (position_ > bytes_.size() || bytes_.size() - position_ < kBlockSize) {
    // The cursor goes to the end before the throw, so AtEnd is true afterwards and a short tail is
    // not tried again.
    position_ = bytes_.size();
    throw NestFileEnd{};
  }
  std::string_view block = bytes_.substr(position_, kBlockSize);
  position_ += kBlockSize;
  return block;
}

// Compares bare codes, so the caller has to strip the flag bits with kCodeMask first.
bool NestRecordReader::IsMemberCode(int code) {
  return code == kPlacement || code == kText || code == kStop || code == kMove || code == kLeadInOverride ||
         code == kLeadOutOverride;
}

// Settings and lead overrides return 0, as they make no element of their own. An unknown code
// returns 1, and so does a placement whose definition could not be loaded, which keeps a caller's
// count in step with the file.
int NestRecordReader::ReadRecord(std::string_view block) {
  switch (U8At(block, kCodeAt) & kCodeMask) {
    case kPlacement: return Placement(block, false);
    case kGroupComponentPlacement: return Placement(block, true);
    // Version -1 marks the older text layout, where a size code and the first characters stand in
    // the record itself.
    case kText: return state_.version == -1 ? OldText(block) : Text(block);
    case kStop: return Marker(block, kStopKind);
    case kStart: return Marker(block, kStartKind);
    case kMove: return Move(block);
    case kLeadInOverride: return LeadIn(block);
    case kHeadSpacing: return HeadSpacing(block);
    case kLeadOutOverride: return LeadOut(block);
    case kLineDimension:
    case kRadiusDimension:
    case kAngleDimension:
    case kDiameterDimension: return Dimension(block, U8At(block, kCodeAt) & kCodeMask);
    case kDimensionSettings: return DimensionSettings(block);
    case kNestOptions: return NestOptions(block);
    case kSkeleton: return Skeleton(block);
    default: return 1;  // codes never written are passed over
  }
}

// Takes the program's next cutting order and moves the counter on: with the counter at 7 the
// element gets 7 and the next one 8. Elements are therefore numbered in the order their records
// are read.
void NestRecordReader::Number(Element* element) {
  element->order = static_cast<std::uint32_t>(design_.program->nextCuttingOrder++);
}

// Loads the file a placement names, from the drive and directory of the current nest, or from the
// user's current ones when there is no nest header. Returns null when the file could not be read,
// after deleting the definition made for it.
Element* NestRecordReader::LoadDefinition(const std::string& name) {
  const Element* header = CurrentNestHeader(design_);
  const std::string drive = header != nullptr ? header->drive : ProgramConfiguration().user.CurrentProdDrive;
  const std::string directory = header != nullptr ? header->directory : ProgramConfiguration().user.CurrentProdDir;
  // The name is compared in upper case, so "frame.grp" and "FRAME.GRP" both go to the group
  // loader.
  if (UpperAscii(name).find(".GRP") != std::string::npos) {
    Element* group = CreateGroupDefinition(design_, drive, directory, name, "", 0);
    if (LoadGroupDefinition(design_, group, files_, state_) == 0) {
      DeleteGroup(design_, group, true);
      return nullptr;
    }
    return group;
  }
  Element* component = CreateComponent(design_, drive, directory, name, "", 0);
  // The file context is shared between loads. The cancel flag is cleared so that it tells of this
  // read alone, and an earlier "ignore all" is handed on to it.
  files_.loadCancelled = false;
  files_.ignoreAllComponentErrors = state_.status == kLoadStatusIgnoreAll;
  const int read = ReadComponentFile(design_, component, files_);
  // The user's answers go back into the shared state for the files that follow. Cancelling is
  // tested last, so it wins when both flags are set.
  if (files_.ignoreAllComponentErrors) state_.status = kLoadStatusIgnoreAll;
  if (files_.loadCancelled) state_.status = kLoadStatusCancelled;
  if (read == 0) {
    DeleteComponent(design_, component);
    return nullptr;
  }
  return component;
}

// Reads a group file of the older layout into a component rather than a group. Unlike
// LoadDefinition it leaves the cancel and ignore flags alone.
Element* NestRecordReader::LoadLegacyDefinition(const std::string& name) {
  const Element* header = CurrentNestHeader(design_);
  const std::string drive = header != nullptr ? header->drive : ProgramConfiguration().user.CurrentProdDrive;
  const std::string directory = header != nullptr ? header->directory : ProgramConfiguration().user.CurrentProdDir;
  Element* component = CreateComponent(design_, drive, directory, name, "", 0);
  if (ReadLegacyGroupFile(design_, component, files_) == 0) {
    DeleteComponent(design_, component);
    return nullptr;
  }
  return component;
}

// Reads the whole name, continuation blocks included, before it looks for a definition. An early
// return ahead of that would leave the cursor inside the name and the next block would be taken
// for a record.
int NestRecordReader::Placement(std::string_view block, bool fromGroupFile) {
  const std::uint8_t code = U8At(block, kCodeAt);
  const Point position = PointAt(block, placement::kX, placement::kY);
  const double angle = MbfAt(block, placement::kAngle);
  const std::int8_t mirror = (code & kMirroredBit) != 0 ? -1 : 1;
  const std::uint8_t enslaved = (code & kEnslavedBit) != 0 ? 1 : 0;
  const std::uint8_t archived = (code & kArchivedBit) != 0 ? 1 : 0;
  std::string name(block.substr(placement::kName, placement::kNameSize));
  // Continuation counts exist from version 5 on. Group file components have none, which is why the
  // writer cuts their names to the first field.
  if (!fromGroupFile && state_.version >= 5) {
    const std::size_t blocks = U8At(block, placement::kContinuations);
    for (std::size_t i = 0; i < blocks; ++i) {
      std::string_view more = NextBlock();
      name.append(more.substr(0, more.find('\0')));
    }
  }
  // The name field is padded with blanks and the continuations with zeros, so the name is cut at
  // the first NUL or the length limit and then loses its trailing blanks.
  name = name.substr(0, std::min(name.find('\0'), kNameLimit));
  name = std::string(TrimTrailingBlanks(name));

  Element* definition = nullptr;
  // A name found in the design lends its definition, so placing the same component many times
  // opens its file once.
  if (Element* placed = FindGroupByName(design_, name); placed != nullptr) {
    definition = placed->nestElem.definition;
  } else {
    definition = fromGroupFile ? LoadLegacyDefinition(name) : LoadDefinition(name);
  }
  if (definition == nullptr) {
    // The entity is left out, but it is still counted, so the records
    // after it (a group file's path) are read as what they are.
    ResetPendingLeads(pendingIn_, pendingOut_);
    return 1;
  }
  Element* instance = CreatePlacedInstance(design_, definition, position, angle, mirror, enslaved, archived, 0);
  // Archived instances get no cutting order. An enslaved one gets none either, unless it comes
  // from a group file record, where the enslaved bit is not looked at.
  if (fromGroupFile ? archived == 0 : archived == 0 && enslaved == 0) Number(instance);
  // The low byte of the type is the lead-in kind, and 0 means that no override came before this
  // placement. Groups take no lead overrides.
  if ((pendingIn_.type & 0xFF) != 0 && definition->kind == kComponentKind) {
    // The lead-out is restored after the lead-in, and just when that one succeeded.
    if (RestoreInstanceLeadIn(instance, design_, pendingIn_) != 0 && !fromGroupFile) {
      RestoreInstanceLeadOut(instance, design_, pendingOut_);
    }
  }
  if (fromGroupFile) {
    pendingIn_ = LeadInRecord{};
  } else {
    ResetPendingLeads(pendingIn_, pendingOut_);
  }
  return 1;
}

// The record gives the number of character blocks that follow. Each is cut at its first NUL and
// the pieces are joined; a count of zero or less reads none and gives an empty text.
int NestRecordReader::Text(std::string_view block) {
  const Point position = PointAt(block, text::kX, text::kY);
  const double angle = MbfAt(block, text::kAngle);
  const double height = MbfAt(block, text::kHeight);
  const int blocks = I16At(block, text::kBlocks);
  std::string characters;
  for (int i = 0; i < blocks; ++i) characters += TextAt(NextBlock(), 0, kBlockSize);
  Element* element = CreateText(design_, characters, position, height, angle, nullptr);
  if (element != nullptr) element->textData.archived = (U8At(block, kCodeAt) & kArchivedBit) != 0 ? 1 : 0;
  return 1;
}

int NestRecordReader::OldText(std::string_view block) {
  Point position = PointAt(block, text::kX, text::kY);
  const double angle = MbfAt(block, text::kAngle);
  // The clamp keeps the divisor below between 8 and 72, so a stray size code can't make it zero or
  // negative.
  const double code = std::clamp(MbfAt(block, text::kOldSizeCode), 1.0, 9.0);
  std::string characters = TextAt(block, text::kOldText, text::kOldTextSize);
  characters += TextAt(NextBlock(), 0, kBlockSize);
  const Element* header = CurrentNestHeader(design_);
  const double plateX = header != nullptr ? header->nest.size[0] : 0.0;
  // The height is a fraction of the plate's first dimension: with 1200 and code 5 it is 1200 / (5
  // * 8) = 30. Without a nest header it comes out as 0.
  const double height = plateX / ((10.0 - code) * 8.0);
  // The stored point lies half a text height below the one CreateText gets: y 100 with height 30
  // becomes 115.
  position.y += height / 2.0;
  CreateText(design_, characters, position, height, angle, nullptr);
  // Counts as two, unlike Text, which counts as one however many blocks it reads.
  return 2;
}

int NestRecordReader::Marker(std::string_view block, int kind) {
  const Point position = PointAt(block, marker::kX, marker::kY);
  const double size = MbfAt(block, marker::kSize);
  Element* element = kind == kStopKind ? CreateStopMarkerElement(design_, position, size)
                                       : CreateStartMarkerElement(design_, position, size);
  Number(element);
  // Drawn where it stands on the plate; a group's own markers are drawn
  // with their group.
  if (state_.dc != nullptr && state_.groupChain.empty()) state_.dc->DrawElement(design_, *element, kPenByState);
  // A start marker is always read back to be cut.
  if (kind == kStopKind) element->marker.archived = (U8At(block, kCodeAt) & kArchivedBit) != 0 ? 1 : 0;
  return 1;
}

// The record holds just the end point and the feed byte. The start is not stored, so the order of
// the move records matters.
int NestRecordReader::Move(std::string_view block) {
  const Point end = PointAt(block, marker::kX, marker::kY);
  Element* move = CreateInterCutMove(design_, end.x, end.y, U8At(block, marker::kFeed));
  if (move != nullptr) UpdateSegmentNormalForm(move);
  return 1;
}

// Fills the pending lead-in for the next placement and makes no element.
int NestRecordReader::LeadIn(std::string_view block) {
  LeadInRecord& in = pendingIn_;
  in.entry = PointAt(block, lead::kX, lead::kY);
  in.type = U16At(block, lead::kKind);
  in.length = MbfAt(block, lead::kLength);
  in.angle = MbfAt(block, lead::kAngle);
  const std::int8_t side = static_cast<std::int8_t>(U8At(block, lead::kDirection));
  // The direction byte is read as signed, so 0xFF is -1. Values other than 1 and -1 become 1,
  // which keeps the side usable as a sign.
  in.side = side == 1 || side == -1 ? side : 1;
  // Gives the lead-out an end point even when no lead-out record follows. A lead-out record
  // overwrites it, so it has to come after the lead-in.
  pendingOut_.end = in.entry;
  return 0;
}

int NestRecordReader::LeadOut(std::string_view block) {
  LeadOutRecord& out = pendingOut_;
  out.end = PointAt(block, lead::kX, lead::kY);
  const std::uint16_t word = U16At(block, lead::kKind);
  // One word holds two values: 0x0203 gives type 3 and extension 2.
  out.type = static_cast<std::uint8_t>(word & 0xFF);
  out.extension = static_cast<std::uint8_t>(word >> 8);
  out.length = MbfAt(block, lead::kLength);
  out.angle = MbfAt(block, lead::kAngle);
  out.overrun = MbfAt(block, lead::kOverrun);
  return 0;
}

int NestRecordReader::HeadSpacing(std::string_view block) {
  const Point position = PointAt(block, marker::kX, marker::kY);
  Element* marker =
      CreateHeadSpacing(design_, position, MbfAt(block, marker::kSpacingFirst), MbfAt(block, marker::kSpacingSecond));
  if (marker != nullptr) marker->headSpacing.archived = (U8At(block, kCodeAt) & kArchivedBit) != 0 ? 1 : 0;
  return 1;
}

int NestRecordReader::Dimension(std::string_view first, int code) {
  const std::string firstBlock(first);
  // The second block is fetched before the element is allocated, so a file that ends here throws
  // with nothing left behind.
  const std::string_view second = NextBlock();
  // Dimension codes and element kinds run in the same order, so the distance from the line
  // dimension turns one into the other and also picks the row of the layout table.
  const int kind = kDimLineKind + (code - kLineDimension);
  Element* e = AllocateElement(design_, kind);
  DimensionValues fields = DimensionValuesOf(*e);
  const std::string_view blocks[2] = {firstBlock, second};
  for (int b = 0; b < 2; ++b) {
    for (int c = 0; c < 5; ++c) {
      // A positive entry n names value n - 1, so 3 fills values[2]. A negative entry stands for
      // the integer field, and 0 marks a cell that is not used.
      const int which = kDimensionLayout[code - kLineDimension][b][c];
      const double value = MbfAt(blocks[b], kDimensionCells[c]);
      if (which > 0) *fields.values[static_cast<std::size_t>(which - 1)] = value;
      if (which < 0 && fields.textPixels != nullptr) *fields.textPixels = static_cast<std::int32_t>(value);
    }
  }
  const std::int32_t stored = fields.textPixels != nullptr ? *fields.textPixels : 0;
  switch (kind) {
    case kDimLineKind: MeasureLineDimension(design_, e); break;
    case kDimRadiusKind: MeasureRadiusDimension(design_, e); break;
    case kDimAngleKind: MeasureAngleDimension(design_, e); break;
    default: MeasureDiameterDimension(design_, e); break;
  }
  // The integer value stays as the file holds it, so a nest read and saved
  // again keeps its bytes.
  if (fields.textPixels != nullptr) *fields.textPixels = stored;
  AppendToContainer(design_, e);
  return 1;
}

int NestRecordReader::DimensionSettings(std::string_view block) {
  DimensionStyle& d = design_.dimensionStyle;
  d.textSize = MbfAt(block, dimset::kTextSize);
  d.arrowSize = MbfAt(block, dimset::kArrowSize);
  d.arrowAngle = MbfAt(block, dimset::kArrowAngle);
  d.leaderOffset = MbfAt(block, dimset::kLeaderOffset);
  d.leaderExtension = MbfAt(block, dimset::kLeaderExtension);
  d.decimalPlaces = I16At(block, dimset::kDecimals);
  // The format is rebuilt after the new number of decimals is in the style.
  BuildNumberFormat(design_);
  return 0;
}

// Writes into the global display switches and user settings, so reading a nest changes what the
// user has set at the moment.
int NestRecordReader::NestOptions(std::string_view block) {
  DisplaySwitches& s = Switches();
  UserSettings& user = ProgramConfiguration().user;
  s.showRapids = U8At(block, options::kShowRapids) != 0;
  s.showCuttingOrder = U8At(block, options::kShowOrder) != 0;
  s.showCuttingDirection = U8At(block, options::kShowDirection) != 0;
  if (s.showRapids) {
    // The rapids are drawn afresh for the nest being read.
    ForgetRapidPoints();
    NestDisplay().refresh = true;
  }
  // A negative clearance is read as 0, and the program gets the same value as the settings.
  user.Nest.Clearance = std::max(0.0, MbfAt(block, options::kClearance));
  design_.program->clearance = user.Nest.Clearance;
  if (Element* header = CurrentNestHeader(design_)) {
    header->nest.kerfProgrammed = U8At(block, options::kAddKerf);
    header->nest.autoClearanceCheck = U8At(block, options::kDynamicCheck);
    header->nest.kerf = MbfAt(block, options::kNozzle);
  }
  // Arrow settings are taken over just when the file shows the cutting direction; otherwise the
  // user's own stay.
  if (s.showCuttingDirection) {
    user.Directions.ArrowSize = MbfAt(block, options::kArrowSize);
    user.Directions.ArrowAngle = MbfAt(block, options::kArrowAngle);
    // The arrow is built from the size and angle read just above, so it has to come after them.
    user.DirectionArrow = MakeDirectionArrow(user.Directions.ArrowSize, user.Directions.ArrowAngle);
    s.arrowPlacement = ArrowPlacementOf(I16At(block, options::kArrowChoice));
    s.arrowPlaces = I16At(block, options::kPlaces);
    s.arrowHead = ArrowHeadPositionOf(I16At(block, options::kArrowHead));
  }
  return 0;
}

int NestRecordReader::Skeleton(std::string_view block) {
  Element* e = AllocateElement(design_, kSkeletonKind);
  SkeletonParameters& s = e->skeleton;
  s.externalClearance = MbfAt(block, skeleton::kExternal);
  s.internalClearance = MbfAt(block, skeleton::kInternal);
  s.minimumLength = MbfAt(block, skeleton::kMinimum);
  s.horizontalFlags = U8At(block, skeleton::kHorizontalFlags);
  s.horizontalQuantity = I16At(block, skeleton::kHorizontalQuantity);
  s.horizontalSize = MbfAt(block, skeleton::kHorizontalSize);
  s.verticalFlags = U8At(block, skeleton::kVerticalFlags);
  s.verticalQuantity = I16At(block, skeleton::kVerticalQuantity);
  s.verticalSize = MbfAt(block, skeleton::kVerticalSize);
  // The owning nest is not in the record; it is the container being filled now.
  s.nest = design_.container;
  AppendToContainer(design_, e);
  return 1;
}

}  // namespace korv
