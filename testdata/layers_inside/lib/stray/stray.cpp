#include "lib/core/point.h"
