#include "lib/core/point.h"
#include "lib/ids/ids.h"
#include "lib/ui/window.h"
