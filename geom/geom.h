// geom.h: the geometry kernel: affine 2-D matrices with coefficient classes,
// the matrix stack that symbol instances nest through, and the angle and
// distance functions shared by the transform code, the entity extents and the
// arc renderer.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
// Angles are radians, counter-clockwise positive; a normalised angle lies in
// [0, 2 pi). Stored coordinates are floats; everything is computed in double
// precision and rounded to single precision where the result is a point.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// A point of the drawing, in drawing units.
struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Where and how an object (marker, text, symbol instance) is placed: its
// insertion point, its scale along the local x and y axes (for texts the
// character width and height), the rotation of the local x axis and the tilt
// of the local y axis away from the perpendicular, towards +x. 24 bytes, the
// layout of the drawing file.
struct Placement {
  float x = 0.0f;
  float y = 0.0f;
  float sx = 0.0f;
  float sy = 0.0f;
  float angle = 0.0f;
  float slant = 0.0f;
};
static_assert(sizeof(Placement) == 24, "a placement is six floats");

// An affine map x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12, with the
// class of each linear coefficient and shape flags kept in `flags`. A
// default-constructed matrix is the identity (as mx_identity leaves it).
struct Matrix {
  double m00 = 1.0, m01 = 0.0, m02 = 0.0;
  double m10 = 0.0, m11 = 1.0, m12 = 0.0;
  double scale = 1.0;   // uniform scale factor; valid while MX_SIMILAR is set
  double angle = 0.0;   // rotation, radians; valid while MX_SIMILAR is set
  uint16_t flags = 0x0741;  // MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR, m00 and m11 one
};

// Coefficient classes, two bits per linear coefficient.
constexpr uint16_t COEF_ZERO = 0;       // exactly 0.0
constexpr uint16_t COEF_ONE = 1;        // exactly 1.0
constexpr uint16_t COEF_GENERAL = 2;    // any other value
constexpr uint16_t COEF_MINUS_ONE = 3;  // exactly -1.0
constexpr uint16_t COEF_MASK = 0x0003;

// Bit position of each coefficient's class in Matrix::flags.
constexpr int COEF_SHIFT_M00 = 0;
constexpr int COEF_SHIFT_M01 = 2;
constexpr int COEF_SHIFT_M10 = 4;
constexpr int COEF_SHIFT_M11 = 6;
constexpr uint16_t COEF_CLASS_BITS = 0x00ff;

// Shape flags.
constexpr uint16_t MX_IDENTITY = 0x0100;        // mapping changes nothing
constexpr uint16_t MX_TRANSLATE_ONLY = 0x0200;  // the linear part is the identity
constexpr uint16_t MX_SIMILAR = 0x0400;   // linear part = scale x rotation(angle) [x mirror]
constexpr uint16_t MX_ROTATED = 0x0800;   // a rotation other than 0 was applied
constexpr uint16_t MX_SCALED = 0x1000;    // mx_from_placement: scale not 1 or not uniform
constexpr uint16_t MX_MIRRORED = 0x2000;  // the map reverses orientation

static_assert((MX_IDENTITY | MX_TRANSLATE_ONLY | MX_SIMILAR | (COEF_ONE << COEF_SHIFT_M00) |
               (COEF_ONE << COEF_SHIFT_M11)) == 0x0741,
              "the default Matrix carries the identity's flags");

// The class of one coefficient; `shift` is one of the COEF_SHIFT_ values.
inline uint16_t mx_coef_class(const Matrix* m, int shift) {
  return static_cast<uint16_t>((m->flags >> shift) & COEF_MASK);
}

// One saved matrix of the stack; `below` links to the entry under it.
struct MatrixStackEntry {
  MatrixStackEntry* below = nullptr;
  Matrix saved;
};

// ---------------------------------------------------------------------------
// Matrix operations (the matrix is changed in place)
// ---------------------------------------------------------------------------

// Recomputes the four coefficient classes from the coefficients, exactly.
void mx_classify(Matrix* m);
void mx_identity(Matrix* m);
// m becomes the map of the placement: p -> T(R(K(S(p)))).
void mx_from_placement(const Placement* placement, Matrix* m);

// Each composes one elementary map T onto m on the local side: afterwards m
// maps p to m(T(p)).
void mx_translate(Matrix* m, Point p);
void mx_scale(Matrix* m, double s);
void mx_rotate(Matrix* m, double a);
void mx_scale_xy(Matrix* m, double sx, double sy);
// Tilts the local y axis by `slant` towards +x, keeping its length.
void mx_skew(Matrix* m, double slant);
// The linear part L of m becomes L x r (r row-major); the translation stays.
void mx_mul_linear(Matrix* m, const double r[2][2]);
// Composes a whole placement onto m on the local side.
void mx_apply_placement(Matrix* m, const Placement* placement);

// n becomes m.n (p -> m(n(p))). Only the six coefficients of n change; its
// flags, scale and angle are left to the caller.
void mx_compose(Matrix* n, const Matrix* m);
// Writes the placement that m represents.
void mx_decompose(const Matrix* m, Placement* placement);

// Maps one point; `in` and `out` may be the same. Never multiplies by a
// coefficient of class zero, one or minus one.
void mx_transform_point(const Matrix* m, const Point* in, Point* out);
// Maps a whole placement; `in` and `out` may be the same.
void mx_transform_placement(const Matrix* m, const Placement* in, Placement* out);

// ---------------------------------------------------------------------------
// The matrix stack (symbol instances nest through it)
// ---------------------------------------------------------------------------

// The run-time state of geom/: the matrix in force, and the saved matrices
// (null when no symbol instance is open; then current_matrix is the
// identity).
struct GeomState {
  Matrix current_matrix;
  MatrixStackEntry* matrix_stack = nullptr;
};
inline GeomState geom_state;
inline Matrix& current_matrix = geom_state.current_matrix;
inline MatrixStackEntry*& matrix_stack = geom_state.matrix_stack;

// The reset of geom/: current_matrix becomes the identity and every stack
// entry is freed.
void mx_stack_reset();
// Saves current_matrix and composes the placement onto it. 0 (reported as
// "!!!! Out of memory", nothing changed) when no entry could be allocated.
int mx_push(const Placement* placement);
// Restores the last saved matrix; 0 when the stack was empty.
int mx_pop();
// Maps through current_matrix; with an empty stack the input is copied
// exactly. `in` and `out` may be the same.
void xf_point(const Point* in, Point* out);
void xf_placement(const Placement* in, Placement* out);
// 1 when current_matrix is not a similarity (shapes must be mapped point by
// point), else 0.
int mx_is_general();

// ---------------------------------------------------------------------------
// Angle and distance math
// ---------------------------------------------------------------------------

constexpr double GEOM_PI = 3.141592653589793;
constexpr double GEOM_HALF_PI = 1.5707963267948966;
constexpr double GEOM_TWO_PI = 6.283185307179586;

// Direction of the vector (dx, dy) in [0, 2 pi); the direction of (0, 0) is 0.
double vector_angle(double dy, double dx);
// The angle brought into [0, 2 pi).
double normalize_angle(double a);
double distance_squared(Point p1, Point p2);
double hypotenuse(double dx, double dy);
// 1 when both coordinates are exactly equal, else 0.
int points_equal(Point p1, Point p2);

// Arcs are given by centre, radius, start angle and signed sweep (positive
// counter-clockwise), as an arc entity stores them.
//
// 1 when `a` lies strictly inside the sweep from `start`; the start and end
// angles themselves are not inside.
int angle_in_arc(double a, double start, double sweep);
// The points at the start angle and at start + sweep.
void arc_end_points(double cx, double cy, double radius, double start, double sweep,
                    Point* start_point, Point* end_point);
