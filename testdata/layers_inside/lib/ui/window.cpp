#include "window.h"
#include "lib/core/deep/shape.h"
