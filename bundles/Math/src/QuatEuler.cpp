// Euler angles to quaternions. The order code packs, from bit 0 up: the frame (0 static,
// 1 rotating), repetition, parity (0 even, 1 odd) and, in bits 3 and 4, the inner axis
// (0 x, 1 y, 2 z); the 24 named kernels pass their angles unchanged with their own code.

#include "velmora/Math/Quat.h"

#include <array>
#include <cmath>
#include <utility>

namespace velmora::Math {

// The angle-to-quaternion conversion of Shoemake's "Euler Angle Conversion" (Graphics Gems IV),
// entirely in double precision.
std::shared_ptr<Quat> Quat::from_euler_angles_ordered(double t1, double t2, double t3, int order)
{
    // Bits above bit 4 are ignored. Code 13, binary 01101, splits into frame 1, repetition 0,
    // parity 1 and inner axis 1.
    const int frame = order & 1;
    const int repetition = (order >> 1) & 1;
    const int parity = (order >> 2) & 1;
    const int inner = (order >> 3) & 3;
    // Two bits can hold 3, which is no axis; safe maps it to x, so codes 24 to 31 act like 0 to 7.
    // next repeats its first entry because both index sums below can reach 3 when i is 2.
    constexpr std::array<int, 4> safe = {0, 1, 2, 0};
    constexpr std::array<int, 4> next = {1, 2, 0, 1};
    const int i = safe[inner];
    // Even parity follows the cycle x, y, z and odd parity runs against it: code 0 gives i, j, k =
    // 0, 1, 2, code 4 gives 0, 2, 1 and code 21 gives 2, 1, 0.
    const int j = next[i + parity];
    const int k = next[i + 1 - parity];
    // Turns about rotating axes equal the same turns about static axes in reverse order, so
    // swapping the outer angles lets one set of formulas serve both frames. It must precede the
    // halving, which reads t1 and t3.
    if (frame == 1) {
        std::swap(t1, t3);
    }
    // This negation pairs with that of a[j] at the end. For a lone middle turn the two cancel and
    // leave a[j] = sin(t2 / 2); only the mixed terms change sign. Either one alone would reverse
    // the middle turn.
    if (parity == 1) {
        t2 = -t2;
    }
    const double ti = t1 * 0.5;
    const double tj = t2 * 0.5;
    const double th = t3 * 0.5;
    const double ci = std::cos(ti);
    const double cj = std::cos(tj);
    const double ch = std::cos(th);
    const double si = std::sin(ti);
    const double sj = std::sin(tj);
    const double sh = std::sin(th);
    const double cc = ci * ch;
    const double cs = ci * sh;
    const double sc = si * ch;
    const double ss = si * sh;
    std::array<double, 3> a{};
    double w = 0.0;
    // The outer turns share axis i. With t2 = 0 this leaves a[i] = sin((t1 + t3) / 2) and w =
    // cos((t1 + t3) / 2), so only their sum counts.
    if (repetition == 1) {
        a[i] = cj * (cs + sc);
        a[j] = sj * (cc + ss);
        a[k] = sj * (cs - sc);
        w = cj * (cc - ss);
    } else {
        // Three distinct axes, with the turn about i applied first. Code 0 with angles (pi/2, 0,
        // 0) gives a[0] = w = 0.7071 and zeros elsewhere.
        a[i] = cj * sc - sj * cs;
        a[j] = cj * ss + sj * cc;
        a[k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (parity == 1) {
        a[j] = -a[j];
    }
    return from_xyzw(a[0], a[1], a[2], w);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xyzs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 0);
}

// Differs from xyzs in the frame bit alone, so zyxr(a, b, c) equals xyzs(c, b, a).
std::shared_ptr<Quat> Quat::from_euler_angles_zyxr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 1);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xyxs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 2);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xyxr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 3);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xzys(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 4);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yzxr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 5);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xzxs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 6);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xzxr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 7);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yzxs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 8);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xzyr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 9);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yzys(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 10);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yzyr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 11);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yxzs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 12);
}

// In a rotating order the inner axis is the last letter of the name, here y, because the outer
// angles are swapped.
std::shared_ptr<Quat> Quat::from_euler_angles_zxyr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 13);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yxys(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 14);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yxyr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 15);
}

std::shared_ptr<Quat> Quat::from_euler_angles_zxys(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 16);
}

std::shared_ptr<Quat> Quat::from_euler_angles_yxzr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 17);
}

std::shared_ptr<Quat> Quat::from_euler_angles_zxzs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 18);
}

std::shared_ptr<Quat> Quat::from_euler_angles_zxzr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 19);
}

std::shared_ptr<Quat> Quat::from_euler_angles_zyxs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 20);
}

std::shared_ptr<Quat> Quat::from_euler_angles_xyzr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 21);
}

std::shared_ptr<Quat> Quat::from_euler_angles_zyzs(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 22);
}

// Code 23 sets frame, repetition and parity together with inner axis z, so i, j, k = 2, 1, 0.
std::shared_ptr<Quat> Quat::from_euler_angles_zyzr(double t1, double t2, double t3)
{
    return from_euler_angles_ordered(t1, t2, t3, 23);
}

} // namespace velmora::Math
