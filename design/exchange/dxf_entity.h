#pragma once
// One DXF entity as both readers hold it: a block keeps its entities to
// make them at every INSERT that places it, the direct reader of the other
// sections makes each entity's elements as soon as the next one starts.
// Each kind of entity is one class (dxf_entities.h, dxf_blocks.h): the
// values it takes from its group codes, through the setters below and
// TakeDxfEntityValue (dxf_entity_codes.h), and the elements it makes.
//
// The setters ignore the codes their class has no use for.
#include <cmath>
#include <string>
#include <utility>

#include "common/model/point.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_build.h"
#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/dxf_heights.h"

namespace korv {

struct DxfDirectPolyline;

// Where the direct reader makes an entity's elements: the build, in which
// no insert is open, so that the transforms leave every point as it is;
// and the POLYLINE being read, which its vertices join.
struct DxfDirectBuild {
  DxfBuild& build;
  DxfDirectPolyline& polyline;
  // The entity before was a VERTEX outside a polyline: this one continues
  // its run. Set by such a vertex, cleared by the reader at any other
  // entity.
  bool& strayVertexRun;
};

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
  // Heights (codes 30 and 31), kept by the kinds that check them: one
  // whose second height differs from its first leaves the drawing's plane
  // (a line is laid flat when its plan is its true shape, dxf_heights.h).
  void SetZ(double v);
  void SetZ2(double v);
  virtual bool ChecksHeights() const { return false; }
  virtual DxfFlatness Flatness() const;
  // The heights it was laid flat from (LaidFlat only).
  virtual DxfHeights Heights() const;
  // Its first height, 0 when the file gives none (as DXF reads a missing
  // height); kept by the kinds that check heights.
  double Z() const { return z_; }
  // Its second height, when the file gives one.
  bool HasZ2() const { return haveZ2_; }
  double Z2() const { return z2_; }
  // What it is counted as when it leaves the drawing's plane.
  virtual DxfLeftOutReason OffPlaneReason() const { return DxfLeftOutReason::NotInPlane; }
  virtual void SetValue40(double) {}
  virtual void SetValue41(double) {}
  virtual void SetValue42(double) {}
  virtual void SetValue44(double) {}
  virtual void SetValue45(double) {}
  virtual void SetValue50(double) {}
  virtual void SetValue51(double) {}
  virtual void SetFlags70(int) {}
  virtual void SetValue71(int) {}
  void SetExtrusionX(double v) { extrusion_.x = v; }
  void SetExtrusionY(double v) { extrusion_.y = v; }
  void SetExtrusionZ(double v) { extrusion_.z = v; }
  const DxfExtrusion& Extrusion() const { return extrusion_; }
  // Its coordinates lie in the plane of its extrusion (circles, arcs,
  // ellipses, texts, 2D polylines, inserts), not in the drawing's own as
  // those of lines, points and 3D polylines do.
  virtual bool DrawnInOwnPlane() const { return false; }

  // Its elements in a block, through the insert transforms open in the
  // build.
  virtual void CreateElement(DxfBuild&) const {}
  // Its elements read directly, once the direct reader has found it on a
  // layer being imported, in model space, with its values in range and in
  // the drawing's plane. Most kinds make them as in a block, where no
  // insert is open; a kind whose direct reading has rules of its own says
  // so here.
  virtual void CreateDirect(DxfDirectBuild& direct) const { CreateElement(direct.build); }
  // Read directly, an entity that cannot be made before the whole file is
  // read (an INSERT of a block defined further on): the reader keeps it and
  // makes it at the end (CreateElement).
  virtual bool WaitsForLaterBlocks(const DxfBuild&) const { return false; }

  virtual int IsVertex() const { return 0; }
  virtual Point GetPoint() const { return {0.0, 0.0}; }
  virtual Point GetPoint2() const { return {0.0, 0.0}; }
  virtual int HasBulge() const { return 0; }
  virtual double GetBulge() const { return 0.0; }
  virtual int IsSplineFrameVertex() const { return 0; }

  int Layer() const { return layer_; }
  DxfEntity* Next() const { return next_; }

  // Whether it makes anything of the value of that group code: its layer,
  // its geometry or space, its text. A value line cut short is named in
  // the import's summary only then.
  virtual bool UsesValueOf(int code) const;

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
  bool haveZ_ = false;
  bool haveZ2_ = false;
  double z_ = 0.0;
  double z2_ = 0.0;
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

// An entity of a kind the import does not make, known by its DXF name:
// read directly it is counted as left out by that name; in a block, at
// every expansion (DxfBlock::AddLeftOut).
class DxfUnreadEntity : public DxfEntity {
 public:
  explicit DxfUnreadEntity(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void CreateDirect(DxfDirectBuild& direct) const override { direct.build.LeftOut().AddKind(name_); }
  // Only its layer, which decides whether it is counted.
  bool UsesValueOf(int code) const override { return code == kDxfLayerCode; }

 private:
  std::string name_;
};

}  // namespace korv
