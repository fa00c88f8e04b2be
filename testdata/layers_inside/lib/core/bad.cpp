#include "lib/core/point.h"

#include "lib/ui/window.h"
