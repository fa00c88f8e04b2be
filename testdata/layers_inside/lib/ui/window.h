#pragma once
#include "../core/point.h"
