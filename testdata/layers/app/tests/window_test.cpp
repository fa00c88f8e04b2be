#include "app/window.h"
#include "tools/probe.h"
