// matrix_stack.cpp: current_matrix and the stack of saved matrices that
// symbol instances push and pop around their entities.
#include "geom/geom.h"
#include "support/support.h"

#include <new>

// Saves current_matrix in a linked list of heap entries before a nested placement changes it, and
// restores it afterwards. Each successful mx_push needs its own mx_pop; in between, the xf_
// functions map coordinates through the matrix then current.
static_assert(sizeof(MatrixStackEntry) <= 0xffff, "a stack entry is one allocation");

void mx_stack_reset() {
  while (matrix_stack != nullptr) {
    MatrixStackEntry* below = matrix_stack->below;
    mem_free(matrix_stack);
    matrix_stack = below;
  }
  mx_identity(&current_matrix);
}

int mx_push(const Placement* placement) {
  void* block = mem_alloc(static_cast<uint16_t>(sizeof(MatrixStackEntry)));
  if (block == nullptr) { report_error("!!!! Out of memory"); return 0; }
  // Copies the matrix before the placement alters it. A failed allocation has already returned
  // with matrix and stack untouched, so it must not be popped.
  auto* entry = new (block) MatrixStackEntry{matrix_stack, current_matrix};
  matrix_stack = entry;
  mx_apply_placement(&current_matrix, placement);
  return 1;
}

int mx_pop() {
  MatrixStackEntry* top = matrix_stack;
  if (top == nullptr) return 0;
  current_matrix = top->saved;
  matrix_stack = top->below;
  mem_free(top);
  return 1;
}

void xf_point(const Point* in, Point* out) {
  // With nothing pushed, current_matrix is not consulted, whatever it holds.
  if (matrix_stack == nullptr) {
    *out = *in;
    return;
  }
  mx_transform_point(&current_matrix, in, out);
}

void xf_placement(const Placement* in, Placement* out) {
  if (matrix_stack == nullptr) {
    *out = *in;
    return;
  }
  mx_transform_placement(&current_matrix, in, out);
}

// Reads the flags even when the stack is empty, unlike the xf_ functions.
int mx_is_general() { return (current_matrix.flags & MX_SIMILAR) ? 0 : 1; }
