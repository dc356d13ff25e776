// view.cpp: the print view (the default, extent or a stored view fitted to
// the paper or laid out to scale) and the page tiling.

#include <cmath>
#include <cstdio>

#include "config/config.h"
#include "platform/platform.h"
#include "print/print.h"
#include "render/render.h"
#include "support/support.h"

Box print_view;

namespace {

void debug_value(const char* format, double value) {
  if (debug_mode) console_printf(format, value);
}

// The smallest n >= 1 with n x sheet >= wanted, kept at MAX_PAGES + 1 for
// views that need more pages than a print may have.
int sheets_needed(double wanted, double sheet) {
  if (!(sheet > 0.0) || !std::isfinite(wanted) || !std::isfinite(sheet)) return MAX_PAGES + 1;
  const double estimate = std::ceil(wanted / sheet);
  if (!(estimate <= MAX_PAGES)) return MAX_PAGES + 1;
  int n = estimate < 1.0 ? 1 : static_cast<int>(estimate);
  while (n > 1 && (n - 1) * sheet >= wanted) --n;
  while (n * sheet < wanted && n <= MAX_PAGES) ++n;
  return n;
}

// Names an invalid view: its menu name, or its number when it has none.
void report_invalid_view() {
  char name[32];
  const char* text = name;
  if (view >= VIEW_DEFAULT && view < VIEW_COUNT && view_names[view + 2])
    text = view_names[view + 2];
  else
    std::snprintf(name, sizeof name, " View #%2d", static_cast<int>(view));
  show_error(text, " is not valid.");
}

int box_printable(const Box& box) {
  return std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) &&
         std::isfinite(box.ymax) && box.xmax > box.xmin && box.ymax > box.ymin;
}

}  // namespace

int adjust_view(const Box* in, Box* out) {
  if (debug_mode) console_printf("in adjust view...\n");
  const double desired_width = static_cast<double>(in->xmax) - in->xmin;
  const double desired_height = static_cast<double>(in->ymax) - in->ymin;
  const double cx = (static_cast<double>(in->xmax) + in->xmin) * 0.5;
  const double cy = (static_cast<double>(in->ymax) + in->ymin) * 0.5;
  double half_width = 0, half_height = 0;
  double page_width = 0, page_height = 0;
  int result = 1;
  if (prt.to_scale == 1) {
    const double scale = drawing_header.drawing_scale;
    page_width = viewdep.width / (scale * viewdep.xdpi);
    page_height = viewdep.height / (scale * viewdep.ydpi);
    if (debug_mode) {
      console_printf("viewdep.width = %d\n", viewdep.width);
      console_printf("viewdep.xdpi = %f\n", viewdep.xdpi);
      console_printf("viewdep.height = %d\n", viewdep.height);
      console_printf("viewdep.ydpi = %f\n", viewdep.ydpi);
    }
    const int across = sheets_needed(desired_width, page_width);
    const int up = sheets_needed(desired_height, page_height);
    if (across > MAX_PAGES || up > MAX_PAGES) result = 0;
    prt.xpages = static_cast<int16_t>(across > MAX_PAGES ? MAX_PAGES : across);
    prt.ypages = static_cast<int16_t>(up > MAX_PAGES ? MAX_PAGES : up);
    half_width = prt.xpages * page_width * 0.5;
    half_height = prt.ypages * page_height * 0.5;
  } else {
    const double ratio = viewdep.area_aspect / viewdep.pixel_aspect;
    half_width = 0.5 * std::fmax(desired_width, desired_height / ratio);
    // The page maps exactly onto its dots, so a line on the far edge of the
    // wanted rectangle would fall just past the last dot: a dot of paper
    // on every side keeps the whole rectangle on the page.
    const double across = static_cast<double>(viewdep.width) * prt.xpages;
    const double down = static_cast<double>(viewdep.height) * prt.ypages;
    if (across > 2 && down > 2) half_width *= std::fmax(across / (across - 2), down / (down - 2));
    half_height = half_width * ratio;
  }
  debug_value("desired_width = %f\n", desired_width);
  debug_value("desired_height = %f\n", desired_height);
  debug_value("page_width = %f\n", page_width);
  debug_value("page_height = %f\n", page_height);
  debug_value("half_width = %f\n", half_width);
  debug_value("half_height = %f\n", half_height);
  if (debug_mode) push_any_key();
  out->xmin = static_cast<float>(cx - half_width);
  out->ymin = static_cast<float>(cy - half_height);
  out->xmax = static_cast<float>(cx + half_width);
  out->ymax = static_cast<float>(cy + half_height);
  return result;
}

int calc_view(Box* out) {
  if (debug_mode) console_printf("in calc view...\n");
  int fits = 1;
  if (view == VIEW_DEFAULT) {
    *out = drawing_header.drawing_limits;
    if (debug_mode) {
      console_printf("view->xmin = %f\n", out->xmin);
      console_printf("view->ymin = %f\n", out->ymin);
      console_printf("view->xmax = %f\n", out->xmax);
      console_printf("view->ymax = %f\n", out->ymax);
      push_any_key();
    }
    fits = adjust_view(out, out);
  } else if (view == VIEW_EXTENT) {
    if (debug_mode) console_printf("calculating extent view\n");
    Box box;
    box_empty(&box);
    list_extents(cell.visible, &box);
    list_extents(cell.groups, &box);
    if (box.xmax <= box.xmin && box.ymax <= box.ymin) return 0;
    const double mx = (static_cast<double>(box.xmax) - box.xmin) * 2.0 / viewdep.width;
    const double my = (static_cast<double>(box.ymax) - box.ymin) * 2.0 / viewdep.height;
    box.xmin = static_cast<float>(box.xmin - mx);
    box.xmax = static_cast<float>(box.xmax + mx);
    box.ymin = static_cast<float>(box.ymin - my);
    box.ymax = static_cast<float>(box.ymax + my);
    fits = adjust_view(&box, out);
  } else {
    const ViewRecord* stored =
        view >= 0 && view < VIEW_COUNT ? &drawing_globals.views[view] : nullptr;
    if (!stored || !(stored->xmin < stored->xmax || stored->ymin < stored->ymax)) {
      report_invalid_view();
      view = view_fallback;
      return 0;
    }
    fits = adjust_view(stored, out);
  }
  // A view of no size (a drawing of zero extent) or one that needs more
  // pages than a print may have cannot be printed.
  if (!fits) {
    std::snprintf(message_buffer, sizeof message_buffer,
                  "!!!! The view needs more than %d pages across or up at this scale.", MAX_PAGES);
    report_error(message_buffer);
    return 0;
  }
  if (!box_printable(*out)) {
    report_invalid_view();
    return 0;
  }
  const double w = (static_cast<double>(out->xmax) - out->xmin) * 1.5;
  const double h = (static_cast<double>(out->ymax) - out->ymin) * 1.5;
  cull_window.x_from = static_cast<float>(out->xmin - w);
  cull_window.x_to = static_cast<float>(out->xmax + w);
  cull_window.y_from = static_cast<float>(out->ymin - h);
  cull_window.y_to = static_cast<float>(out->ymax + h);
  return 1;
}

PageBounds page_bounds(const Box& view_box, int column, int row) {
  const double page_w = (static_cast<double>(view_box.xmax) - view_box.xmin) / prt.xpages;
  const double page_h = (static_cast<double>(view_box.ymax) - view_box.ymin) / prt.ypages;
  PageBounds page;
  page.pxmin = view_box.xmin + column * page_w;
  page.pymin = view_box.ymin + row * page_h;
  page.pxmax = page.pxmin + page_w;
  page.pymax = page.pymin + page_h;
  return page;
}
