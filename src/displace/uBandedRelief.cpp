#include "displace/uBandedRelief.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>

#include "displace/uExecute.h"
#include "displace/uPasses.h"
#include "displace/uSeamlessPasses.h"
#include "grid/uGridTwins.h"
#include "noise/uColumnNoise.h"
#include "noise/uNoiseLattice.h"
#include "noise/uSeamlessNoise.h"
#include "normals/uNormalSweep.h"

namespace {

constexpr std::size_t RoundUp64(std::size_t Bytes) { return (Bytes + 63) / 64 * 64; }

struct TBandedLayout {
  std::size_t Noise, Lattice, Cells, Scratch;  // the regions, in this order
  std::size_t Total() const { return Noise + Lattice + Cells + Scratch; }
};

TBandedLayout LayoutOf(const TGridArrays& Grid, bool SeamlessMode, int Bands) {
  const std::size_t Points = static_cast<std::size_t>(Grid.NumU) * Grid.NumV;
  const std::size_t Cells = static_cast<std::size_t>(Grid.NumU - 1) * (Grid.NumV - 1);
  return {RoundUp64(std::max<std::size_t>(NoiseTableSize, Points) * sizeof(double)),
          RoundUp64(SeamlessMode ? SeamlessLatticeBytes() : NoiseLatticeBytes()), RoundUp64(Cells * sizeof(TDbl3D)),
          static_cast<std::size_t>(Bands) * 2 * GridMax * sizeof(TDbl3D)};
}

constexpr int MaxPieces = MaxBands * BandsPerThread;

// How many bands a pass of Count rows is cut into.
int PiecesFor(const TTeam& Team, int Count) {
  return Team.Bands == 1 ? 1 : std::max(1, std::min(Count, Team.Bands * BandsPerThread));
}

// Band B of Bands over Count rows (or columns): [First, End).
struct TBand {
  int First, End;
};
TBand BandOf(int B, int Bands, int Count) {
  return {static_cast<int>(static_cast<long long>(Count) * B / Bands),
          static_cast<int>(static_cast<long long>(Count) * (B + 1) / Bands)};
}

bool RowFinite(const TDbl3D* Row, int Count) {
  bool Finite = true;
  for (int V = 0; V < Count; ++V)
    Finite &= std::isfinite(Row[V].x) && std::isfinite(Row[V].y) && std::isfinite(Row[V].z);
  return Finite;
}

// Everything the passes share; each band writes only its own part of it.
struct TBandedCall {
  const TGridArrays& Grid;
  const TReliefOut& Out;
  const TSettings& Settings;
  const TRoadKernels& Kernels;
  const TTeam& Team;
  bool Seamless;
  int Columns;  // OriginalColumns
  double* Noise;
  TDbl3D* Cells;
  TDbl3D* Scratch;  // 2 * GridMax per thread
  TNoiseLattice Lattice;
  TSeamlessLattice SeamlessLattice;
  int CellPieces, NoisePieces, MovePieces;
  bool Finite[MaxPieces] = {};
  NoiseRange Ranges[MaxPieces];

  TBandedCall(const TGridArrays& G, const TReliefOut& O, const TSettings& S, const TRoadKernels& K, const TTeam& T,
              char* Block, const TBandedLayout& L, std::pmr::memory_resource* LatticeMemory)
      : Grid(G), Out(O), Settings(S), Kernels(K), Team(T), Seamless(SeamlessModeFor(G, S)),
        Columns(OriginalColumns(G)), Noise(reinterpret_cast<double*>(Block)),
        Cells(reinterpret_cast<TDbl3D*>(Block + L.Noise + L.Lattice)),
        Scratch(reinterpret_cast<TDbl3D*>(Block + L.Noise + L.Lattice + L.Cells)), Lattice(LatticeMemory),
        SeamlessLattice(LatticeMemory), CellPieces(PiecesFor(T, G.NumU - 1)), NoisePieces(PiecesFor(T, Columns)),
        MovePieces(PiecesFor(T, G.NumU)) {}

  int Cv() const { return Grid.NumV - 1; }
  TDbl3D* CellRowAt(int U) const { return Cells + static_cast<std::size_t>(U) * Cv(); }

  // The table and the lattice, in the mode's form.
  void NoiseLattice() {
    const TNoiseParameters Parameters = NoiseParametersOf(Settings);
    FillNoiseTable(Noise, Parameters.Seed, Kernels);
    if (Seamless) {
      SeamlessLatticeInit(SeamlessLattice);
      SeamlessLatticeSet(SeamlessLattice, SeamlessLayoutOf(Grid), Noise, Parameters);
    } else {
      NoiseLatticeInit(Lattice);
      NoiseLatticeSet(Lattice, Noise, Parameters, Kernels, Grid.NumU, Grid.NumV);
    }
  }

  TDbl3D* ScratchOf(int Slot) const { return Scratch + 2 * GridMax * Slot; }

  // Cell rows of band B, and whether the point rows it is first to read are
  // finite.
  void CellBand(int B, int Slot) {
    const int Cu = Grid.NumU - 1;
    const TBand Band = BandOf(B, CellPieces, Cu);
    TDbl3D* Gathered[2] = {ScratchOf(Slot), ScratchOf(Slot) + GridMax};
    bool AllFinite = true;
    for (int U = Band.First; U < Band.End; ++U) {
      CellRow(Kernels, Grid, U, CellRowAt(U), Gathered);
      AllFinite &= RowFinite(PointRow(Grid.Points, U, Grid.NumV, Gathered[0]), Grid.NumV);
    }
    if (Band.End == Cu) AllFinite &= RowFinite(PointRow(Grid.Points, Cu, Grid.NumV, Gathered[0]), Grid.NumV);
    Finite[B] = AllFinite;
  }

  // The noise of band B's columns, then the range of every movable point
  // whose original lies in them: its own column's points but a sphere's pole
  // points, and, for the band that holds column 0, the last row of a joined
  // U and every pole point.
  void NoiseBand(int B) {
    const TBand Band = BandOf(B, NoisePieces, Columns);
    const int NumV = Grid.NumV;
    for (int U = Band.First; U < Band.End; ++U) {
      double* Column = Noise + static_cast<std::size_t>(U) * NumV;
      if (Seamless)
        for (int V = 0; V < NumV; ++V) Column[V] = SeamlessNoise(SeamlessLattice, U, V);
      else
        ColumnNoise(Lattice, U, NumV, Column);
    }
    const bool Sphere = Grid.Kind == gkSphere;
    const bool HoldsColumn0 = Band.First == 0 && Band.End > 0;
    NoiseRange Range;
    for (int U = Band.First; U < Band.End; ++U) {
      const bool PolesElsewhere = Sphere && U > 0;
      const int FirstV = PolesElsewhere ? 1 : 0, EndV = PolesElsewhere ? NumV - 1 : NumV;
      Range = JoinedRange(Range, MovableRange(Grid, Noise, U, U + 1, FirstV, EndV));
    }
    if (HoldsColumn0) {
      if (Columns < Grid.NumU) Range = JoinedRange(Range, MovableRange(Grid, Noise, Columns, Grid.NumU, 0, NumV));
      if (Sphere)
        for (int V : {0, NumV - 1}) Range = JoinedRange(Range, MovableRange(Grid, Noise, 1, Grid.NumU, V, V + 1));
    }
    Ranges[B] = Range;
  }

  // Band B's point rows: normals from the cell rows around them, then the
  // moves; a sphere's pole points along South and North.
  void MoveBand(int B, int Slot, const TMoves& Moves, const TDbl3D& South, const TDbl3D& North) {
    const TBand Band = BandOf(B, MovePieces, Grid.NumU);
    const int Cu = Grid.NumU - 1;
    const bool Joined = JoinedU(Grid.Kind);
    TDbl3D* Row = ScratchOf(Slot);
    for (int U = Band.First; U < Band.End; ++U) {
      const TDbl3D* Prev = U > 0 ? CellRowAt(U - 1) : Joined ? CellRowAt(Cu - 1) : nullptr;
      const TDbl3D* Cur = U < Cu ? CellRowAt(U) : Joined ? CellRowAt(0) : nullptr;
      const TNormalRow Normals = FormNormalRow(Kernels, Grid.Kind, Grid.NumU, Grid.NumV, U, Prev, Cur, Row);
      MoveRow(Grid, Out, Moves, U, Normals.Normals, Normals.FirstV, Normals.EndV);
    }
    if (Grid.Kind == gkSphere) MovePoles(Grid, Out, Moves, South, North, Band.First, Band.End);
  }
};

}  // namespace

TTeam CallingThreadOnly() {
  TTeam Team;
  Team.Run = [](void*, int Count, TTeam::TBody Body, void* Context) {
    for (int Piece = 0; Piece < Count; ++Piece) Body(Context, Piece, 0);
  };
  return Team;
}

std::size_t BandedWorkBytes(const TGridArrays& Grid, bool SeamlessMode, int Bands) {
  return LayoutOf(Grid, SeamlessMode, Bands).Total();
}

bool BandedRelief(const TGridArrays& Grid, const TReliefOut& Out, const TSettings& Settings,
                  const TRoadKernels& Kernels, char* Block, const TTeam& Team) {
  const TBandedLayout Layout = LayoutOf(Grid, SeamlessModeFor(Grid, Settings), Team.Bands);
  std::pmr::monotonic_buffer_resource LatticeMemory(Block + Layout.Noise, Layout.Lattice,
                                                    std::pmr::null_memory_resource());
  TBandedCall Call(Grid, Out, Settings, Kernels, Team, Block, Layout, &LatticeMemory);

  // The table and lattice as one piece beside the bands of cells.
  auto First = [&Call](int Piece, int Slot) {
    if (Piece == 0)
      Call.NoiseLattice();
    else
      Call.CellBand(Piece - 1, Slot);
  };
  RunPieces(Team, Call.CellPieces + 1, First);
  for (int B = 0; B < Call.CellPieces; ++B)
    if (!Call.Finite[B]) return false;

  auto Second = [&Call](int B, int) { Call.NoiseBand(B); };
  RunPieces(Team, Call.NoisePieces, Second);
  NoiseRange Range;
  for (int B = 0; B < Call.NoisePieces; ++B) Range = JoinedRange(Range, Call.Ranges[B]);

  // A sphere's pole normals: the ring of cells next to each pole, summed in
  // the order of U as the sweep sums them.
  TDbl3D South{}, North{};
  if (Grid.Kind == gkSphere) {
    TDbl3D SouthSum{}, NorthSum{};
    for (int U = 0; U < Grid.NumU - 1; ++U) AddToPoleRings(U, Call.CellRowAt(U), Call.Cv(), SouthSum, NorthSum);
    South = Dbl3DNormalize(SouthSum);
    North = Dbl3DNormalize(NorthSum);
  }
  const TMoves Moves{Call.Noise, Range, Settings.Height, Settings.Offset};
  auto Third = [&](int B, int Slot) { Call.MoveBand(B, Slot, Moves, South, North); };
  RunPieces(Team, Call.MovePieces, Third);
  return true;
}
