// kernel_fill.cpp: polygon fill by the even-odd rule on pixel centres.
//
// A pixel is filled when its centre lies inside the polygon by the even-odd
// rule. Each row's crossings come straight from the edges' end points, never
// from a running sum, so a row is the same whichever strip it falls in. An
// edge covers the rows whose centres lie in [top, bottom) of it, and a span
// the columns whose centres lie in [left, right), so shared edges and
// vertices are counted once.

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

struct Edge {
  double u_top = 0.0, v_top = 0.0;  // the end with the smaller v
  double slope = 0.0;               // du / dv
  int first_row = 0, last_row = 0;  // rows whose centres it crosses
};

// Clips the polygon to the square of KERNEL_COORDINATE_LIMIT around the
// origin (Sutherland-Hodgman), so that no crossing overflows. Only polygons
// reaching beyond it are touched; inside the raster their fill is the same.
void cut_to_limit(std::vector<double>* u, std::vector<double>* v) {
  const double limit = KERNEL_COORDINATE_LIMIT;
  bool beyond = false;
  for (std::size_t i = 0; i < u->size(); ++i)
    if (std::fabs((*u)[i]) > limit || std::fabs((*v)[i]) > limit) beyond = true;
  if (!beyond) return;
  for (int side = 0; side < 4; ++side) {
    // side 0: u >= -limit, 1: u <= limit, 2: v >= -limit, 3: v <= limit.
    auto inside = [&](double a, double b) {
      const double c = side < 2 ? a : b;
      return side % 2 == 0 ? c >= -limit : c <= limit;
    };
    std::vector<double> out_u, out_v;
    const std::size_t n = u->size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      const double ua = (*u)[i], va = (*v)[i], ub = (*u)[j], vb = (*v)[j];
      const bool in_a = inside(ua, va), in_b = inside(ub, vb);
      if (in_a) {
        out_u.push_back(ua);
        out_v.push_back(va);
      }
      if (in_a != in_b) {
        // Where the edge crosses the side, in quadruple precision: the
        // differences of far positions keep their bits.
        const double edge = side % 2 == 0 ? -limit : limit;
        out_u.push_back(side < 2 ? edge : kernel_line_at(va, ua, vb, ub, edge));
        out_v.push_back(side < 2 ? kernel_line_at(ua, va, ub, vb, edge) : edge);
      }
    }
    *u = std::move(out_u);
    *v = std::move(out_v);
    if (u->size() < 3) return;
  }
}

}  // namespace

void gk_fill_polygon(const float* x, const float* y, int n, int color) {
  if (n < 0 || (n > 0 && (!x || !y))) {
    kernel_latch_error(GK_OP_FILL_POLYGON, GK_ERR_PARAMETER);
    return;
  }
  color = kernel_clamp_parameter(GK_OP_FILL_POLYGON, color, 0, k.max_color);
  if (n < 3 || !k.raster.pixels || k.clip_x1 > k.clip_x2 || k.clip_y1 > k.clip_y2) return;

  std::vector<double> u(n), v(n);
  for (int i = 0; i < n; ++i) {
    if (!kernel_to_device(x[i], y[i], &u[i], &v[i])) return;
    kernel_clamp_to_range(&u[i], &v[i]);
  }
  cut_to_limit(&u, &v);
  n = static_cast<int>(u.size());
  if (n < 3) return;

  std::vector<Edge> edges;
  edges.reserve(n);
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    double ua = u[i], va = v[i], ub = u[j], vb = v[j];
    if (va == vb) continue;
    if (va > vb) {
      std::swap(ua, ub);
      std::swap(va, vb);
    }
    // Rows r with va <= r + 0.5 < vb, limited to the clipping rectangle.
    const double first = std::max(std::ceil(va - 0.5), static_cast<double>(k.clip_y1));
    const double last = std::min(std::ceil(vb - 0.5) - 1.0, static_cast<double>(k.clip_y2));
    if (first > last) continue;
    Edge edge;
    edge.u_top = ua;
    edge.v_top = va;
    edge.slope = (ub - ua) / (vb - va);
    edge.first_row = static_cast<int>(first);
    edge.last_row = static_cast<int>(last);
    edges.push_back(edge);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.first_row < b.first_row; });

  std::vector<const Edge*> active;
  std::vector<double> crossings;
  std::size_t next = 0;
  const int top = edges.front().first_row;
  int bottom = top;
  for (const Edge& edge : edges) bottom = std::max(bottom, edge.last_row);
  for (int row = top; row <= bottom; ++row) {
    while (next < edges.size() && edges[next].first_row == row) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [row](const Edge* e) { return e->last_row < row; }),
                 active.end());
    if (active.empty()) continue;
    crossings.clear();
    const double centre = row + 0.5;
    for (const Edge* e : active) crossings.push_back(e->u_top + (centre - e->v_top) * e->slope);
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Columns c with left <= c + 0.5 < right.
      const double a = std::max(std::ceil(crossings[i] - 0.5), static_cast<double>(k.clip_x1));
      const double b = std::min(std::ceil(crossings[i + 1] - 0.5) - 1.0, static_cast<double>(k.clip_x2));
      if (a <= b) kernel_fill_span(row, static_cast<int>(a), static_cast<int>(b), color);
    }
  }
}
