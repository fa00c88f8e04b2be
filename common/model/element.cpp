#include "common/model/element.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korv {

const char* ElementKindName(int kind) {
  switch (kind) {
    case kPointKind: return "POINT";
    case kLineKind: return "LINE";
    case kCircleKind: return "CIRCLE";
    case kProfileElemKind: return "PFELEM";
    case kProfileKind: return "PROFILE";
    case kComponentKind: return "CMP";
    case kComponentElemKind: return "CMPELEM";
    case kNestKind: return "NEST";
    case kNestElemKind: return "NESTELEM";
    case kPlateKind: return "PLATE";
    case kFilletElemKind: return "FILLETELEM";
    case kChamferElemKind: return "CHAMFERELEM";
    case kFilletElem2Kind: return "FILLETELEM2";
    case kTextKind: return "TEXT";
    case kHeadSpacingKind: return "HEADSPACING";
    case kStopKind: return "STOP";
    case kDimLineKind: return "DIM LINE";
    case kDimRadiusKind: return "DIM RADIUS";
    case kDimAngleKind: return "DIM ANGLE";
    case kDimDiameterKind: return "DIM DIAMETER";
    case kComponentDescKind: return "CMP DESC";
    case kStartKind: return "START";
    case kIcmKind: return "ICM";
    case kFilletElem3Kind: return "FILLETELEM3";
    case kChamferElem2Kind: return "CHAMFERELEM2";
    case kSetKind: return "SET";
    case kSetElemKind: return "SETELEM";
    case kSkeletonKind: return "SKELETON";
    case kGroupKind: return "GROUP";
    case kGroupPathKind: return "GROUPPATH";
    default: return "";
  }
}

bool IsProfileElementKind(int kind) {
  return kind == kProfileElemKind || kind == kFilletElemKind || kind == kChamferElemKind ||
         kind == kFilletElem2Kind || kind == kFilletElem3Kind || kind == kChamferElem2Kind;
}

bool IsDimensionKind(int kind) { return kind >= kDimLineKind && kind <= kDimDiameterKind; }

bool IsMove(const Element* element) { return element != nullptr && element->kind == kIcmKind; }

bool IsMarker(const Element* element) {
  return element != nullptr && (element->kind == kStartKind || element->kind == kStopKind);
}

bool IsPlacedInstance(const Element* element) {
  return element != nullptr && element->kind == kNestElemKind && element->nestElem.definition != nullptr;
}

bool IsGroupInstance(const Element* element) {
  return IsPlacedInstance(element) && element->nestElem.definition->kind == kGroupKind;
}

bool IsComponentInstance(const Element* element) {
  return IsPlacedInstance(element) && element->nestElem.definition->kind == kComponentKind;
}

bool IsMarkingText(const Element* element) {
  return element != nullptr && element->kind == kTextKind && element->text.size() >= 2 && element->text[0] == '!';
}

bool IsCompleteProfile(const Element* element) {
  return element != nullptr && element->kind == kProfileKind && (element->profile.flags & kProfileComplete) != 0;
}

bool IsOpenProfile(const Element* element) {
  return element != nullptr && element->kind == kProfileKind && (element->profile.flags & kProfileOpen) != 0;
}

bool IsClosedProfile(const Element* element) { return IsCompleteProfile(element) && !IsOpenProfile(element); }

void FreeLeadList(Element* instance) {
  if (instance == nullptr || instance->kind != kNestElemKind) return;
  LeadListRecord* record = instance->nestElem.leadFirst;
  while (record != nullptr) {
    LeadListRecord* next = record->next;
    delete record;
    record = next;
  }
  instance->nestElem.leadFirst = nullptr;
  instance->nestElem.leadLast = nullptr;
}

std::size_t KindDataBytes(int kind) {
  switch (kind) {
    case kPointKind: return sizeof(PointData);
    case kLineKind: return sizeof(LineData);
    case kCircleKind: return sizeof(CircleData);
    case kTextKind: return sizeof(TextData);
    case kIcmKind: return sizeof(IcmData);
    default: return IsProfileElementKind(kind) ? sizeof(ProfileElemData) : kKindDataSize;
  }
}

namespace {

// The header fields and texts, which every record has in full.
template <typename Source>
void AssignHeader(Element& to, Source&& from) {
  to.kind = from.kind;
  to.activeIndex = from.activeIndex;
  to.useCount = from.useCount;
  to.hidden = from.hidden;
  to.number = from.number;
  to.order = from.order;
  to.next = from.next;
  to.prev = from.prev;
  to.copyNext = from.copyNext;
  to.copyPrev = from.copyPrev;
  to.spare[0] = from.spare[0];
  to.spare[1] = from.spare[1];
  to.drive = std::forward<Source>(from).drive;
  to.directory = std::forward<Source>(from).directory;
  to.name = std::forward<Source>(from).name;
  to.description = std::forward<Source>(from).description;
  to.text = std::forward<Source>(from).text;
}

}  // namespace

Element::Element(const Element& other) {
  AssignHeader(*this, other);
  CopyKindData(other);
}

Element::Element(Element&& other) noexcept {
  AssignHeader(*this, std::move(other));
  CopyKindData(other);
}

Element& Element::operator=(const Element& other) {
  if (this == &other) return *this;
  AssignHeader(*this, other);
  CopyKindData(other);
  return *this;
}

Element& Element::operator=(Element&& other) noexcept {
  if (this == &other) return *this;
  AssignHeader(*this, std::move(other));
  CopyKindData(other);
  return *this;
}

void Element::CopyKindData(const Element& other) {
  const std::size_t room = RoomBytes();
  const std::size_t used = std::min(KindDataBytes(other.kind), other.RoomBytes());
  if (used > room) {
    // A short record given the data of a larger kind would be written past
    // its end; no code changes a short record's kind, so this is a fault.
    std::fprintf(stderr, "element record of %zu data bytes given a kind %d record\n", room,
                 static_cast<int>(other.kind));
    std::abort();
  }
  std::memcpy(kindBytes, other.kindBytes, used);
  std::memset(kindBytes + used, 0, room - used);
}

std::string ComponentHeaderText(const Element& component) {
  const char* text = component.cmp.headerText;
  std::size_t length = 0;
  while (length < kComponentHeaderTextLength && text[length] != '\0') ++length;
  return std::string(text, length);
}

void SetComponentHeaderText(Element& component, std::string_view text) {
  char* field = component.cmp.headerText;
  const std::size_t length = std::min(text.size(), kComponentHeaderTextLength);
  for (std::size_t i = 0; i <= kComponentHeaderTextLength; ++i) field[i] = i < length ? text[i] : '\0';
}

// Every kind's data must fit the record's union.
static_assert(sizeof(PointData) <= kKindDataSize);
static_assert(sizeof(LineData) <= kKindDataSize);
static_assert(sizeof(CircleData) <= kKindDataSize);
static_assert(sizeof(ProfileElemData) <= kKindDataSize);
static_assert(sizeof(ProfileData) <= kKindDataSize);
static_assert(sizeof(ComponentData) <= kKindDataSize);
static_assert(sizeof(ComponentElemData) <= kKindDataSize);
static_assert(sizeof(NestData) <= kKindDataSize);
static_assert(sizeof(NestElemData) <= kKindDataSize);
static_assert(sizeof(TextData) <= kKindDataSize);
static_assert(sizeof(DimAngleData) <= kKindDataSize);
static_assert(sizeof(IcmData) <= kKindDataSize);
static_assert(sizeof(SetData) <= kKindDataSize);
static_assert(sizeof(SetElemData) <= kKindDataSize);
static_assert(sizeof(SkeletonParameters) <= kKindDataSize);
static_assert(sizeof(GroupData) <= kKindDataSize);
static_assert(sizeof(GroupPathData) <= kKindDataSize);

}  // namespace korv
