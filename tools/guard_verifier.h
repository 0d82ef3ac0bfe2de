// Exhaustive-style check of the guarded SIMD kernels against the x87: random
// and adversarial inputs (values next to midpoints between doubles, every
// exponent range, signs, zeros, subnormals, infinities, NaN), compared bit
// for bit. The verifier program runs it at 10^9 cases per kernel and road;
// the tests run a short slice of the same streams.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "roads/uRoad.h"
#include "grid/uDbl3D.h"
#include "kernels/uRoadKernels.h"
#include "guard_batches.h"

namespace guard_verifier {

enum class TKernel { Normalize, Cell, VertexSum };
inline constexpr TKernel AllKernels[] = {TKernel::Normalize, TKernel::Cell, TKernel::VertexSum};

inline const char* KernelName(TKernel K) {
  switch (K) {
    case TKernel::Normalize: return "normalize";
    case TKernel::Cell: return "cell";
    case TKernel::VertexSum: return "vertex-sum";
  }
  return "?";
}

struct TResult {
  std::uint64_t Cases = 0;
  std::uint64_t Mismatches = 0;
  std::uint64_t OnX87 = 0;  // lanes (cells) the guard sent back
  std::string FirstMismatch;
};

// splitmix64: a small generator whose streams are cheap to split.
struct TRandom {
  std::uint64_t State;
  explicit TRandom(std::uint64_t Seed) : State(Seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double Sign() { return (Next() & 1) ? -1.0 : 1.0; }
  // A significand in [1, 2) scaled by 2^e.
  double Scaled(int e) { return std::ldexp(1.0 + Unit(), e); }
  // Any bit pattern: every exponent, subnormals, zeros, infinities, NaN.
  double AnyBits() {
    const std::uint64_t b = Next();
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  }
  // Mostly finite values over the whole exponent range, with zeros,
  // subnormals and the odd non-finite value.
  double Wide() {
    switch (Below(16)) {
      case 0: return Sign() * 0.0;
      case 1: return Sign() * std::ldexp(Unit(), -1022 - Below(52));  // subnormal
      case 2: return AnyBits();
      default: return Sign() * Scaled(Below(2046) - 1022);
    }
  }
};

inline double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

inline bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// --- Normalize ---------------------------------------------------------

inline std::uint64_t InverseMod2_64(std::uint64_t m) {  // m odd
  std::uint64_t x = m;
  for (int i = 0; i < 6; ++i) x *= 2 - m * x;
  return x;
}

// A double next to x: up to 4 steps either way.
inline double Near(TRandom& R, double x) {
  for (int k = R.Below(9) - 4; k != 0; k += k > 0 ? -1 : 1) x = std::nextafter(x, k > 0 ? INFINITY : -INFINITY);
  return x;
}

// Vectors for Normalize: mostly inside the range its proof covers (every
// component 0 or of magnitude in [2^-300, 2^300]), a quarter scaled beyond it.
inline TDbl3D NormalizeCase(TRandom& R) {
  const int Scale = R.Below(4) == 0 ? R.Below(801) - 400 : R.Below(401) - 200;
  TDbl3D V{};
  switch (R.Below(7)) {
    case 0:  // whole range, specials included
      V = {R.Wide(), R.Wide(), R.Wide()};
      break;
    case 1:  // ordinary vectors, one of them often with zero components
      V = {R.Sign() * R.Scaled(R.Below(60) - 30), R.Sign() * R.Scaled(R.Below(60) - 30),
           R.Below(4) == 0 ? 0.0 : R.Sign() * R.Scaled(R.Below(60) - 30)};
      break;
    case 2: {  // length next to a midpoint: x^2 + y^2 close to (r + ulp / 2)^2
      const double r = R.Scaled(0);
      double y = std::sqrt(r * Ulp(r));
      for (int k = R.Below(9) - 4; k != 0; k += k > 0 ? -1 : 1) y = std::nextafter(y, k > 0 ? 2.0 : 0.0);
      V = {r, y, R.Below(2) ? 0.0 : std::ldexp(R.Unit(), -60)};
      break;
    }
    case 3: {  // quotient next to a midpoint: c / L = M / 2^54 - j / (2^54 L), M odd
      const std::uint64_t Mask = (std::uint64_t{1} << 54) - 1;
      const std::uint64_t M = (std::uint64_t{1} << 53) | (R.Next() & Mask) | 1u;
      const std::uint64_t j = 1 + R.Below(1 << 20);
      const std::uint64_t L = (j * InverseMod2_64(M)) & Mask;
      if (L < (std::uint64_t{1} << 52) || L >= (std::uint64_t{1} << 53)) {
        V = {R.Scaled(0), R.Scaled(0), R.Scaled(0)};
        break;
      }
      const unsigned __int128 Product = static_cast<unsigned __int128>(M) * L - j;
      const double c = static_cast<double>(static_cast<std::uint64_t>(Product >> 54));
      const double Ld = static_cast<double>(L);
      const double y = std::sqrt(static_cast<double>(static_cast<long double>(Ld) * Ld -
                                                     static_cast<long double>(c) * c));
      V = {c, y, 0.0};
      break;
    }
    case 4:  // small integers: exact lengths, ties, signed zeros
      V = {double(R.Below(17) - 8), double(R.Below(17) - 8), double(R.Below(17) - 8)};
      break;
    case 5:  // components of very different sizes
      V = {R.Sign() * R.Scaled(R.Below(600) - 300), R.Sign() * R.Scaled(R.Below(600) - 300),
           R.Sign() * R.Scaled(R.Below(600) - 300)};
      break;
    default: {  // at the edges of the range, unscaled: 2^-300 and 2^300 give or take a few steps
      const double Edge = R.Below(2) ? 0x1.0p-300 : 0x1.0p+300;
      V = {Near(R, Edge), R.Below(2) ? Near(R, Edge) : R.Scaled(R.Below(40) - 20), R.Below(3) == 0 ? 0.0 : Near(R, Edge)};
      if (R.Below(2)) std::swap(V.x, V.y);
      return V;
    }
  }
  if (R.Below(2)) std::swap(V.x, V.z);
  if (R.Below(2)) std::swap(V.y, V.z);
  V.x = std::ldexp(V.x * R.Sign(), Scale);
  V.y = std::ldexp(V.y * R.Sign(), Scale);
  V.z = std::ldexp(V.z * R.Sign(), Scale);
  return V;
}

// --- Cells -------------------------------------------------------------

// A value no point of a cell row may hold (the rows' range is +-0 or
// magnitudes in [2^-200, 2^200]), or one just inside it.
inline double AtTheEdge(TRandom& R) {
  switch (R.Below(8)) {
    case 0: return NAN;
    case 1: return R.Sign() * INFINITY;
    case 2: return R.Sign() * 1e300;
    case 3: return R.Sign() * 4e-320;  // subnormal
    case 4: return R.Sign() * Near(R, 0x1.0p+200);
    case 5: return R.Sign() * Near(R, 0x1.0p-200);
    case 6: return -0.0;
    default: return R.Sign() * std::ldexp(R.Unit(), -R.Below(300));
  }
}

// Two neighbouring rows of Count + 1 points.
inline void CellRows(TRandom& R, int Count, TDbl3D* Here, TDbl3D* Next) {
  const int Mode = R.Below(9);
  // Tiny but normal coordinates: the guards' error terms and bounds fall far
  // below the smallest normal double, where the x87 underflows nowhere.
  const int Tiny = -900 - R.Below(115);
  const double Step = std::ldexp(1.0, R.Below(40) - 20);
  const double Bump = std::ldexp(1.0, R.Below(60) - 50);
  for (int v = 0; v <= Count; ++v) {
    for (int Row = 0; Row < 2; ++Row) {
      TDbl3D& P = Row == 0 ? Here[v] : Next[v];
      switch (Mode) {
        case 0:  // a smooth surface, nudged
          P = {Row * Step + Bump * R.Sign() * R.Unit(), v * Step + Bump * R.Sign() * R.Unit(),
               std::sin(0.01 * v + Row) * Step * 8 + Bump * R.Unit()};
          break;
        case 1:  // a tube-like ring: exact zeros in the difference of its rows
          P = {std::cos(0.1 * Row), std::sin(0.1 * Row), -Step * v};
          break;
        case 2:  // random points
          P = {R.Sign() * R.Scaled(R.Below(40) - 20), R.Sign() * R.Scaled(R.Below(40) - 20),
               R.Sign() * R.Scaled(R.Below(40) - 20)};
          break;
        case 3:  // coincident and collinear corners
          P = {double(R.Below(3)), R.Sign() * double(R.Below(3)) * (v & 1), R.Sign() * 0.0};
          break;
        case 4:  // a smooth surface at a tiny scale, cell differences inexact
          P = {std::ldexp(Row + 0.3 * R.Sign() * R.Unit(), Tiny), std::ldexp(v + 0.3 * R.Sign() * R.Unit(), Tiny),
               std::ldexp(std::sin(0.01 * v + Row) + 0.3 * R.Unit(), Tiny)};
          break;
        case 5:  // anything
          P = {R.Wide(), R.Wide(), R.Wide()};
          break;
        case 6: {  // a smooth surface next to either end of the rows' range
          const int Edge = R.Below(2) ? 199 : -199 - R.Below(2);
          P = {std::ldexp(1 + Row * 0x1.0p-20 + Bump * R.Unit(), Edge), std::ldexp(1 + v * 0x1.0p-20, Edge + R.Below(2)),
               R.Sign() * std::ldexp(1 + std::sin(0.01 * v + Row) * 0x1.0p-10, Edge)};
          break;
        }
        case 7:  // a surface through the origin: every coordinate changes sign, differences of opposite signs tie
          P = {(Row - 0.5) * Step + Bump * R.Sign() * R.Unit(), (v - Count / 2 + 0.37) * Step,
               std::sin(0.05 * (v - Count / 2) + Row) * Step + Bump * R.Unit()};
          break;
        default:  // coordinates around the factor 2^10 between a corner and its neighbours
          P = {std::ldexp(1 + R.Unit(), (v + Row) % 2 == 0 ? 0 : -10 + R.Below(3) - 1), Row * Step + v * 0.25 * Step,
               R.Sign() * std::ldexp(1 + R.Unit(), (v % 3) * 5 - R.Below(2))};
          break;
      }
    }
  }
  // Now and then one point that no row of the SIMD roads may take, or one
  // just inside their range, anywhere in the rows.
  if (Mode != 5 && R.Below(4) == 0) {
    TDbl3D& P = R.Below(2) ? Here[R.Below(Count + 1)] : Next[R.Below(Count + 1)];
    (R.Below(3) == 0 ? P.x : R.Below(2) ? P.y : P.z) = AtTheEdge(R);
  }
}

// --- Vertex sums ------------------------------------------------------

// Four cell normals around a point: unit vectors alike or opposed, with
// zeros, exact values, cancelling sums, terms at the edges of the sums'
// proof (a spread of 2^9, magnitudes 2^-200 and 2^200), or anything.
inline TDbl3D VertexTerm(TRandom& R, const TDbl3D& Base, int Mode) {
  switch (Mode) {
    case 0: {  // neighbours of a smooth surface
      const double e = std::ldexp(1.0, -R.Below(40));
      return Dbl3DNormalize({Base.x + e * R.Sign() * R.Unit(), Base.y + e * R.Sign() * R.Unit(), Base.z});
    }
    case 1:  // a flat grid: exact axes and zeros
      return {0.0, R.Below(4) == 0 ? -0.0 : 0.0, R.Below(2) ? 1.0 : -1.0};
    case 2:  // opposed normals: the sum cancels
      return R.Below(2) ? Base : TDbl3D{-Base.x, -Base.y, std::nextafter(-Base.z, 0.0)};
    case 3:
      return Dbl3DNormalize({R.Sign() * R.Unit(), R.Sign() * R.Unit(), R.Sign() * R.Unit()});
    case 4: {  // like terms, some of them near 2^-9 of the others
      const double Small = R.Below(2) ? Near(R, 0x1.0p-9) : 1.0;
      return {Base.x * Small, Base.y * (R.Below(2) ? Near(R, 0x1.0p-9) : 1.0), Base.z * Small};
    }
    case 5: {  // at the ends of the range the sums are proven for
      const int Edge = R.Below(2) ? 200 : -200;
      return {Near(R, std::ldexp(Base.x, Edge)), Near(R, std::ldexp(Base.y, Edge)), R.Sign() * Near(R, std::ldexp(1.0, Edge))};
    }
    default:
      return {R.Wide(), R.Wide(), R.Wide()};
  }
}

// --- Driver ------------------------------------------------------------

inline void Mismatch(TResult& Result, const std::string& What) {
  if (Result.Mismatches++ == 0) Result.FirstMismatch = What;
}

inline std::string Hex(double x) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%a", x);
  return Buffer;
}

inline std::string Point(const TDbl3D& P) {
  char Buffer[96];
  std::snprintf(Buffer, sizeof Buffer, "(%a, %a, %a)", P.x, P.y, P.z);
  return Buffer;
}

// Unmasks underflow and denormal-operand in this thread's MXCSR for its
// lifetime.
struct TinyTrapsUnmasked {
  std::uint32_t Before;
  TinyTrapsUnmasked() {
    __asm__ volatile("stmxcsr %0" : "=m"(Before));
    const std::uint32_t Unmasked = Before & ~std::uint32_t{0x0100 | 0x0800 | 0x3F};
    __asm__ volatile("ldmxcsr %0" : : "m"(Unmasked));
  }
  ~TinyTrapsUnmasked() { __asm__ volatile("ldmxcsr %0" : : "m"(Before)); }
  TinyTrapsUnmasked(const TinyTrapsUnmasked&) = delete;
  TinyTrapsUnmasked& operator=(const TinyTrapsUnmasked&) = delete;
};

template <typename TCall>
int Unmasked(TCall Call) {
  TinyTrapsUnmasked Traps;
  return Call();
}

// Runs Cases cases of Kernel on Road (an available SIMD road) from the
// stream Seed, in batches, each batch compared with the x87.
//
// Each SIMD kernel call runs with the underflow and denormal-operand traps of
// MXCSR unmasked: a lane whose guard arithmetic would trap where the x87 road
// does not ends the verifier by SIGFPE. The inputs and the x87 references are
// formed with the traps masked.
inline TResult Verify(TKernel Kernel, TRoad Road, std::uint64_t Cases, std::uint64_t Seed) {
  TResult Result;
  TRandom R(Seed);
  constexpr int Batch = 256;
  std::vector<double> A(Batch), B(Batch), C(Batch), Out(Batch);
  std::vector<TDbl3D> Here(Batch + 1), Next(Batch + 1), Row(Batch);
  while (Result.Cases < Cases) {
    switch (Kernel) {
      case TKernel::Normalize: {
        for (int i = 0; i < Batch; ++i) {
          const TDbl3D V = NormalizeCase(R);
          A[i] = V.x, B[i] = V.y, C[i] = V.z;
        }
        std::vector<double> X = A, Y = B, Z = C;
        Result.OnX87 += Unmasked([&] { return NormalizeBatchOn(Road, X.data(), Y.data(), Z.data(), Batch); });
        for (int i = 0; i < Batch; ++i) {
          const TDbl3D E = Dbl3DNormalize(TDbl3D{A[i], B[i], C[i]});
          if (!Same(E.x, X[i]) || !Same(E.y, Y[i]) || !Same(E.z, Z[i]))
            Mismatch(Result, "normalize(" + Hex(A[i]) + ", " + Hex(B[i]) + ", " + Hex(C[i]) + ")");
        }
        break;
      }
      case TKernel::Cell: {
        CellRows(R, Batch, Here.data(), Next.data());
        Result.OnX87 += Unmasked([&] { return RoadKernels(Road).FaceRow(Here.data(), Next.data(), Batch, Row.data()); });
        for (int v = 0; v < Batch; ++v) {
          const TDbl3D E = Normal4(Here[v], Next[v], Here[v + 1], Next[v + 1]);
          if (!Same(E.x, Row[v].x) || !Same(E.y, Row[v].y) || !Same(E.z, Row[v].z))
            Mismatch(Result, "cell " + Point(Here[v]) + Point(Next[v]) + Point(Here[v + 1]) + Point(Next[v + 1]));
        }
        break;
      }
      case TKernel::VertexSum: {
        constexpr int Stride = Batch;
        std::vector<double> In(12 * Stride), X(Batch), Y(Batch), Z(Batch);
        const int Terms = R.Below(2) ? 2 : 4;
        for (int i = 0; i < Batch; ++i) {
          const int Mode = R.Below(7);
          const TDbl3D Base = Dbl3DNormalize({R.Sign() * R.Unit(), R.Sign() * R.Unit(), 0.5 + R.Unit()});
          for (int t = 0; t < Terms; ++t) {
            const TDbl3D T = VertexTerm(R, Base, Mode);
            In[3 * t * Stride + i] = T.x, In[(3 * t + 1) * Stride + i] = T.y, In[(3 * t + 2) * Stride + i] = T.z;
          }
        }
        Result.OnX87 +=
            Unmasked([&] { return SumNormalizeOn(Road, In.data(), Stride, Terms, Batch, X.data(), Y.data(), Z.data()); });
        auto Term = [&](int t, int i) {
          return TDbl3D{In[3 * t * Stride + i], In[(3 * t + 1) * Stride + i], In[(3 * t + 2) * Stride + i]};
        };
        for (int i = 0; i < Batch; ++i) {
          const TDbl3D E = Terms == 2 ? Dbl3DNormalize(Dbl3DAdd(Term(0, i), Term(1, i)))
                                      : Dbl3DNormalize(Dbl3DAdd4(Term(0, i), Term(1, i), Term(2, i), Term(3, i)));
          if (!Same(E.x, X[i]) || !Same(E.y, Y[i]) || !Same(E.z, Z[i]))
            Mismatch(Result, "vertex sum of " + std::to_string(Terms) + " at " + Hex(Term(0, i).x));
        }
        if (Terms == 4) {
          // The same guarded sums straight from two rows of cell normals:
          // entry i's first and third terms, each row's last cell its
          // neighbour's.
          for (int i = 0; i < Batch; ++i) Here[i] = Term(0, i), Next[i] = Term(2, i);
          Here[Batch] = Term(1, Batch - 1), Next[Batch] = Term(3, Batch - 1);
          Result.OnX87 += Unmasked([&] { return RoadKernels(Road).VertexRow(Here.data(), Next.data(), Batch, Row.data()); });
          for (int i = 0; i < Batch; ++i) {
            const TDbl3D E = Dbl3DNormalize(Dbl3DAdd4(Here[i], Here[i + 1], Next[i], Next[i + 1]));
            if (!Same(E.x, Row[i].x) || !Same(E.y, Row[i].y) || !Same(E.z, Row[i].z))
              Mismatch(Result, "vertex row at " + Point(Here[i]) + Point(Next[i]));
          }
          Result.Cases += Batch;
        }
        break;
      }
    }
    Result.Cases += Batch;
  }
  return Result;
}

}  // namespace guard_verifier
