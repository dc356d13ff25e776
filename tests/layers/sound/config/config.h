#include "drawing/drawing.h"
#include "config/config.h"
