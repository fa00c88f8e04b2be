#include "lib/stray/stray.h"
#include "lib/ui/window.h"
