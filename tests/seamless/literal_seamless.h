// The seamless noise written out from its definition, point by point, on the
// literal noise functions: periods, scaled indices, neighbours reduced modulo
// the period, then the pole blend. The lattice must land on these bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "noise/uNoiseSteps.h"
#include "reference/uLiteralNoise.h"
#include "noise/uSeamlessNoise.h"
#include "grid/uHostRecords.h"

inline std::int32_t LiteralPeriod(int Cells, int Octave) {
  const long double Cycles = (static_cast<long double>(Cells) * NoiseFrequency) * static_cast<long double>(1 << Octave);
  const auto Period = static_cast<std::int32_t>(Cycles + 0.5L);
  return Period < 1 ? 1 : Period;
}

// Lattice column C moved by By: modulo the period on a wrapped axis (Period
// > 0); on an open axis Noise's own modulo 256 does the wrapping.
inline std::int32_t LiteralNeighbour(std::int32_t C, int By, std::int32_t Period) {
  if (Period == 0) return C + By;
  return ((C + By) % Period + Period) % Period;
}

inline double LiteralSeamSmoothed(std::int32_t x, std::int32_t y, std::int32_t Px, std::int32_t Py) {
  const auto N = [&](int Dx, int Dy) { return Noise(LiteralNeighbour(x, Dx, Px), LiteralNeighbour(y, Dy, Py)); };
  const double Corners =
      static_cast<double>((((static_cast<long double>(N(-1, -1)) + N(1, -1)) + N(-1, 1)) + N(1, 1)) / 16);
  const double Sides =
      static_cast<double>((((static_cast<long double>(N(-1, 0)) + N(1, 0)) + N(0, -1)) + N(0, 1)) / 8);
  const double Centre = static_cast<double>(static_cast<long double>(N(0, 0)) / 4);
  return static_cast<double>((static_cast<long double>(Corners) + Sides) + Centre);
}

// Grid index K on one axis at one octave: lattice coordinate, and the period
// (0 on an open axis).
inline double LiteralSeamCoordinate(int K, int Count, bool Wrap, int Octave, std::int32_t& Period) {
  Period = Wrap ? LiteralPeriod(Count - 1, Octave) : 0;
  if (!Wrap) return noise_steps::OctaveCoordinate(K, NoiseFrequency, Octave);
  return static_cast<double>(static_cast<long double>(K) * Period / (Count - 1));
}

inline double LiteralSeamLatticeNoise(const TSeamlessLayout& L, int U, int V) {
  using namespace noise_steps;
  double Total = 0;
  for (int i = 0; i < Octaves; ++i) {
    std::int32_t Px, Py;
    const double X = LiteralSeamCoordinate(U, L.CountU, L.WrapU, i, Px);
    const double Y = LiteralSeamCoordinate(V, L.CountV, L.WrapV, i, Py);
    const std::int32_t ix = Truncate32(X), iy = Truncate32(Y);
    const double fx = Fraction(X, ix), fy = Fraction(Y, iy);
    const std::int32_t x0 = LiteralNeighbour(ix, 0, Px), x1 = LiteralNeighbour(ix, 1, Px);
    const std::int32_t y0 = LiteralNeighbour(iy, 0, Py), y1 = LiteralNeighbour(iy, 1, Py);
    const double Row0 = Interpolate(LiteralSeamSmoothed(x0, y0, Px, Py), LiteralSeamSmoothed(x1, y0, Px, Py), fx);
    const double Row1 = Interpolate(LiteralSeamSmoothed(x0, y1, Px, Py), LiteralSeamSmoothed(x1, y1, Px, Py), fx);
    const double Amplitude = static_cast<double>(PowerExtended(NoisePersistence, i));
    Total = static_cast<double>(static_cast<long double>(Interpolate(Row0, Row1, fy)) * Amplitude + Total);
  }
  return Total;
}

inline double LiteralSeamlessNoise(const TSeamlessLayout& L, int U, int V) {
  const double N = LiteralSeamLatticeNoise(L, U, V);
  if (!L.Poles) return N;
  const int Cells = L.CountV - 1;
  const int FromPole = V < Cells - V ? V : Cells - V;
  // Interpolate(0, 1, x) is the cosine weight of x itself.
  const double W = Interpolate(0.0, 1.0, static_cast<double>(static_cast<long double>(2 * FromPole) / Cells));
  const double Pole = Interpolate(LiteralSeamLatticeNoise(L, 0, 0), LiteralSeamLatticeNoise(L, 0, Cells),
                                  static_cast<double>(static_cast<long double>(V) / Cells));
  return static_cast<double>((1.0L - W) * Pole + static_cast<long double>(N) * W);
}

inline TSeamlessLayout LiteralLayoutOf(const TSurfaceGrid& Grid) {
  TSeamlessLayout L;
  L.CountU = Grid.NumU;
  L.CountV = Grid.NumV;
  L.WrapU = Grid.Kind == gkSphere || Grid.Kind == gkTorus || Grid.Kind == gkTube;
  L.WrapV = Grid.Kind == gkTorus;
  L.Poles = Grid.Kind == gkSphere;
  return L;
}

// The point noise of a seamless call, for LiteralExecuteWith: every point at
// its own indices, no twin rule.
inline double LiteralSeamlessPointNoise(const TSurfaceGrid& Grid, int U, int V) {
  return LiteralSeamlessNoise(LiteralLayoutOf(Grid), U, V);
}
