/*
 * Tests the stack of nested placements: mx_push composes a placement onto current_matrix, xf_point
 * and xf_placement map through it, and mx_pop brings the previous matrix back bit for bit. The
 * stack, the current matrix and the two hooks are global, so the fixture resets them around each
 * test. Its hooks collect error messages and can refuse memory on demand. Counting live blocks
 * shows whether the entries were given back.
 */
#include "geom/geom.h"
#include "geom_test_support.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The memory manager's refusal hook: the stack test runs it out of memory
// after `allocations_left` more blocks.
namespace {
int allocations_left = -1;  // below 0: no limit

// Returns 1 to refuse a block, whatever its size. A positive allowance is used up by one for each
// block; a negative one passes both tests and is never changed.
int refuse_when_spent(uint16_t) {
  if (allocations_left == 0) return 1;
  if (allocations_left > 0) --allocations_left;
  return 0;
}
}  // namespace

namespace {

using geom_test::describe;
using geom_test::same_bits;

// Kept outside the fixture because capture_error is a plain function with no object to store into.
std::vector<std::string> errors;
void capture_error(const char* message) { errors.emplace_back(message); }

class MatrixStack : public ::testing::Test {
 protected:
  // The block count is read last, after the reset has given back entries of an earlier test;
  // otherwise live_blocks() could go below zero. The limit is lifted before the refusing hook goes
  // in.
  void SetUp() override {
    mem_init();
    saved_error_hook = msg_error_hook;
    msg_error_hook = capture_error;
    errors.clear();
    allocations_left = -1;
    mem_refuse_hook = refuse_when_spent;
    mx_stack_reset();
    blocks_at_start = mem_live_blocks();
  }
  // The reset also gives back entries that a test left behind when an ASSERT ended it early.
  void TearDown() override {
    allocations_left = -1;
    mx_stack_reset();
    mem_refuse_hook = nullptr;
    msg_error_hook = saved_error_hook;
  }
  // Blocks taken since the test began and not yet given back.
  long live_blocks() const {
    // Both counts are made signed first, so giving back too much shows as a negative number
    // instead of a huge one.
    return static_cast<long>(mem_live_blocks()) - static_cast<long>(blocks_at_start);
  }
  std::size_t blocks_at_start = 0;
  MessageHook saved_error_hook = nullptr;
};

TEST_F(MatrixStack, ResetLeavesTheIdentityAndAnEmptyStack) {
  Placement p{1, 2, 3, 4, 0.5f, 0.1f};
  ASSERT_EQ(mx_push(&p), 1);
  ASSERT_EQ(mx_push(&p), 1);
  EXPECT_EQ(live_blocks(), 2);
  mx_stack_reset();
  EXPECT_EQ(matrix_stack, nullptr);
  EXPECT_EQ(live_blocks(), 0);  // every entry was given back
  EXPECT_TRUE(same_bits(current_matrix, Matrix{})) << describe(current_matrix);
  EXPECT_EQ(mx_is_general(), 0);
}

TEST_F(MatrixStack, PushesAndPopsNestBitForBit) {
  Placement outer{10, 20, 2, 2, 0.3f, 0};
  Placement inner{-1, 5, 1, -3, 1.2f, 0.2f};
  const Matrix start = current_matrix;

  ASSERT_EQ(mx_push(&outer), 1);
  const Matrix after_outer = current_matrix;
  Matrix expected_outer;
  // A push onto the empty stack must give the very bits of the placement's own matrix, not just a
  // close product.
  mx_from_placement(&outer, &expected_outer);
  EXPECT_TRUE(same_bits(after_outer, expected_outer)) << describe(after_outer);

  ASSERT_EQ(mx_push(&inner), 1);
  Point p{0.5f, -0.25f}, via_stack, via_outer, via_both;
  // The inner placement acts on the point first and the outer one on that result. The separate
  // steps round to float in between, hence the tolerance.
  xf_point(&p, &via_stack);
  Matrix inner_matrix;
  mx_from_placement(&inner, &inner_matrix);
  mx_transform_point(&inner_matrix, &p, &via_both);
  mx_transform_point(&expected_outer, &via_both, &via_outer);
  EXPECT_NEAR(via_stack.x, via_outer.x, 1e-4);
  EXPECT_NEAR(via_stack.y, via_outer.y, 1e-4);
  EXPECT_EQ(mx_is_general(), 1);  // the inner placement is skewed

  ASSERT_EQ(mx_pop(), 1);
  EXPECT_TRUE(same_bits(current_matrix, after_outer)) << describe(current_matrix);
  // The answer must follow the restored matrix: the outer placement has equal scales and no slant.
  EXPECT_EQ(mx_is_general(), 0);
  ASSERT_EQ(mx_pop(), 1);
  EXPECT_TRUE(same_bits(current_matrix, start)) << describe(current_matrix);
  EXPECT_EQ(matrix_stack, nullptr);
  EXPECT_EQ(live_blocks(), 0);

  EXPECT_EQ(mx_pop(), 0);  // nothing left to pop
  EXPECT_TRUE(same_bits(current_matrix, start));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MatrixStack, PushWithoutMemoryReportsAndChangesNothing) {
  Placement outer{10, 20, 2, 2, 0.3f, 0};
  Placement inner{1, 1, 1, 1, 0, 0};
  ASSERT_EQ(mx_push(&outer), 1);
  const Matrix before = current_matrix;
  MatrixStackEntry* const top = matrix_stack;

  allocations_left = 0;
  EXPECT_EQ(mx_push(&inner), 0);
  // The memory manager's message, then the stack's own.
  ASSERT_EQ(errors.size(), 2u);
  // The two texts differ only in the full stop, which tells the two reports apart.
  EXPECT_EQ(errors[0], "!!!! Out of memory.");
  EXPECT_EQ(errors[1], "!!!! Out of memory");
  EXPECT_TRUE(same_bits(current_matrix, before)) << describe(current_matrix);
  EXPECT_EQ(matrix_stack, top);

  allocations_left = -1;
  // Just the outer entry is there to pop, so the refused push left no half-made entry behind.
  EXPECT_EQ(mx_pop(), 1);
  EXPECT_EQ(mx_pop(), 0);
}

TEST_F(MatrixStack, EmptyStackCopiesExactly) {
  const Point points[] = {{1e30f, -1e30f}, {-0.0f, 1e-45f}, {3.25f, -7.5f}};
  for (const Point& in : points) {
    // The output starts with other values, so a call that writes nothing is noticed too.
    Point out{99, 99};
    xf_point(&in, &out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0) << in.x << ", " << in.y;
  }
  Placement in{1e30f, 2, -3, 4, 100.0f, -9};  // an angle far outside one turn stays as it is
  Placement out;
  xf_placement(&in, &out);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST_F(MatrixStack, OpenInstanceMapsThroughTheCurrentMatrix) {
  Placement instance{5, 5, 2, 2, static_cast<float>(GEOM_PI / 2), 0};
  ASSERT_EQ(mx_push(&instance), 1);
  Point p{1, 0};
  // Input and output are the same point. (1, 0) is doubled to (2, 0), turned to (0, 2) and shifted
  // to (5, 7).
  xf_point(&p, &p);
  EXPECT_NEAR(p.x, 5.0f, 1e-5);
  EXPECT_NEAR(p.y, 7.0f, 1e-5);
  Placement text{1, 0, 1, 1, 0, 0};
  xf_placement(&text, &text);
  EXPECT_NEAR(text.x, 5.0f, 1e-5);
  EXPECT_NEAR(text.y, 7.0f, 1e-5);
  EXPECT_FLOAT_EQ(text.sx, 2);
  EXPECT_FLOAT_EQ(text.angle, static_cast<float>(GEOM_PI / 2));

  // An identity placement still opens an instance: mapping goes through the
  // matrix, which is then a pure translation by zero.
  mx_stack_reset();
  Placement unit{0, 0, 1, 1, 0, 0};
  ASSERT_EQ(mx_push(&unit), 1);
  Point q{1e30f, 2};
  xf_point(&q, &q);
  EXPECT_EQ(q.x, 1e30f);
  EXPECT_EQ(q.y, 2.0f);
}

TEST_F(MatrixStack, DeepNestingUnwindsToTheStart) {
  Placement step{1, 0, 1, 1, 0.1f, 0};
  const Matrix start = current_matrix;
  // Each push moves along the axes already turned by the earlier ones, so step i points in
  // direction 0.1 * i and the first is unturned.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(mx_push(&step), 1) << "push " << i;
  Point origin{0, 0};
  xf_point(&origin, &origin);
  // 100 unit steps, each turned 0.1 further: the walk of a chord polygon.
  double x = 0, y = 0;
  for (int i = 0; i < 100; ++i) {
    x += std::cos(0.1 * i);
    y += std::sin(0.1 * i);
  }
  EXPECT_NEAR(origin.x, x, 1e-3);
  EXPECT_NEAR(origin.y, y, 1e-3);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(mx_pop(), 1) << "pop " << i;
  EXPECT_EQ(mx_pop(), 0);
  EXPECT_TRUE(same_bits(current_matrix, start));
  EXPECT_EQ(live_blocks(), 0);
}

}  // namespace
