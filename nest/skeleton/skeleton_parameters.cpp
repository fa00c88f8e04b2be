#include "nest/skeleton/skeleton_parameters.h"

#include "common/model/containers.h"

namespace korv {

namespace {
Element* FindSkeletonElement(const Element* header) {
  if (header == nullptr || header->kind != kNestKind) return nullptr;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kSkeletonKind) return e;
  }
  return nullptr;
}
}  // namespace

Element* GetSkeletonParameters(const DesignDatabase& document, SkeletonParameters& out) {
  Element* skeleton = FindSkeletonElement(document.container);
  if (skeleton != nullptr) out = skeleton->skeleton;
  return skeleton;
}

void SetSkeletonDefaults(SkeletonParameters& p) {
  p.horizontalFlags = 0;
  p.horizontalQuantity = 1;
  p.horizontalSize = 2000.0;
  p.verticalFlags = 0;
  p.verticalQuantity = 1;
  p.verticalSize = 2000.0;
  p.externalClearance = 15.0;
  p.internalClearance = 10.0;
  p.minimumLength = 20.0;
}

Element* StoreSkeletonParameters(DesignDatabase& document, const SkeletonParameters& parameters) {
  Element* header = document.container;
  if (header == nullptr || header->kind != kNestKind) return nullptr;
  if (Element* old = FindSkeletonElement(header)) DeleteContainerElement(document, old, true);
  Element* skeleton = AllocateElement(document, kSkeletonKind);
  skeleton->skeleton = parameters;
  skeleton->skeleton.nest = header;
  skeleton->skeleton.links[0] = nullptr;
  skeleton->skeleton.links[1] = nullptr;
  AppendToContainer(document, skeleton);
  return skeleton;
}

}  // namespace korv
