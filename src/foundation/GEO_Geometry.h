// Plane geometry helpers: vector angles, line and segment intersections, segment-against-box
// tests, the principal axes of an ellipse given by conjugate diameters, an integer square root,
// 2x3 matrices, sine and cosine in degrees, bounding boxes, the integer cell grid of a
// parallelogram, timed path sampling for animation and polyline reduction. All functions are
// pure; coordinates are single-precision, intermediate arithmetic double precision.
#pragma once

#include <cstdint>

// A point (or a vector).
struct GeoPoint {
    float x;  // x coordinate
    float y;  // y coordinate
};

// An integer point.
struct GeoIntPoint {
    int32_t x;  // x coordinate
    int32_t y;  // y coordinate
};

// A 2x3 matrix: x' = a*x + c*y + e, y' = b*x + d*y + f.
struct GeoMatrix {
    float a, b, c, d, e, f;  // the six coefficients
};

constexpr int GEO_SAMPLE_MAX_SEGMENTS = 1000;  // segments GEO_SamplePath takes at most
constexpr int GEO_SAMPLE_MAX_STEPS = 1000;     // steps per segment GEO_SamplePath takes at most

// The angle of (dx, dy) in [0, 2*pi) when radians is non-zero, else in degrees [0, 360); (0, 0) gives 0.
float GEO_VectorAngle(float dy, float dx, int radians);
// Intersection of the infinite lines p1p2 and p3p4: 1 crossing (out, when given, receives it),
// 2 collinear with p1 strictly between p3 and p4, 0 otherwise.
int GEO_LineIntersect(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4);
// The same for the segments: 1 only when the crossing lies on both (out receives it), 2 and 0 as above.
int GEO_SegmentIntersect(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4);
// 1 when the segment p1p2 meets a side of the box with opposite corners c1 and c2 (out holds the
// crossing when that side crossed it at one point), else 0.
int GEO_SegmentCrossesBox(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint c1, GeoPoint c2);
// 0 when both ends lie outside on one common side, 2 when both lie inside (borders included), else 1.
int GEO_SegmentBoxOutcode(GeoPoint p1, GeoPoint p2, GeoPoint boxMin, GeoPoint boxMax);
// The principal semi-axes of the ellipse with conjugate semi-diameters cdp1 and cdp2: axis1 is
// the major axis (the point at the first axis angle), axis2 the minor one, so that (4, 0) and
// (0, 2) give axis1 (4, 0) and axis2 (0, 2) (first radius 4, rotation 0).
void GEO_EllipseAxes(GeoPoint cdp1, GeoPoint cdp2, GeoPoint* axis1, GeoPoint* axis2);
// The two axis angles in degrees: angle1 = half the angle of (|cdp1|^2 - |cdp2|^2, 2 cdp1.cdp2), angle2 = angle1 + 90.
void GEO_ConjugateAxisAngles(GeoPoint cdp1, GeoPoint cdp2, float* angle2, float* angle1);
// The ellipse point at the parameter angle (degrees): cdp2 * sin + cdp1 * cos.
void GEO_EllipsePoint(GeoPoint cdp1, GeoPoint cdp2, float angleDegrees, GeoPoint* out);
int32_t GEO_ISqrt(int32_t n);   // floor of the square root; -1 for a negative n
// {cos*scaleX, sin*scaleX, -sin*scaleY, cos*scaleY, origin.x, origin.y}.
void GEO_MakeMatrix(GeoPoint origin, float scaleX, float scaleY, float angleRadians, GeoMatrix* m);
void GEO_SinCosDeg(float angleDegrees, float* sine, float* cosine);  // sine and cosine of an angle in degrees, by octants
// The bounds of count points; a count below 1 leaves min at 3.4028235e38 and max at its negative.
void GEO_BoundingBox(const GeoPoint* points, int count, float* minX, float* minY, float* maxX, float* maxY);
// Per-cell integer steps of the parallelogram P0 (x0, y0), P1 (x1, y1), P2 (x2, y2): side P0P1 cut
// into n cells (xs1, ys1: n entries each), side P1P2 into m cells (xs2, ys2: m entries each).
// 1 done; 0 (nothing written) for collinear points or n or m below 1.
int GEO_ParallelogramGrid(float x0, float y0, float x1, float y1, float x2, float y2, int n, int m, float* xs1,
                          float* ys1, float* xs2, float* ys2);
// The k eased steps (accelerate, then decelerate) that cross a distance in a duration with time step dt.
void GEO_EaseSteps(float distance, float duration, float dt, int steps, float* out);
// Point i is (x0, y0) moved along the angle by the sum of distances 0..i.
void GEO_StepPoints(float angleRadians, const float* distances, int count, float x0, float y0, GeoPoint* out);
// Timed samples along a path of vectors: duration / dt steps shared by length among the vectors
// (the last taking what is left), eased per vector, written as points from (0, 0). 1 with the
// points in out and their number in *count; 0 for a path shorter than 0.0001, no step, more than
// maxPoints points, or more segments or steps per segment than GEO_SAMPLE_MAX_* allow.
int GEO_SamplePath(const GeoPoint* segments, int segmentCount, float duration, float dt, int maxPoints, GeoPoint* out,
                   int* count);
// Reduces the integer polyline in place within the distance tolerance; keeps the first and the
// last point and answers the new count (count itself when below 2).
int GEO_ReducePolyline(GeoIntPoint* points, int count, double tolerance);
