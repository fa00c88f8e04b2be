#pragma once
// The objects a DXF file's BLOCKS section is kept in while it is read: a
// root holding the blocks, each block holding its entities (a polyline its
// vertices). An INSERT, in a block or in the ENTITIES section, makes its
// block's elements through the stack of insert transforms.
//
// Every object is owned by the container it is appended to; the setters
// take the values of their group codes and ignore the codes their class
// has no use for.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/model/design_database.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_layers.h"
#include "design/exchange/dxf_left_out.h"
#include "design/exchange/dxf_transform.h"

namespace korv {

class DxfBlock;
class DxfRoot;

// POLYLINE flag of a 3D polyline, whose vertices are points of the drawing.
inline constexpr int kDxf3dPolylineFlag = 8;

// -1 for an extrusion component of about -1, else 1.
int ExtrusionSign(double value);

// An entity's extrusion direction (codes 210, 220, 230): the normal of the
// plane its own coordinates lie in, (0, 0, 1) when the file gives none.
struct DxfExtrusion {
  double x = 0.0;
  double y = 0.0;
  double z = 1.0;
  // Along z, up or down: the plane is the drawing's. Any other plane
  // would need a projection the design cannot show as drawn, so such an
  // entity is left out.
  bool InDrawingPlane() const;
  // -1 seen from below, else 1.
  int ZSign() const { return ExtrusionSign(z); }
};

// What the objects make their elements with: the design, the layer choice,
// the file's blocks and the transforms, the count of what is left out,
// and the guards that keep an import's work in
// proportion to its file: against blocks that insert themselves, blocks
// nested without end, and inserts that multiply a few bytes into more
// elements or memory than the budget allows.
class DxfBuild {
 public:
  DxfBuild(DesignDatabase& design, const DxfLayerTable& layers, const DxfRoot& root)
      : design_(design), layers_(layers), root_(root), startCount_(design.elementCount) {}

  DesignDatabase& Design() { return design_; }
  bool LayerImported(int index) const { return layers_.LayerImported(index); }
  DxfTransformStack& Transforms() { return transforms_; }
  // The first block of that name in the whole file, or none: an INSERT
  // finds its block when it is expanded, so a block may place a block
  // defined after it.
  const DxfBlock* FindBlock(const std::string& name) const;
  DxfLeftOut& LeftOut() { return leftOut_; }
  const DxfLeftOut& LeftOut() const { return leftOut_; }
  // Counts an entity left out on a layer being imported; one on a layer
  // the user left out is no loss.
  void CountLeftOut(int layer, DxfLeftOutReason reason) {
    if (LayerImported(layer)) leftOut_.Add(reason);
  }

  // Makes the block's elements through one more frame. A block already
  // being expanded, or one that would lie deeper than kMaxDxfInsertDepth,
  // is not expanded: the first such block of the build is remembered for
  // the caller's message. Nothing is expanded once the budget is spent.
  void ExpandBlock(const DxfBlock& block, const DxfInsertFrame& frame);

  // The first block that inserted itself, empty when none did.
  const std::string& SelfInsertedBlock() const { return selfInserted_; }
  // The first block left out for lying too deep, empty when none was.
  const std::string& TooDeepBlock() const { return tooDeep_; }

  // The import's budget: at most `elements` elements made, and at most the
  // memory of that many element records held by what it made (a text
  // element holds its text besides its record).
  void SetElementBudget(std::int64_t elements) { elementBudget_ = elements; }
  std::int64_t ElementsMade() const { return static_cast<std::int64_t>(design_.elementCount) - startCount_; }
  std::int64_t MemoryUsed() const {
    return ElementsMade() * static_cast<std::int64_t>(sizeof(Element)) + textBytes_;
  }
  // Counts the text a text element made through an insert holds.
  void CountText(std::size_t bytes) { textBytes_ += static_cast<std::int64_t>(bytes); }
  // Set once the budget of elements or memory is spent, or after visiting
  // ten objects for every element the budget allows (blocks of nothing but
  // degenerate entities, arrayed a billion times, make no elements).
  bool TooBig() const { return tooBig_; }
  // Compares what was made with the budget; the answer is TooBig().
  bool CheckBudget();
  // Counts one object made or expanded through an insert.
  void CountVisit() {
    if (++visits_ > elementBudget_ * 10) tooBig_ = true;
  }

 private:
  DesignDatabase& design_;
  const DxfLayerTable& layers_;
  const DxfRoot& root_;
  DxfTransformStack transforms_;
  DxfLeftOut leftOut_;
  std::vector<const DxfBlock*> expanding_;
  std::string selfInserted_;
  std::string tooDeep_;
  bool tooBig_ = false;
  std::int64_t startCount_;
  std::int64_t elementBudget_ = kElementWarningLimit;
  std::int64_t textBytes_ = 0;
  std::int64_t visits_ = 0;
};

// Inserts nested deeper make nothing: real drawings nest a few levels, and
// the expansion recurses once per level.
inline constexpr int kMaxDxfInsertDepth = 64;

class DxfEntity {
 public:
  DxfEntity() = default;
  virtual ~DxfEntity() = default;
  DxfEntity(const DxfEntity&) = delete;
  DxfEntity& operator=(const DxfEntity&) = delete;

  virtual void SetText(const std::string&) {}
  virtual void SetName(const std::string&) {}
  virtual void SetLayer(int index) { layer_ = index; }
  virtual void SetX(double) {}
  virtual void SetX2(double) {}
  virtual void SetY(double) {}
  virtual void SetY2(double) {}
  // Heights (codes 30 and 31): the objects of a block lie flat, whatever
  // their heights.
  virtual void SetZ(double) {}
  virtual void SetZ2(double) {}
  virtual void SetValue40(double) {}
  virtual void SetValue41(double) {}
  virtual void SetValue42(double) {}
  virtual void SetValue44(double) {}
  virtual void SetValue45(double) {}
  virtual void SetValue50(double) {}
  virtual void SetValue51(double) {}
  virtual void SetFlags70(int) {}
  virtual void SetValue71(int) {}
  virtual void CreateElement(DxfBuild&) const {}
  virtual int IsVertex() const { return 0; }
  virtual Point GetPoint() const { return {0.0, 0.0}; }
  virtual Point GetPoint2() const { return {0.0, 0.0}; }
  virtual int HasBulge() const { return 0; }
  virtual double GetBulge() const { return 0.0; }
  void SetExtrusionX(double v) { extrusion_.x = v; }
  void SetExtrusionY(double v) { extrusion_.y = v; }
  void SetExtrusionZ(double v) { extrusion_.z = v; }
  const DxfExtrusion& Extrusion() const { return extrusion_; }
  // Its coordinates lie in the plane of its extrusion (circles, arcs,
  // ellipses, texts, 2D polylines, inserts), not in the drawing's own as
  // those of lines, points and 3D polylines do.
  virtual bool DrawnInOwnPlane() const { return false; }
  virtual int IsSplineFrameVertex() const { return 0; }

  int Layer() const { return layer_; }
  DxfEntity* Next() const { return next_; }

  // A value the entity takes was out of range: it makes nothing and is
  // counted instead.
  void Refuse() { refused_ = true; }
  bool Refused() const { return refused_; }
  // Group code 67 = 1: the entity lies in paper space and is left out.
  virtual void SetPaperSpace() { paperSpace_ = true; }
  bool InPaperSpace() const { return paperSpace_; }

 private:
  friend class DxfContainer;
  int layer_ = -1;
  DxfExtrusion extrusion_;
  bool refused_ = false;
  bool paperSpace_ = false;
  DxfEntity* next_ = nullptr;
  DxfEntity* prev_ = nullptr;
};

class DxfContainer : public DxfEntity {
 public:
  ~DxfContainer() override;
  // Takes ownership of the child and returns it.
  DxfEntity* Append(DxfEntity* child);
  DxfEntity* First() const { return head_; }

 protected:
  // Each child's elements in order.
  void CreateChildren(DxfBuild& build) const;

 private:
  DxfEntity* head_ = nullptr;
  DxfEntity* tail_ = nullptr;
};

class DxfRoot : public DxfContainer {
 public:
  // The first block of that name (exact comparison), or none.
  const DxfBlock* FindBlock(const std::string& name) const;
  // Makes the block known by its name, unless a block of that name is
  // known already.
  void IndexBlock(const DxfBlock& block);

 private:
  std::unordered_map<std::string, const DxfBlock*> byName_;
};

inline constexpr std::size_t kDxfBlockNameLength = 79;

class DxfBlock : public DxfContainer {
 public:
  void SetName(const std::string& name) override { name_ = name.substr(0, kDxfBlockNameLength); }
  void SetX(double x) override { base_.x = x; }
  void SetY(double y) override { base_.y = y; }
  void SetFlags70(int flags) override { flags_ = flags; }
  void CreateElement(DxfBuild& build) const override;
  Point GetPoint() const override { return base_; }
  // A block's own header says nothing of the space of what it holds.
  void SetPaperSpace() override {}
  const std::string& Name() const { return name_; }

  // An entity of the block that makes nothing: of a kind the import does
  // not read (by its DXF name) or in paper space, on that layer. Counted
  // as left out at every expansion.
  void AddLeftOut(const std::string& kind, bool paperSpace, int layer);

 private:
  struct LeftOut {
    std::string kind;
    bool paperSpace;
    int layer;
    std::int64_t count;
  };
  std::string name_;
  Point base_{0.0, 0.0};
  int flags_ = 0;
  std::vector<LeftOut> leftOut_;  // one entry per kind, space and layer
};

class DxfInsert : public DxfEntity {
 public:
  void SetX(double x) override { insertion_.x = x; }
  void SetY(double y) override { insertion_.y = y; }
  void SetValue41(double v) override { xScale_ = Scale(v); }
  void SetValue42(double v) override { yScale_ = Scale(v); }
  void SetValue44(double v) override { columnSpacing_ = v; }
  void SetValue45(double v) override { rowSpacing_ = v; }
  void SetValue50(double degrees) override;
  void SetFlags70(int count) override { columns_ = count; }
  void SetValue71(int count) override { rows_ = count; }
  bool DrawnInOwnPlane() const override { return true; }
  Point GetPoint() const override { return insertion_; }
  // Places the block of its name at every position of its column and row
  // array; the array's offsets are turned with the insert but not scaled.
  void CreateElement(DxfBuild& build) const override;

  void SetBlockName(const std::string& name) { blockName_ = name; }

 private:
  static double Scale(double v);
  Point insertion_{0.0, 0.0};
  std::string blockName_;
  double xScale_ = 1.0;
  double yScale_ = 1.0;
  double cosine_ = 1.0;
  double sine_ = 0.0;
  int columns_ = 1;
  int rows_ = 1;
  double columnSpacing_ = 0.0;
  double rowSpacing_ = 0.0;
};

// The classes with one point from codes 10 and 20.
class DxfPointEntity : public DxfEntity {
 public:
  void SetX(double x) override { point_.x = x; }
  void SetY(double y) override { point_.y = y; }
  Point GetPoint() const override { return point_; }

 protected:
  Point point_{0.0, 0.0};
};

class DxfPoint : public DxfPointEntity {
 public:
  void CreateElement(DxfBuild& build) const override;
};

class DxfLine : public DxfPointEntity {
 public:
  void SetX2(double x) override { end_.x = x; }
  void SetY2(double y) override { end_.y = y; }
  Point GetPoint2() const override { return end_; }
  void CreateElement(DxfBuild& build) const override;

 private:
  Point end_{0.0, 0.0};
};

// Circles and arcs lie in their own plane: seen from below (extrusion 0,
// 0, -1) their centre is mirrored in x and an arc runs the other way.
class DxfCircle : public DxfPointEntity {
 public:
  void SetValue40(double r) override { radius_ = r; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 protected:
  double radius_ = 0.0;
};

class DxfArc : public DxfCircle {
 public:
  void SetValue50(double degrees) override { start_ = degrees; }
  void SetValue51(double degrees) override { end_ = degrees; }
  void CreateElement(DxfBuild& build) const override;

 private:
  double start_ = 0.0;
  double end_ = 0.0;
};

class DxfEllipse : public DxfPointEntity {
 public:
  void SetX2(double x) override { vector_.x = x; }
  void SetY2(double y) override { vector_.y = y; }
  void SetValue40(double ratio) override { ratio_ = ratio; }
  void SetValue41(double t) override { start_ = t; }
  void SetValue42(double t) override { end_ = t; }
  Point GetPoint2() const override { return vector_; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 private:
  Point vector_{0.0, 0.0};
  double ratio_ = 0.0;
  double start_ = 0.0;
  double end_ = TWO_PI;
};

class DxfText : public DxfPointEntity {
 public:
  void SetText(const std::string& text) override { text_ = text; }
  void SetValue40(double h) override { height_ = h; }
  void SetValue50(double degrees) override { rotation_ = degrees; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 private:
  std::string text_;
  double height_ = 10.0;
  double rotation_ = 0.0;
};

class DxfPolyline : public DxfContainer {
 public:
  void SetFlags70(int flags) override { flags_ = flags; }
  // A 3D polyline's vertices are points of the drawing.
  bool DrawnInOwnPlane() const override { return (flags_ & kDxf3dPolylineFlag) == 0; }
  // The segments between its vertices, spline frame vertices left out, and
  // the closing one when the polyline is closed.
  void CreateElement(DxfBuild& build) const override;
  int ZSign() const { return Extrusion().ZSign(); }

 private:
  int flags_ = 0;
};

class DxfVertex : public DxfPointEntity {
 public:
  void SetValue42(double b) override {
    bulge_ = b;
    hasBulge_ = 1;
  }
  void SetFlags70(int flags) override { flags_ = flags; }
  // A vertex goes with its polyline.
  void SetPaperSpace() override {}
  int IsVertex() const override { return 1; }
  int HasBulge() const override { return hasBulge_; }
  double GetBulge() const override { return bulge_; }
  int IsSplineFrameVertex() const override { return (flags_ & 16) != 0 ? 1 : 0; }
  // The segment to the next vertex of its polyline (spline frame vertices
  // skipped), when there is one.
  void CreateElement(DxfBuild& build) const override;

 private:
  double bulge_ = 0.0;
  int hasBulge_ = 0;
  int flags_ = 0;
};

// One vertex of a light-weight polyline: its point and the bulge of the
// segment that leaves it.
struct DxfPolyVertex {
  Point point{0.0, 0.0};
  double bulge = 0.0;
};

// A light-weight polyline (LWPOLYLINE) of a block.
class DxfLwPolyline : public DxfEntity {
 public:
  void SetX(double x) override { vertices_.push_back({{x, 0.0}, 0.0}); }
  void SetY(double y) override {
    if (!vertices_.empty()) vertices_.back().point.y = y;
  }
  void SetValue42(double b) override {
    if (!vertices_.empty()) vertices_.back().bulge = b;
  }
  void SetFlags70(int flags) override { flags_ = flags; }
  bool DrawnInOwnPlane() const override { return true; }
  void CreateElement(DxfBuild& build) const override;

 private:
  std::vector<DxfPolyVertex> vertices_;
  int flags_ = 0;
};

// Makes the segments of a light-weight polyline through the build's
// transforms: between its vertices, each with the bulge of the vertex it
// leaves, and the closing one when it is closed. Its points lie in its own
// plane; seen from below (zSign -1) they are mirrored in x.
void AddDxfLwPolyline(DxfBuild& build, const std::vector<DxfPolyVertex>& vertices, bool closed, int zSign);

// Makes the loose arcs of an ellipse (centre, major axis vector, minor to
// major ratio, start and end parameters in radians) through the build's
// transforms. A full turn of parameters makes the whole ellipse. Seen from
// below (zSign -1) its parameters run clockwise in the drawing.
void AddTransformedEllipse(DxfBuild& build, const Point& centre, const Point& vector, double ratio, double start,
                           double end, int zSign);

// Makes a text element whose insertion point (bottom left) is `at`; the
// element keeps its top-left corner.
Element* AddDxfText(DesignDatabase& design, const std::string& text, const Point& at, double height,
                    double angle);

}  // namespace korv
