#pragma once
#include "lib/ids/ids.h"
