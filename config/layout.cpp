// layout.cpp: the layout options: orientation, fitted or scaled output with
// the page counts, and the view to print.
#include "config/config.h"
#include "config/internal.h"
#include "drawing/drawing.h"
#include "platform/platform.h"

namespace {

constexpr const char* layout_labels[] = {"Orientation", "Scaling Mode", "View to Plot",
                                         "Exit Layout Menu"};
constexpr const char* orientation_labels[] = {"Portrait", "Landscape"};
constexpr const char* scaling_labels[] = {"Fitted", "Scaled"};
// D and E name the default and extent views, so views 13..15 take F, G, H.
constexpr const char* VIEW_KEYS = "DE0123456789ABCFGH";
static_assert(sizeof "DE0123456789ABCFGH" - 1 == VIEW_NAME_COUNT - 1);

constexpr int LAYOUT_EXIT = 3;

menu_record layout_options{4, -1, layout_labels, "OSVE", "LAYOUT OPTIONS:", 0};
menu_record orientation_menu{2, -1, orientation_labels, "PL", "SELECT DRAWING ORIENTATION", 0};
menu_record scaling_menu{2, 0, scaling_labels, "FS", "SELECT OUTPUT SCALING", 0};
// The labels are the drawing's view names, which start-up and a load set.
menu_record view_menu{VIEW_NAME_COUNT - 1, -1, view_names, VIEW_KEYS, "SELECT VIEW TO PRINT:", 1};

// Reads keys until one is a digit 1..9 and returns its value; 0 when the
// input ended first.
int read_page_count() {
  int key = con_read_choice("123456789");
  return key == 0 ? 0 : key - '0';
}

}  // namespace

void reset_layout_state() {
  view_fallback = -2;
  layout_options.selected = -1;
  orientation_menu.selected = -1;
  scaling_menu.selected = 0;
  view_menu.selected = -1;
}

int layout_menu() {
  for (;;) {
    int choice = enter_selection(&layout_options);
    if (choice < 0) return 0;
    layout_options.selected = -1;
    switch (choice) {
      case 0: choose_orientation(); break;
      case 1: choose_scaling(); break;
      case 2: choose_view(); break;
      case LAYOUT_EXIT: return 1;
      default: break;
    }
  }
}

int choose_orientation() {
  orientation_menu.selected = prt.orientation == 0 ? 0 : 1;
  int choice = enter_selection(&orientation_menu);
  if (choice < 0) return 0;
  if (choice != prt.orientation) {
    prt.orientation = static_cast<int16_t>(choice);
    set_viewdep_params();
  }
  return 1;
}

int choose_scaling() {
  int choice = enter_selection(&scaling_menu);
  if (choice < 0) return 0;
  prt.to_scale = static_cast<int16_t>(choice);
  if (choice == 0) ask_page_counts();
  return 1;
}

// A count the input ended before leaves its setting as it was.
void ask_page_counts() {
  console_printf("\nNumber of pages across (horizontally) : ");
  int across = read_page_count();
  if (across == 0) {
    console_printf("\n");
    return;
  }
  console_printf("%c\nNumber of pages up (vertically) : ", '0' + across);
  prt.xpages = static_cast<int16_t>(across);
  int up = read_page_count();
  if (up != 0) {
    console_printf("%c", '0' + up);
    prt.ypages = static_cast<int16_t>(up);
  }
  set_viewdep_params();
}

int choose_view() {
  view_fallback = view;
  view_menu.selected = view >= -2 && view <= 15 ? static_cast<int16_t>(view + 2) : -1;
  int choice = enter_selection(&view_menu);
  if (choice < 0) return 0;
  view = static_cast<int16_t>(choice - 2);
  return 1;
}
