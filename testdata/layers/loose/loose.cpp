#include "base/point.h"
