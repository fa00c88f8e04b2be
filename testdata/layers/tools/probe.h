#pragma once
#include "base/point.h"
