/*
 * Computes plane geometry: vector angles, crossings of lines, segments and boxes, ellipse axes,
 * grid and motion steps, and the thinning of integer polylines. The functions share no state and
 * write their results to storage the caller supplies. Both intersections rest on _GEO_Cross, the
 * ellipse axes are found as two angles that GEO_EllipsePoint turns into points, and GEO_SamplePath
 * feeds the step lengths of GEO_EaseSteps to GEO_StepPoints. Float inputs are worked on in double,
 * and the polyline reduction uses 128-bit integers.
 */
#include "foundation/GEO_Geometry.h"

#include <cmath>
#include <cstdlib>
#include <vector>

static constexpr double _GEO_Pi = 3.14159265358979323846;
static constexpr double _GEO_DegreesPerRadian = 57.29577951308232;
static constexpr double _GEO_RadiansPerDegree = 0.017453292;

// Gives the angle in radians, counted from 0 up to a full turn. The smaller component is always
// divided by the larger, so the quotient stays within -1 and 1 and a zero divisor cannot occur; a
// zero vector answers 0. For dy = -1, dx = 1, atan gives -pi/4 and the added turn makes it 7 pi/4,
// or 315 degrees.
static double _GEO_Angle(double dy, double dx)
{
    double ax = std::fabs(dx);
    double ay = std::fabs(dy);
    if (ay <= ax) {
        if (dx > 0) {
            double a = std::atan(dy / dx);
            return dy < 0 ? a + 2 * _GEO_Pi : a;
        }
        if (dx < 0)
            return std::atan(dy / dx) + _GEO_Pi;
        return 0.0;
    }
    double b = std::atan(dx / dy);
    return dy > 0 ? _GEO_Pi / 2 - b : 3 * _GEO_Pi / 2 - b;
}

float GEO_VectorAngle(float dy, float dx, int radians)
{
    double angle = _GEO_Angle(dy, dx);
    return static_cast<float>(radians ? angle : angle * _GEO_DegreesPerRadian);
}

// The parallel case shared by both intersections: 2 when the lines are one line and p1 lies
// strictly between p3 and p4, else 0. The position along the line is measured on x, or on y
// for a vertical line (measuring on x alone would call every vertical overlap "apart").
static int _GEO_Parallel(double d1x, double d1y, GeoPoint p1, GeoPoint p3, GeoPoint p4)
{
    // The cross product is the distance of p3 from the line multiplied by the length of p1-p2, so
    // the tolerance below tightens as that length grows.
    double cross = d1x * (p3.y - p1.y) - d1y * (p3.x - p1.x);
    if (std::fabs(cross) >= 1e-5)
        return 0;
    double t3, t4;
    if (d1x != 0) {
        t3 = (p3.x - p1.x) / d1x;
        t4 = (p4.x - p1.x) / d1x;
    } else if (d1y != 0) {
        t3 = (p3.y - p1.y) / d1y;
        t4 = (p4.y - p1.y) / d1y;
    } else {
        return 0;
    }
    // Opposite signs put p3 and p4 on either side of p1. With p1 at 0, direction (1, 0) and p3, p4
    // at x = -1 and 3, the places are -1 and 3 and the answer is 2; an end exactly on p1 gives 0.
    return (t3 < 0 && t4 > 0) || (t3 > 0 && t4 < 0) ? 2 : 0;
}

// Where the lines through p1-p2 and p3-p4 meet: their directions and `u`, the place of the
// crossing along p1-p2 (0 at p1, 1 at p2).
struct _GeoCrossing {
    double d1x, d1y, d2x, d2y;
    double u;
};

// Answers true with the crossing when the lines are not parallel; otherwise false with
// `parallel` holding what the intersections answer for parallel lines.
static bool _GEO_Cross(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4, _GeoCrossing& c, int& parallel)
{
    c.d1x = double(p2.x) - p1.x, c.d1y = double(p2.y) - p1.y;
    c.d2x = double(p4.x) - p3.x, c.d2y = double(p4.y) - p3.y;
    double den = c.d1x * c.d2y - c.d1y * c.d2x;
    // Only an exact zero counts as parallel, which also covers a pair of equal points; nearly
    // parallel lines go on to the division and may meet very far away.
    if (den == 0) {
        parallel = _GEO_Parallel(c.d1x, c.d1y, p1, p3, p4);
        return false;
    }
    // For (0,0)-(4,0) and (1,-1)-(1,1) the directions are (4,0) and (0,2), den is 8 and u is 2 / 8
    // = 0.25, so the crossing is (1,0).
    c.u = ((double(p3.x) - p1.x) * c.d2y - (double(p3.y) - p1.y) * c.d2x) / den;
    return true;
}

static void _GEO_PutCrossing(GeoPoint* out, GeoPoint p1, const _GeoCrossing& c)
{
    if (out) {
        out->x = static_cast<float>(p1.x + c.u * c.d1x);
        out->y = static_cast<float>(p1.y + c.u * c.d1y);
    }
}

// Treats both pairs as endless lines, so u may lie outside 0 to 1. The output is written only when
// the answer is 1.
int GEO_LineIntersect(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4)
{
    _GeoCrossing c;
    int parallel = 0;
    if (!_GEO_Cross(p1, p2, p3, p4, c, parallel))
        return parallel;
    _GEO_PutCrossing(out, p1, c);
    return 1;
}

int GEO_SegmentIntersect(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint p4)
{
    _GeoCrossing c;
    int parallel = 0;
    if (!_GEO_Cross(p1, p2, p3, p4, c, parallel))
        return parallel;
    const double u = c.u;
    if (u < 0 || u > 1)
        return 0;
    // v is the place of the crossing along p3-p4. When d2y is 0, d2x cannot be, because den was
    // not zero, so one of the two divisions is always possible. Both ends count as part of the
    // segment.
    double v = c.d2y == 0 ? (u * c.d1x - p3.x + p1.x) / c.d2x : (u * c.d1y - p3.y + p1.y) / c.d2y;
    if (v < 0 || v > 1)
        return 0;
    _GEO_PutCrossing(out, p1, c);
    return 1;
}

int GEO_SegmentCrossesBox(GeoPoint* out, GeoPoint p1, GeoPoint p2, GeoPoint c1, GeoPoint c2)
{
    // The box comes from two opposite corners in any order, and the other two are made by swapping
    // coordinates. The first side hit in the order of the list ends the search, so the point is
    // not necessarily the one nearest p1. A segment strictly inside touches no side and answers 0.
    const GeoPoint corner12{c1.x, c2.y};
    const GeoPoint corner21{c2.x, c1.y};
    const GeoPoint sides[4][2] = {{c1, corner12}, {c2, corner12}, {c1, corner21}, {c2, corner21}};
    for (const auto& side : sides)
        if (GEO_SegmentIntersect(out, p1, p2, side[0], side[1]) != 0)
            return 1;
    return 0;
}

// Sets one bit for each side the point lies beyond: 1 and 2 for x, 4 and 8 for y. A point on the
// edge counts as inside.
static int _GEO_Outcode(GeoPoint p, GeoPoint boxMin, GeoPoint boxMax)
{
    int code = 0;
    if (p.x < boxMin.x)
        code |= 1;
    if (p.x > boxMax.x)
        code |= 2;
    if (p.y < boxMin.y)
        code |= 4;
    if (p.y > boxMax.y)
        code |= 8;
    return code;
}

int GEO_SegmentBoxOutcode(GeoPoint p1, GeoPoint p2, GeoPoint boxMin, GeoPoint boxMax)
{
    int a = _GEO_Outcode(p1, boxMin, boxMax);
    int b = _GEO_Outcode(p2, boxMin, boxMax);
    // A shared bit puts both ends beyond the same side, so the segment cannot reach the box. The
    // answer 1 only means undecided: with a box from (0,0) to (10,10), the segment (-5,8)-(2,16)
    // has codes 1 and 8 and still misses it.
    if (a & b)
        return 0;
    if (a == 0 && b == 0)
        return 2;
    return 1;
}

void GEO_ConjugateAxisAngles(GeoPoint cdp1, GeoPoint cdp2, float* angle2, float* angle1)
{
    // The squared length of cdp1 cos t + cdp2 sin t varies with cos 2t by half the difference and
    // with sin 2t by the dot product. It therefore peaks where 2t is the angle of (difference, 2
    // dot), hence the halving below. For (1,0) and (0,2) that angle is 180, so the first axis is
    // at 90, which is cdp2.
    double dot = double(cdp1.x) * cdp2.x + double(cdp1.y) * cdp2.y;
    double difference = (double(cdp1.x) * cdp1.x + double(cdp1.y) * cdp1.y) -
                        (double(cdp2.x) * cdp2.x + double(cdp2.y) * cdp2.y);
    float first = 0.5f * GEO_VectorAngle(static_cast<float>(2 * dot), static_cast<float>(difference), 0);
    if (angle1)
        *angle1 = first;
    if (angle2)
        *angle2 = first + 90.0f;
}

void GEO_EllipsePoint(GeoPoint cdp1, GeoPoint cdp2, float angleDegrees, GeoPoint* out)
{
    if (!out)
        return;
    // The angle is the parameter of the conjugate pair, not the direction of the resulting point:
    // 0 gives cdp1 and 90 gives cdp2, whatever their directions.
    float s = 0, c = 0;
    GEO_SinCosDeg(angleDegrees, &s, &c);
    out->x = static_cast<float>(double(cdp2.x) * s + double(cdp1.x) * c);
    out->y = static_cast<float>(double(cdp2.y) * s + double(cdp1.y) * c);
}

void GEO_EllipseAxes(GeoPoint cdp1, GeoPoint cdp2, GeoPoint* axis1, GeoPoint* axis2)
{
    float angle1 = 0, angle2 = 0;
    GEO_ConjugateAxisAngles(cdp1, cdp2, &angle2, &angle1);
    // At the first angle the point's distance from the centre is largest: that is the first
    // (major) axis, the one whose length is the ellipse's first radius and whose angle is its
    // rotation; the second angle gives the minor axis.
    if (axis1)
        GEO_EllipsePoint(cdp1, cdp2, angle1, axis1);
    if (axis2)
        GEO_EllipsePoint(cdp1, cdp2, angle2, axis2);
}

int32_t GEO_ISqrt(int32_t n)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    if (n <= 2)
        return 1;
    // Newton's iteration must start no lower than the root, and then falls until it stops
    // shrinking. Halving down below 65536 shortens the descent and still stays at or above the
    // root of any 32-bit value. For 10 it goes 5, 3, and the next value is 3 again, so the answer
    // is 3.
    int32_t x = n >> 1;
    while (x >= 65536)
        x >>= 1;
    for (;;) {
        int32_t y = (n / x + x) >> 1;
        if (y >= x)
            return x;
        x = y;
    }
}

// The polyline reduction's products: differences of 32-bit coordinates need 33 bits, their
// squares and cross products up to 66, beyond 64-bit integers.
using _GEO_Wide = __int128;

// The same square root over the reduction's wide squared lengths.
static _GEO_Wide _GEO_ISqrtWide(_GEO_Wide n)
{
    if (n <= 0)
        return n < 0 ? -1 : 0;
    // The floating-point root may be off in either direction for large values, so the two loops
    // move it to the exact integer floor.
    _GEO_Wide x = static_cast<_GEO_Wide>(std::sqrt(static_cast<long double>(n)));
    while (x > 0 && x * x > n)
        --x;
    while ((x + 1) * (x + 1) <= n)
        ++x;
    return x;
}

void GEO_MakeMatrix(GeoPoint origin, float scaleX, float scaleY, float angleRadians, GeoMatrix* m)
{
    if (!m)
        return;
    double c = std::cos(angleRadians);
    double s = std::sin(angleRadians);
    // (a, b) is the x axis turned by the angle and scaled by scaleX, (c, d) the y axis scaled by
    // scaleY; the origin is stored unscaled as the translation.
    m->a = static_cast<float>(c * scaleX);
    m->b = static_cast<float>(s * scaleX);
    m->c = static_cast<float>(-s * scaleY);
    m->d = static_cast<float>(c * scaleY);
    m->e = origin.x;
    m->f = origin.y;
}

void GEO_SinCosDeg(float angleDegrees, float* sine, float* cosine)
{
    double a = angleDegrees;
    bool negative = a < 0;
    if (negative)
        a = -a;
    // Angles up to 405 need no reduction, since the last branch below measures from 360 and so
    // covers 315 to 405.
    if (a > 405)
        a = std::fmod(a, 360.0);
    double s, c;
    // Each branch takes the sine of the distance to the nearest axis, at most 45 degrees, and
    // derives the other value from it by a root whose sign the branch knows. Multiples of 90 thus
    // come out as exact zeros and ones.
    if (a < 45) {
        s = std::sin(a * _GEO_RadiansPerDegree);
        c = std::sqrt(1 - s * s);
    } else if (a < 135) {
        c = -std::sin((a - 90) * _GEO_RadiansPerDegree);
        s = std::sqrt(1 - c * c);
    } else if (a < 225) {
        s = -std::sin((a - 180) * _GEO_RadiansPerDegree);
        c = -std::sqrt(1 - s * s);
    } else if (a < 315) {
        c = std::sin((a - 270) * _GEO_RadiansPerDegree);
        s = -std::sqrt(1 - c * c);
    } else {
        s = std::sin((a - 360) * _GEO_RadiansPerDegree);
        c = std::sqrt(1 - s * s);
    }
    // Sine is odd and cosine even, so only the sine changes sign for a negative angle.
    if (negative)
        s = -s;
    if (sine)
        *sine = static_cast<float>(s);
    if (cosine)
        *cosine = static_cast<float>(c);
}

void GEO_BoundingBox(const GeoPoint* points, int count, float* minX, float* minY, float* maxX, float* maxY)
{
    // With no points the limits stay inverted, the minimum above the maximum, which a caller can
    // test for.
    float lowX = 3.4028235e38f, lowY = 3.4028235e38f;
    float highX = -3.4028235e38f, highY = -3.4028235e38f;
    for (int i = 0; points && i < count; ++i) {
        lowX = points[i].x < lowX ? points[i].x : lowX;
        lowY = points[i].y < lowY ? points[i].y : lowY;
        highX = points[i].x > highX ? points[i].x : highX;
        highY = points[i].y > highY ? points[i].y : highY;
    }
    if (minX)
        *minX = lowX;
    if (minY)
        *minY = lowY;
    if (maxX)
        *maxX = highX;
    if (maxY)
        *maxY = highY;
}

// One array of the grid: c cells whose step component is u, over a side component D.
static void _GEO_GridSteps(double u, double D, int c, float* out)
{
    // Spreads the whole units of D over c cells in steps of `whole` or one unit more. For D = 10
    // and c = 4, u is 2.5 and r is 0.5, giving 3, 2, 3, 2. Should rounding bring u just under a
    // whole number, say 2 for D = 10 and c = 5, then whole is 1 and r is 1, and every cell still
    // gets 2.
    double whole = std::trunc(u);
    double r = (std::fabs(std::trunc(D)) - std::fabs(whole) * c) / c;
    if (std::fabs(r) < 1e-5) {
        for (int i = 0; i < c; ++i)
            out[i] = static_cast<float>(whole);
        return;
    }
    double sign = u - 1e-5 < 0 ? -1.0 : 1.0;
    // A value no t can equal at the start, so the first cell always takes the extra unit.
    double previous = -32000;
    for (int i = 0; i < c; ++i) {
        double t = std::trunc(i * r);
        out[i] = static_cast<float>(t != previous ? whole + sign : whole);
        previous = t;
    }
}

int GEO_ParallelogramGrid(float x0, float y0, float x1, float y1, float x2, float y2, int n, int m, float* xs1,
                          float* ys1, float* xs2, float* ys2)
{
    double d1x = double(x1) - x0, d1y = double(y1) - y0;
    double d2x = double(x2) - x1, d2y = double(y2) - y1;
    // The cross product is the area of the parallelogram; points on one line span no grid. The
    // first pair of arrays needs room for n values, the second for m.
    if (std::fabs((double(y2) - y0) * d1x - (double(x2) - x0) * d1y) < 1e-7 || n <= 0 || m <= 0)
        return 0;
    if (!xs1 || !ys1 || !xs2 || !ys2)
        return 0;
    double s1 = std::sqrt(d1x * d1x + d1y * d1y) / n;
    double s2 = std::sqrt(d2x * d2x + d2y * d2y) / m;
    double a1 = GEO_VectorAngle(static_cast<float>(d1y), static_cast<float>(d1x), 1);
    double a2 = GEO_VectorAngle(static_cast<float>(d2y), static_cast<float>(d2x), 1);
    _GEO_GridSteps(std::cos(a1) * s1, d1x, n, xs1);
    _GEO_GridSteps(std::sin(a1) * s1, d1y, n, ys1);
    _GEO_GridSteps(std::cos(a2) * s2, d2x, m, xs2);
    _GEO_GridSteps(std::sin(a2) * s2, d2y, m, ys2);
    return 1;
}

void GEO_EaseSteps(float distance, float duration, float dt, int steps, float* out)
{
    if (steps <= 0 || !out)
        return;
    if (steps == 1) {
        out[0] = distance;
        return;
    }
    double L = distance;
    double half = duration / 2.0;
    // The acceleration is chosen so that half the distance is covered in half the duration. For
    // distance 8, duration 4, dt 1 and 4 steps, a is 2, the positions are 0, 1, 4 and the steps
    // become 1, 3, 3, 1.
    double a = L / (half * half);
    int q = static_cast<int>(std::trunc(steps / 2.0));
    std::vector<double> position(static_cast<size_t>(q) + 1);
    double time = 0;
    for (int i = 0; i <= q; ++i) {
        position[i] = 0.5 * a * time * time;
        time += dt;
    }
    std::vector<double> step(static_cast<size_t>(steps), 0.0);
    double sum = 0;
    for (int i = 0; i < q; ++i) {
        step[i] = position[i + 1] - position[i];
        sum += step[i];
    }
    if (q > 0)
        step[q - 1] += L / 2 - sum;  // the first half adds up to exactly half the distance
    double firstHalf = 0;
    for (int i = 0; i < q; ++i)
        firstHalf += step[i];
    if (steps % 2 == 1)
        step[q] = L - 2 * firstHalf;
    // The second half mirrors the first, so the motion slows down just as it sped up.
    for (int j = 0; j < q; ++j)
        step[steps - 1 - j] = step[j];
    for (int i = 0; i < steps; ++i)
        out[i] = static_cast<float>(step[i]);
}

void GEO_StepPoints(float angleRadians, const float* distances, int count, float x0, float y0, GeoPoint* out)
{
    if (!distances || !out)
        return;
    double c = std::cos(angleRadians);
    double s = std::sin(angleRadians);
    double travelled = 0;
    for (int i = 0; i < count; ++i) {
        // Each point is computed from the start and the running total in double, so the rounding
        // of one float point is not carried into the next.
        travelled += distances[i];
        out[i].x = static_cast<float>(x0 + c * travelled);
        out[i].y = static_cast<float>(y0 + s * travelled);
    }
}

int GEO_SamplePath(const GeoPoint* segments, int segmentCount, float duration, float dt, int maxPoints, GeoPoint* out,
                   int* count)
{
    if (count)
        *count = 0;
    if (!segments || !out || !count || segmentCount <= 0 || segmentCount > GEO_SAMPLE_MAX_SEGMENTS)
        return 0;
    std::vector<double> lengths(static_cast<size_t>(segmentCount));
    std::vector<double> angles(static_cast<size_t>(segmentCount));
    double total = 0;
    int lastWithShare = -1;
    // Segments are displacements, not positions: each one starts where the previous one ended, and
    // the path begins at (0,0).
    for (int i = 0; i < segmentCount; ++i) {
        double dx = segments[i].x, dy = segments[i].y;
        lengths[i] = std::sqrt(dx * dx + dy * dy);
        angles[i] = GEO_VectorAngle(segments[i].y, segments[i].x, 1);
        total += lengths[i];
        if (lengths[i] > 0)
            lastWithShare = i;
    }
    // Also keeps the shares below from being divided by a total of zero.
    if (total - 0.0001 < 0)
        return 0;
    // A step of 0, negative or not a number would make the step count meaningless.
    if (!(dt > 0) || !(duration > 0))
        return 0;
    double stepsTotal = std::trunc(double(duration) / dt);
    if (stepsTotal < 1 || stepsTotal > double(GEO_SAMPLE_MAX_SEGMENTS) * GEO_SAMPLE_MAX_STEPS)
        return 0;
    int N = static_cast<int>(stepsTotal);
    float x = 0, y = 0;
    int written = 0;
    int given = 0;
    std::vector<float> steps;
    for (int i = 0; i < segmentCount; ++i) {
        double share = lengths[i] / total;
        if (!(share > 0))
            continue;
        // Steps are shared out by length. With duration 10, dt 1 and three equal lengths, N is 10,
        // the first two segments get 3 steps each and the last gets the remaining 4.
        double time = duration * share;
        // The last segment with a share takes the steps left, so that every step is shown.
        int k = i == lastWithShare ? N - given : static_cast<int>(std::trunc(time / dt));
        if (k < 0)
            k = 0;
        if (k > GEO_SAMPLE_MAX_STEPS)
            return 0;  // more than the working buffers hold
        if (written + k > maxPoints)
            return 0;
        steps.assign(static_cast<size_t>(k), 0.0f);
        GEO_EaseSteps(static_cast<float>(lengths[i]), static_cast<float>(time), dt, k, steps.data());
        GEO_StepPoints(static_cast<float>(angles[i]), steps.data(), k, x, y, out + written);
        // A segment too short for a single step leaves the position alone, so the next one starts
        // from the last point written.
        if (k > 0) {
            x = out[written + k - 1].x;
            y = out[written + k - 1].y;
        }
        written += k;
        given += k;
    }
    *count = written;
    return 1;
}

int GEO_ReducePolyline(GeoIntPoint* points, int count, double tolerance)
{
    if (!points || count < 2)
        return count < 0 ? 0 : count;
    const double t = std::fabs(tolerance);
    const double t2 = t * t;
    std::vector<int> kept;
    kept.push_back(0);
    int anchor = 0;
    // Every product below is taken wide: coordinates far apart overflow 32 bits, and those
    // spanning the whole 32-bit range overflow 64.
    auto squared = [&](int from, int to) {
        _GEO_Wide dx = _GEO_Wide(points[to].x) - points[from].x;
        _GEO_Wide dy = _GEO_Wide(points[to].y) - points[from].y;
        return dx * dx + dy * dy;
    };
    for (;;) {
        // Points within the tolerance of the anchor are too close to give a direction; the first
        // one beyond it sets the axis of the corridor. If none is left, only the final point is
        // still to be added.
        int d = anchor + 1;
        while (d < count && !(static_cast<double>(squared(anchor, d)) > t2))
            ++d;
        if (d >= count)
            break;
        _GEO_Wide dx = _GEO_Wide(points[d].x) - points[anchor].x;
        _GEO_Wide dy = _GEO_Wide(points[d].y) - points[anchor].y;
        // L is at least 1, because the squared distance of d is an integer above t2, so the
        // divisions by it are possible.
        _GEO_Wide L = _GEO_ISqrtWide(dx * dx + dy * dy);
        _GEO_Wide farthest = L;
        int farthestIndex = d;
        int next = -1;
        for (int p = d + 1; p < count; ++p) {
            _GEO_Wide ex = _GEO_Wide(points[p].x) - points[anchor].x;
            _GEO_Wide ey = _GEO_Wide(points[p].y) - points[anchor].y;
            _GEO_Wide pd, ad;
            if (dx != 0) {
                // pd is the offset across the axis and ad the distance along it, both in whole
                // units. The second formula divides by dx, which is why a vertical axis is handled
                // separately.
                pd = (ey * dx - ex * dy) / L;
                ad = (pd * dy + ex * L) / dx;
            } else {
                pd = dy < 0 ? -ex : ex;
                ad = dy < 0 ? -ey : ey;
            }
            if (static_cast<double>(pd < 0 ? -pd : pd) > t) {
                next = p - 1;  // p leaves the corridor
                break;
            }
            // Keeping the farthest point preserves the tip of a reversal: for x = 0, 10, 4 on one
            // line with tolerance 1, the 4 lies below 10 - 1, so the point at 10 is kept.
            if (static_cast<double>(ad) < static_cast<double>(farthest) - t) {
                next = farthestIndex;  // the path turns back
                break;
            }
            if (ad > farthest) {
                farthest = ad;
                farthestIndex = p;
            }
        }
        if (next < 0)
            break;
        // `next` is at least d and so beyond the anchor, which makes every round advance and the
        // loop end.
        kept.push_back(next);
        anchor = next;
    }
    if (kept.back() != count - 1)
        kept.push_back(count - 1);
    // The kept indexes rise strictly, so kept[i] is never below i and copying forward in place
    // overwrites no point still needed.
    for (size_t i = 0; i < kept.size(); ++i)
        points[i] = points[kept[i]];
    return static_cast<int>(kept.size());
}
