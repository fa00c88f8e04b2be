// The drawing element record shared by both CAD programs.
//
// Everything a design or a nest holds is an Element: one record per drawing
// element, whatever its kind. The record starts with a common header (kind,
// selection index, use count, hidden flag, number, cutting order and the list
// links); the kind's own data follows in a union of plain records, one per
// kind family. Owned texts live beside the union as strings of Windows-1252
// bytes.
//
// Records are made and freed only through AllocateElement, AppendElement and
// ReleaseElement (design_database.h) and the container operations
// (containers.h), which keep the document's element count right. A record
// of the document lies in its element store (element_store.h), which gives
// the kinds a drawing holds by the hundred thousand (points, lines,
// circles, profile elements, texts) only the kind data they use; an Element
// anywhere else (a copy, a scratch record) has the whole union.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/model/element_text.h"
#include "common/model/point.h"

namespace korv {

// Kind numbers as the part files store them. No element is made with 24.
enum ElementKind : std::uint8_t {
  kPointKind = 1,            // POINT
  kLineKind = 2,             // LINE
  kCircleKind = 3,           // CIRCLE (full circle or arc)
  kProfileElemKind = 4,      // PFELEM
  kProfileKind = 5,          // PROFILE
  kComponentKind = 6,        // CMP
  kComponentElemKind = 7,    // CMPELEM
  kNestKind = 8,             // NEST (the container)
  kNestElemKind = 9,         // NESTELEM (placed instance)
  kPlateKind = 10,           // PLATE
  kFilletElemKind = 11,      // FILLETELEM
  kChamferElemKind = 12,     // CHAMFERELEM
  kFilletElem2Kind = 13,     // FILLETELEM2
  kTextKind = 14,            // TEXT
  kHeadSpacingKind = 15,     // HEADSPACING
  kStopKind = 16,            // STOP
  kDimLineKind = 17,         // DIM LINE
  kDimRadiusKind = 18,       // DIM RADIUS
  kDimAngleKind = 19,        // DIM ANGLE
  kDimDiameterKind = 20,     // DIM DIAMETER
  kComponentDescKind = 21,   // CMP DESC
  kStartKind = 22,           // START
  kIcmKind = 23,             // ICM (inter-cut move)
  kFilletElem3Kind = 25,     // FILLETELEM3
  kChamferElem2Kind = 26,    // CHAMFERELEM2
  kSetKind = 27,             // SET (drill hole set)
  kSetElemKind = 28,         // SETELEM (hole)
  kSkeletonKind = 29,        // SKELETON
  kGroupKind = 30,           // GROUP
  kGroupPathKind = 31,       // GROUPPATH
};

// The name the database dump prints for a kind ("" for 24 and unknown kinds).
const char* ElementKindName(int kind);

// True for PFELEM and the fillet and chamfer kinds that share its layout.
bool IsProfileElementKind(int kind);

// DIM LINE, DIM RADIUS, DIM ANGLE and DIM DIAMETER.
bool IsDimensionKind(int kind);

struct Element;
struct LeadListRecord;

// Tests of what an element is. A null element is of no kind: every test
// answers false for it, so a caller walking a list past its end needs no
// check of its own.

// An inter-cut move (ICM).
bool IsMove(const Element* element);
// A START or a STOP marker.
bool IsMarker(const Element* element);
// A placed instance (NESTELEM) that has its definition.
bool IsPlacedInstance(const Element* element);
// A placed instance of a group, or of a component.
bool IsGroupInstance(const Element* element);
bool IsComponentInstance(const Element* element);
// A text that is line-marked rather than shown: "!" and the text to mark.
bool IsMarkingText(const Element* element);
// A profile's state flags: complete (bit 0), open (bit 1), and closed, which
// is complete and not open.
bool IsCompleteProfile(const Element* element);
bool IsOpenProfile(const Element* element);
bool IsClosedProfile(const Element* element);

// ---------------------------------------------------------------------------
// Kind data. Plain records; a fresh element has all of them zero.

struct PointData {
  Point position;
};

// A line in normal form: y·cos − x·sin = d; a point at parameter t is
// (t·cos − d·sin, t·sin + d·cos); t1 and t2 are the parameters of the start
// and the end point, (cos, sin) the unit direction from start to end.
struct LineData {
  std::uint8_t segment;  // 0 endless construction line, nonzero segment
  double d;              // signed distance (printed "YDist")
  double t1;
  double t2;
  double sin;
  double cos;
  Point start;
  Point end;
};

// A full circle, or an arc running counter-clockwise from start to end.
// These 57 bytes (flag and seven doubles) are also a hole's geometry block.
struct CircleData {
  std::uint8_t arc;  // 0 full circle, nonzero arc
  double radius;
  Point centre;
  Point start;
  Point end;
};

// PFELEM and kinds 11, 12, 13, 25, 26.
struct ProfileElemData {
  Element* base;         // the LINE, CIRCLE or POINT it lies on
  std::int8_t direction;  // 1 along the base's sense, -1 against it
  Point destination;      // where this element ends
  double cornerSize;      // chamfer length on kinds 12 and 26
  std::uint32_t fileWord;  // kept with the element by the component file
  std::uint32_t preCut;    // 1 when cut before the rest of the part
};

struct ProfileData {
  Element* first;
  Element* last;
  std::int32_t count;
  std::uint8_t flags;  // bit 0 complete, bit 1 open
  Point lowerLeft;
  Point upperRight;
  Point startPoint;
  Point firstJoint;
  Point lastJoint;
  std::int32_t users;  // component elements that refer to it; > 0 locks it
  double area;
  double perimeter;
  std::uint32_t spare;
};

constexpr std::uint8_t kProfileComplete = 0x01;
constexpr std::uint8_t kProfileOpen = 0x02;

// Lead-in of a component element or placed instance (67 bytes on file).
struct LeadInRecord {
  Point entry;          // where the cut joins the profile
  Point pierce;         // where the lead-in starts
  Point arcCentre;
  std::uint16_t type;   // low byte 123 line, 124 arc 90, 126 arc 180; flag bits 8-10
  double length;
  double angle;         // radians
  std::int8_t side;     // cutting direction or kerf side
};

// Lead-out of a component element or placed instance (74 bytes on file).
struct LeadOutRecord {
  Point end;            // where the lead-out ends
  Point arcCentre;
  std::uint8_t type;    // 131 line, 132 arc 90, 134 arc 180, 133 none
  std::uint8_t extension;
  double length;
  double angle;         // radians
  Point exit;           // where the cut leaves the profile
  double overrun;
};

inline constexpr std::size_t kComponentHeaderTextLength = 14;

struct ComponentData {
  Element* first;         // first CMPELEM
  Element* last;
  Element* description;   // the owned CMP DESC (in no list)
  std::int32_t count;
  std::int32_t plateType;
  Point lowerLeft;
  Point upperRight;
  double area;
  double perimeter;
  double angle;            // angle at which the geometry currently lies
  std::int8_t mirror;      // current mirror state (1 when made)
  Element* kerfFirst;      // second chain of component elements
  Element* kerfLast;
  std::int32_t geometrySet;
  std::uint8_t flagByte;   // 1 when made
  // The second geometry set that the nesting program swaps in.
  Element* secondFirst;
  Element* secondLast;
  Point secondLowerLeft;
  Point secondUpperRight;
  std::int32_t dodgy;       // nonzero: drawn with the dodgy colour
  std::int32_t offsetCopy;  // marks a temporary kerf-offset copy
  // The component file's header text: up to 14 Windows-1252 bytes and a
  // terminator (ComponentHeaderText, SetComponentHeaderText).
  char headerText[kComponentHeaderTextLength + 1];
};

// Component element roles.
constexpr std::int8_t kRoleClosedMajor = 1;
constexpr std::int8_t kRoleMajorWithPreCut = 2;
constexpr std::int8_t kRoleOpenMajorPiece = 4;
constexpr std::int8_t kRoleMinor = -1;
constexpr std::int8_t kRoleLineMarked = -2;
constexpr std::int8_t kRoleHoleSet = -3;

struct ComponentElemData {
  Element* target;       // PROFILE, or SET for role -3
  std::int8_t role;
  LeadInRecord leadIn;
  LeadOutRecord leadOut;
  std::uint8_t flagByte;
  std::int8_t sense;     // 1 when made
};

struct ComponentDescData {
  Point drillDatum;      // offset from the component's lower-left corner
  std::uint8_t flagByte;  // kept with the description by the part files
};

inline constexpr std::size_t kNestTextLength = 14;

struct NestData {
  Element* first;        // first member (the plate record)
  Element* last;
  std::int32_t count;
  std::int32_t type;
  std::int32_t looping;
  double size[3];        // plate X, plate Y (mm) and the material's thickness
  std::int32_t plateType;
  std::int32_t materialNumber;
  // Cutting pattern: the columns and rows of the guide grid that divides the
  // plate by clearance-wide lanes. On when both are above 0; a switched-off
  // pattern keeps its counts negated. The nest file keeps them as its
  // header's two small numbers.
  std::int32_t patternColumns;
  std::int32_t patternRows;
  double weightFactor[2];
  std::uint8_t kerfProgrammed;  // 1 = kerf programmed
  double kerf;
  double offset;               // the container's own drag-boundary offset
  std::uint8_t autoClearanceCheck;  // 1 = on
  // The NC program number reserved or entered at post-processing (empty
  // until then; 14 characters and a terminator, kept byte for byte by the
  // nest file), and a second text the nest file keeps.
  char programId[kNestTextLength + 1];
  char secondText[kNestTextLength + 1];
  double turn;                 // radians the whole nest has been turned by
  double density;              // of the plate's material, kg per mm3
  // Post-processing options of the nest.
  std::uint32_t markPlateFirst;
  std::uint32_t tracePlateOutline;
  std::uint32_t prePiercePlate;
  std::uint32_t punchAllFeatures;
  std::uint32_t punchPlateFirst;
  // The start datum a nest file may carry.
  std::uint8_t hasDatum;
  Point datum;
};

struct NestElemData {
  Element* definition;   // CMP or GROUP
  Point position;
  LeadInRecord leadIn;   // own lead-in; type low 9 bits 0 or 125 = none
  LeadOutRecord leadOut; // own lead-out; type 0 or 133 = none
  std::uint8_t leadFlag;
  std::int8_t mirror;
  std::uint8_t enslaved;  // first status byte
  std::uint8_t archived;  // second status byte
  std::int32_t statusWord;
  double angle;           // radians
  Point lowerLeftOffset;  // extents relative to the position
  Point upperRightOffset;
  std::int8_t chain;
  std::int32_t geometrySet;
  std::int32_t tooClose;       // TC
  std::int32_t previousTooClose;
  LeadListRecord* leadFirst;   // owned lead list
  LeadListRecord* leadLast;
};

struct TextData {
  Point position;        // top-left corner of the frame
  double angle;          // radians
  double height;
  double width;
  Point bottomLeft;      // frame corners as offsets from the position
  Point bottomRight;
  Point topLeft;
  Point topRight;
  std::uint8_t archived;
};

struct HeadSpacingData {
  Point position;
  double labelHeight;
  double spacing;
  double frameLeft;
  double frameBottom;
  double frameRight;
  double frameTop;
  std::uint8_t archived;
};

// STOP (16) and START (22).
struct MarkerData {
  Point position;
  double size;
  double frameLeft;
  double frameBottom;
  double frameRight;
  double frameTop;
  std::int8_t arc;
  std::uint8_t archived;
};

struct DimLineData {
  Point firstPoint;
  Point secondPoint;
  Point anchor;
  double value;
  Point direction;
  double textBox[4];
};

// DIM RADIUS (18) and DIM DIAMETER (20).
struct DimRadiusData {
  Point centre;
  Point anchor;
  double value;
  Point direction;
  double textBox[4];
  std::int32_t textPixels;
};

struct DimAngleData {
  Point anchor;
  Point vertex;
  Point armStart;
  Point armEnd;
  double radius;
  double angle;
  double textBox[4];
};

// Inter-cut move: its line data are recomputed from the two points.
// A nest holds moves by the hundred thousand: the small fields sit together
// at the end, so the record takes no padding between them.
struct IcmData {
  Point start;
  Point end;
  double d;
  double t1;
  double t2;
  double sin;
  double cos;
  std::int32_t tooClose;
  std::int32_t previousTooClose;
  std::uint8_t feed;
  std::uint8_t archived;
  // Set by the chain marking: a rapid move followed by a feed move that
  // leads into a placed instance.
  std::uint8_t leadsIntoFeed;
};

// Parameters of a drill hole set by set kind (angles in degrees).
struct HoleSetParams {
  std::int8_t setKind;  // 0 rectangular, 1 circular, 2 linear, 3 grid, 4 random
  union {
    struct { float length, height, angle; std::uint8_t origin; } rectangular;
    struct { std::int16_t quantity; float radius, startAngle, pitch; std::uint8_t origin; } circular;
    struct { std::int16_t quantity; float pitch, angle; std::uint8_t origin; } linear;
    struct {
      std::int16_t quantity1, quantity2;
      float pitch1, pitch2, angle1, angle2;
      std::uint8_t origin;
    } grid;
    std::uint8_t random;
  } set;
  std::int8_t holeKind;  // 0 points, 1 round hole, 2 slot, 3 rectangle
  union {
    std::uint8_t points;
    struct {
      float diameter, countersinkDiameter, countersinkDepth;
      std::uint8_t tapped, countersink, markOnly;
      float depth;  // a blind hole's depth; 0 drills through the plate
    } round;
    struct { float centreDistance, width, angle; std::uint8_t rotateWithSet; } slot;
    struct {
      float length, height, cornerSize, angle;
      std::uint8_t cornerType, rotateWithSet;
    } rectangle;
  } hole;
};

struct SetData {
  Point basePoint;
  std::uint8_t showExcluded;
  HoleSetParams params;   // setKind is the set's type, holeKind its hole type
  Point lowerLeft;
  Point upperRight;
  Element* first;         // first hole (SETELEM)
  Element* last;
  std::int32_t excluded[16];
  std::int32_t users;     // component elements that refer to it; > 0 locks it
  std::int32_t statusWord;  // the set's last status word
};

struct SetElemData {
  Point position;
  double angle;            // degrees
  std::uint8_t excluded;
  std::uint8_t geometryKind;  // 1 point hole, 3 circle hole, 0 none
  union {
    PointData point;
    CircleData circle;
  } geometry;
  Point lowerLeft;
  Point upperRight;
  std::int32_t sourceLine;  // the line of the file the hole was read from; 0 when none
};

// SKELETON (29): where the skeleton cuts that divide the plate remnant go.
// The horizontal set's cuts are lines of constant x across the plate's X
// extent, the vertical set's lines of constant y across its Y extent; every
// cut ends the external clearance short of the plate edges.
constexpr std::uint8_t kSkeletonSetOn = 0x01;
constexpr std::uint8_t kSkeletonBySize = 0x02;  // clear: placed by quantity

struct SkeletonParameters {
  std::uint8_t horizontalFlags;     // kSkeletonSetOn, kSkeletonBySize
  std::int32_t horizontalQuantity;  // cuts when placed by quantity
  double horizontalSize;            // spacing when placed by size
  std::uint8_t verticalFlags;
  std::int32_t verticalQuantity;
  double verticalSize;
  double externalClearance;         // cut ends from the plate edges
  double internalClearance;         // kept between the cuts and the parts
  double minimumLength;             // shorter pieces are not cut
  Element* nest;                    // the nest header whose plate it cuts
  Element* links[2];                // not used; zero
  std::uint16_t spare;              // not used; zero
};

struct GroupData {
  Element* first;          // first member
  Element* last;
  Element* pathFirst;      // own cutting path (GROUPPATH)
  Element* pathLast;
  std::uint8_t flagM;
  std::uint8_t flagC;      // nonzero: the group has its own cutting path
  std::int8_t mirror;
  double angle;
  std::int32_t materialNumber;
  std::int32_t dodgy;
  Point lowerLeft;         // extents of the members (GetGroupExtents)
  Point upperRight;
  double kerfWidth;             // half the nest's nozzle size when made
  std::int32_t memberCount;     // as read from the group file
  std::int32_t segmentCount;
};

struct GroupPathData {
  std::uint8_t segmentType;  // 2 line, 3 arc
  Point start;
  Point end;
  Point centre;
  std::uint8_t flag1;        // printed "F" or "R"
  std::uint8_t flag2;        // printed "L" or "."
  std::int8_t dFlag;
  std::int8_t kFlag;
  std::int32_t pierce;
  std::int32_t lowPower;
};

constexpr std::size_t kKindDataSize = 384;

// The bytes of the union a record of the kind uses: its data record's size
// for the kinds the element store makes short records of, the whole union
// for every other kind.
std::size_t KindDataBytes(int kind);

// ---------------------------------------------------------------------------

struct Element {
  Element() = default;
  // Copies take the header, the texts and the kind data the source's kind
  // uses; the rest of the target's union is zero, as on a fresh record. A
  // record keeps its own room (dataRoom) whatever is copied into it.
  Element(const Element& other);
  Element(Element&& other) noexcept;
  Element& operator=(const Element& other);
  Element& operator=(Element&& other) noexcept;
  ~Element() = default;

  // Common header.
  std::uint8_t kind = 0;
  // The union bytes this record has, in 8-byte units; 0: the whole union.
  // Set by the element store for its short records, never copied.
  std::uint8_t dataRoom = 0;
  std::int32_t activeIndex = -1;  // position in the active set, -1 when not selected
  std::int32_t useCount = 0;      // profile elements lying on this geometry
  std::uint32_t hidden = 0;
  std::uint32_t number = 0;       // element count when the record was made
  std::uint32_t order = 0;        // cutting order of nest items
  Element* next = nullptr;        // links of the list that holds the record
  Element* prev = nullptr;
  Element* copyNext = nullptr;    // links of the document's copy list
  Element* copyPrev = nullptr;
  std::uint32_t spare[2] = {0, 0};

  // Owned texts (Windows-1252 bytes). CMP, NEST and GROUP: drive, directory,
  // name (the nest name for NEST); GROUP also its description. TEXT: text.
  // CMP DESC: description.
  ElementText drive;
  ElementText directory;
  ElementText name;
  ElementText description;
  ElementText text;

  // Kind data: the member named by the kind is the one in use (a TEXT's
  // frame is `textData`, its characters are `text` above; STOP and START
  // share `marker`; DIM RADIUS and DIM DIAMETER share `dimRadius`).
  union {
    unsigned char kindBytes[kKindDataSize] = {};
    PointData point;
    LineData line;
    CircleData circle;
    ProfileElemData pfElem;
    ProfileData profile;
    ComponentData cmp;
    ComponentElemData cmpElem;
    ComponentDescData cmpDesc;
    NestData nest;
    NestElemData nestElem;
    TextData textData;
    HeadSpacingData headSpacing;
    MarkerData marker;
    DimLineData dimLine;
    DimRadiusData dimRadius;
    DimAngleData dimAngle;
    IcmData icm;
    SetData set;
    SetElemData setElem;
    SkeletonParameters skeleton;
    GroupData group;
    GroupPathData groupPath;
  };

  // The union bytes the record has.
  std::size_t RoomBytes() const { return dataRoom == 0 ? kKindDataSize : std::size_t{dataRoom} * 8; }

 private:
  friend class ElementStore;
  // A record of the element store with that much room: the union is left
  // untouched for the store to clear as far as the room goes.
  struct ShortRecord {
    std::uint8_t room;
  };
  explicit Element(ShortRecord record) : dataRoom(record.room), point() {}
  void CopyKindData(const Element& other);
};

// One record of a placed instance's lead list (made by the nesting program).
struct LeadPiece {
  std::uint8_t arc;
  double radius;
  Point centre;
  Point start;
  Point end;
};

struct LeadListRecord {
  std::int32_t kindWord = 0;   // 0: the pieces are arcs or circles
  LeadPiece leadIn{};
  LeadPiece leadOut{};
  std::int32_t leadOutHidden = 0;
  std::int32_t penChoice[2] = {0, 0};
  std::int32_t leadInHidden = 0;
  LeadListRecord* next = nullptr;
  LeadListRecord* prev = nullptr;
};

// Frees a placed instance's lead list and empties its holder.
void FreeLeadList(Element* instance);

// A component's header text, and setting it (cut at 14 bytes).
std::string ComponentHeaderText(const Element& component);
void SetComponentHeaderText(Element& component, std::string_view text);

}  // namespace korv
