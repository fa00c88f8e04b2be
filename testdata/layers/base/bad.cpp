#include "base/point.h"
#include "point.h"
#include "app/window.h"
