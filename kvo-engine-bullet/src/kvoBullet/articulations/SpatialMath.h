#pragma once

// Plain three-vectors and three-by-three matrices for the articulated-body pass (FreeMotion.h):
// only the operations it needs, on doubles the compiler keeps in registers, with the symmetric
// matrices held by their six entries.

namespace kvoBullet::spatial {

struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec operator-(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec operator*(const Vec& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

inline Vec& operator+=(Vec& a, const Vec& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

inline double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A matrix by its rows.
struct Mat {
    Vec r[3];
};

inline Vec operator*(const Mat& m, const Vec& v)
{
    return {dot(m.r[0], v), dot(m.r[1], v), dot(m.r[2], v)};
}

// mᵀ v.
inline Vec transposeTimes(const Mat& m, const Vec& v)
{
    return m.r[0] * v.x + m.r[1] * v.y + m.r[2] * v.z;
}

// a bᵀ.
inline Mat timesTranspose(const Mat& a, const Mat& b)
{
    Mat out;
    for (int i = 0; i < 3; ++i) {
        out.r[i] = {dot(a.r[i], b.r[0]), dot(a.r[i], b.r[1]), dot(a.r[i], b.r[2])};
    }
    return out;
}

// The rotation of the unit quaternion (x, y, z, w).
inline Mat rotation(double x, double y, double z, double w)
{
    return {{{1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (x * z + y * w)},
             {2.0 * (x * y + z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - x * w)},
             {2.0 * (x * z - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (x * x + y * y)}}};
}

// A symmetric matrix.
struct Sym {
    double xx = 0.0;
    double yy = 0.0;
    double zz = 0.0;
    double xy = 0.0;
    double xz = 0.0;
    double yz = 0.0;
};

inline Vec operator*(const Sym& s, const Vec& v)
{
    return {s.xx * v.x + s.xy * v.y + s.xz * v.z, s.xy * v.x + s.yy * v.y + s.yz * v.z,
            s.xz * v.x + s.yz * v.y + s.zz * v.z};
}

inline Sym& operator+=(Sym& a, const Sym& b)
{
    a.xx += b.xx;
    a.yy += b.yy;
    a.zz += b.zz;
    a.xy += b.xy;
    a.xz += b.xz;
    a.yz += b.yz;
    return a;
}

inline Sym& operator-=(Sym& a, const Sym& b)
{
    a.xx -= b.xx;
    a.yy -= b.yy;
    a.zz -= b.zz;
    a.xy -= b.xy;
    a.xz -= b.xz;
    a.yz -= b.yz;
    return a;
}

// The symmetric part of a bᵀ + b aᵀ halved: a bᵀ where that is symmetric.
inline Sym symmetricOuter(const Vec& a, const Vec& b)
{
    return {a.x * b.x,
            a.y * b.y,
            a.z * b.z,
            0.5 * (a.x * b.y + a.y * b.x),
            0.5 * (a.x * b.z + a.z * b.x),
            0.5 * (a.y * b.z + a.z * b.y)};
}

inline Mat outer(const Vec& a, const Vec& b)
{
    return {{b * a.x, b * a.y, b * a.z}};
}

inline Mat& operator+=(Mat& a, const Mat& b)
{
    for (int i = 0; i < 3; ++i) {
        a.r[i] += b.r[i];
    }
    return a;
}

inline Mat& operator-=(Mat& a, const Mat& b)
{
    for (int i = 0; i < 3; ++i) {
        a.r[i] = a.r[i] - b.r[i];
    }
    return a;
}

// r diag(d) rᵀ.
inline Sym turned(const Mat& r, const Vec& d)
{
    const auto entry = [&](int i, int j) {
        return r.r[i].x * d.x * r.r[j].x + r.r[i].y * d.y * r.r[j].y + r.r[i].z * d.z * r.r[j].z;
    };
    return {entry(0, 0), entry(1, 1), entry(2, 2), entry(0, 1), entry(0, 2), entry(1, 2)};
}

} // namespace kvoBullet::spatial
