// Calls of the built plug-in with seamless settings, and the figures that
// show how a relief steps between neighbouring points: inside the grid, across
// its seams, and from a sphere's poles to the ring next to them. Shared by the
// seamless tests and tools/seamless_steps.cpp, which prints them for the docs.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "reference/uLiteralExecute.h"
#include "support/grids.h"

struct RunSettings {
  LiteralSettings Literal;
  const char* Pers;  // Literal.Persistence written without a decimal separator
};

inline std::string SettingsText(const RunSettings& S, const std::string& Extra) {
  const LiteralSettings& L = S.Literal;
  return "[Setup]\nGreltHeight=" + std::to_string(L.Height) + "\nGreltOffset=" + std::to_string(L.Offset) +
         "\nGreltScale=" + std::to_string(L.Scale) + "\nGreltPers=" + S.Pers +
         "\nGreltSeed=" + std::to_string(L.Seed) + "\n" + Extra;
}

// The demo's settings, with which docs/seamless.md shows its figures.
inline const RunSettings Demo{{.Height = 24, .Offset = 0, .Scale = 4, .Persistence = 0.5f, .Seed = 20261214u},
                              "5E-1"};

// The demo's shapes and sizes.
struct DemoShape {
  const char* Name;
  std::uint8_t Kind;
  int U, V;
};
inline constexpr DemoShape DemoShapes[] = {
    {"sphere", gkSphere, 97, 49}, {"torus", gkTorus, 129, 49}, {"tube", gkTube, 97, 49}};

// How far a point moved; with Offset 0 that is its displacement d >= 0.
inline double Moved(const TSurfaceGrid& Before, const TSurfaceGrid& After, int U, int V) {
  const TDbl3D& A = Before.Points[U][V];
  const TDbl3D& B = After.Points[U][V];
  return std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y) + (B.z - A.z) * (B.z - A.z));
}

struct Steps {
  double Sum = 0, Largest = 0;
  int Count = 0;
  void Add(double Step) {
    Sum += Step;
    Largest = std::max(Largest, Step);
    ++Count;
  }
  double Mean() const { return Count ? Sum / Count : 0; }
};

// Differences of the moved distance between neighbouring points: those
// across a seam (from the last cell of a joined direction into its copy
// row), and all others. A sphere's pole rows, whose points coincide, are left
// out of the steps along U.
struct StepFigures {
  Steps Interior, Seam;
};

inline StepFigures Figures(const TSurfaceGrid& Before, const TSurfaceGrid& After) {
  StepFigures F;
  const int LastU = Before.NumU - 1, LastV = Before.NumV - 1;
  const bool Sphere = Before.Kind == gkSphere, Torus = Before.Kind == gkTorus;
  for (int U = 0; U < LastU; ++U)
    for (int V = 0; V <= LastV; ++V) {
      const double Here = Moved(Before, After, U, V);
      if (!(Sphere && (V == 0 || V == LastV))) {
        const double Step = std::fabs(Moved(Before, After, U + 1, V) - Here);
        (U + 1 == LastU ? F.Seam : F.Interior).Add(Step);
      }
      if (V < LastV) {
        const double Step = std::fabs(Moved(Before, After, U, V + 1) - Here);
        (Torus && V + 1 == LastV ? F.Seam : F.Interior).Add(Step);
      }
    }
  return F;
}

// The largest difference between a sphere's pole and a point of the ring
// next to it, over both poles.
inline double LargestPoleStep(const TSurfaceGrid& Before, const TSurfaceGrid& After) {
  const int LastV = Before.NumV - 1;
  double Largest = 0;
  for (int U = 0; U < Before.NumU; ++U)
    Largest = std::max({Largest, std::fabs(Moved(Before, After, U, 1) - Moved(Before, After, 0, 0)),
                        std::fabs(Moved(Before, After, U, LastV - 1) - Moved(Before, After, 0, LastV))});
  return Largest;
}
