#pragma once
// The resources of the second resource library as constant tables.
#include <span>

#include "platform/win/resource_data.h"

namespace korv::ostrel {

std::span<const DialogTemplate> Dialogs();
std::span<const BitmapResource> Bitmaps();
std::span<const IconResource> Icons();

const ResourceTable& Table();

}  // namespace korv::ostrel
