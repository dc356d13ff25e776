#include "drawing/drawing.h"
