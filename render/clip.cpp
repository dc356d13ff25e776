// clip.cpp: region codes and Cohen-Sutherland clipping of a segment against
// a window.
#include "render/render.h"

int outcode(Point p, double xmin, double ymin, double xmax, double ymax) {
  const double x = p.x, y = p.y;
  int code = x < xmin ? 1 : x > xmax ? 2 : 0;
  if (y > ymax) {
    code |= 4;
  } else if (y < ymin) {
    code |= 8;
  }
  return code;
}

int clip_line(Point* p1, Point* p2, double xmin, double ymin, double xmax, double ymax) {
  int c1 = outcode(*p1, xmin, ymin, xmax, ymax);
  int c2 = outcode(*p2, xmin, ymin, xmax, ymax);
  if ((c1 | c2) == 0) return 1;
  // Each end point is moved at most twice in exact arithmetic; the bound
  // stops a walk that float rounding keeps bouncing between two edges of a
  // corner, when both points are already on the window's edges.
  for (int step = 0; step < 16; ++step) {
    if (c1 & c2) return 0;
    const int c = c1 != 0 ? c1 : c2;
    const double x1 = p1->x, y1 = p1->y, x2 = p2->x, y2 = p2->y;
    double x, y;
    if (c & 1) {
      x = xmin;
      y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
    } else if (c & 2) {
      x = xmax;
      y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
    } else if (c & 4) {
      y = ymax;
      x = x1 + (ymax - y1) * (x2 - x1) / (y2 - y1);
    } else {
      y = ymin;
      x = x1 + (ymin - y1) * (x2 - x1) / (y2 - y1);
    }
    const Point crossing{static_cast<float>(x), static_cast<float>(y)};
    if (c == c1) {
      *p1 = crossing;
      c1 = outcode(*p1, xmin, ymin, xmax, ymax);
    } else {
      *p2 = crossing;
      c2 = outcode(*p2, xmin, ymin, xmax, ymax);
    }
    if ((c1 | c2) == 0) return 2;
  }
  return 2;
}
