// extents.cpp: bounding boxes of entities and entity lists, in the
// coordinates of the list that holds them.
#include <cmath>

#include "drawing/drawing.h"

// Extents accumulate: a caller empties the box once, then the entity and list functions only widen
// it, so one box can gather several lists. Plain groups recurse through their members, while
// symbol instances map the box stored with their symbol instead of walking its entities.
void box_empty(Box* box) { *box = Box{}; }

// Each side is tested without an else, so a single point can move both the minimum and the
// maximum. A NaN coordinate fails both tests and changes nothing.
void box_add_point(Box* box, Point point) {
  if (box->xmin > point.x) box->xmin = point.x;
  if (box->ymin > point.y) box->ymin = point.y;
  if (box->xmax < point.x) box->xmax = point.x;
  if (box->ymax < point.y) box->ymax = point.y;
}

namespace {

void arc_extents(const ArcData* arc, Box* box) {
  Point start, end;
  arc_end_points(arc->centre_x, arc->centre_y, arc->radius, arc->start, arc->sweep, &start,
                 &end);
  box_add_point(box, start);
  box_add_point(box, end);
  // The quadrant points the sweep passes through.
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    double t = quadrant * GEOM_HALF_PI;
    if (angle_in_arc(t, arc->start, arc->sweep)) {
      box_add_point(box, Point{static_cast<float>(arc->centre_x + arc->radius * std::cos(t)),
                               static_cast<float>(arc->centre_y + arc->radius * std::sin(t))});
    }
  }
}

void text_extents(const TextData* text, Box* box) {
  if (text_box_hook == nullptr) {
    box_add_point(box, Point{text->placement.x, text->placement.y});
    return;
  }
  Point c1, c2;
  text_box_hook(text, &c1, &c2);
  box_add_point(box, c1);
  box_add_point(box, c2);
}

void instance_extents(const GroupData* group, Box* box) {
  // A failed push returns here too, so the pop below only undoes a push that succeeded.
  if (group->target == nullptr || !mx_push(&group->placement)) return;
  const Box& own = static_cast<const SymbolData*>(group->target->data)->box;
  // A turned box needs all four corners: at 45 degrees, (0,0) and (10,10) both land on x = 0, and
  // only the other two give the width.
  const Point corners[4] = {
      {own.xmin, own.ymin}, {own.xmin, own.ymax}, {own.xmax, own.ymax}, {own.xmax, own.ymin}};
  for (const Point& corner : corners) {
    Point mapped;
    xf_point(&corner, &mapped);
    box_add_point(box, mapped);
  }
  mx_pop();
}

}  // namespace

void ent_extents(const EntityNode* node, Box* box) {
  switch (node->type & ENT_TYPE_MASK) {
    case ENT_LINE: {
      const LineData* line = static_cast<const LineData*>(node->data);
      box_add_point(box, Point{line->x1, line->y1});
      box_add_point(box, Point{line->x2, line->y2});
      break;
    }
    case ENT_ARC:
      arc_extents(static_cast<const ArcData*>(node->data), box);
      break;
    case ENT_MARKER: {
      const MarkerData* marker = static_cast<const MarkerData*>(node->data);
      box_add_point(box, Point{marker->placement.x, marker->placement.y});
      break;
    }
    case ENT_TEXT:
      text_extents(static_cast<const TextData*>(node->data), box);
      break;
    case ENT_CURVE: {
      const CurveData* curve = static_cast<const CurveData*>(node->data);
      for (int i = 0; i < curve->count; ++i) box_add_point(box, curve->points[i]);
      break;
    }
    case ENT_GROUP: {
      const GroupData* group = static_cast<const GroupData*>(node->data);
      if (group->header.style == GROUP_SYMBOL) {
        instance_extents(group, box);
      } else {
        // Members are added untransformed; the group's own placement is not applied.
        list_extents(group->target, box);
      }
      break;
    }
    default:
      break;
  }
}

void list_extents(const EntityNode* head, Box* box) {
  if (head == nullptr) return;
  // The list is circular, so starting past the head visits the head last, and a lone node linked
  // to itself is handled once.
  const EntityNode* node = head;
  do {
    node = node->next;
    ent_extents(node, box);
  } while (node != head);
}
