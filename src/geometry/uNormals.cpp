// Cell normals, then vertex normals joined as the grid's Kind says. The
// kinds' tables are followed term by term; the cell normal is Normal4's,
// which normalises the diagonal its two triangles share only once. The
// normalisations are done row by row (cells, and the points between two
// rows of cells) or gathered in a queue (the other points), in batches on
// the active arithmetic road, which gives each the bits
// of Dbl3DNormalize; every other step is the x87's, as in Dbl3D. tests/support/literal_normals.h keeps the step-by-step
// form these bits are held against.
#include "geometry/uNormals.h"

#include "geometry/uGuardedNormalize.h"

#include <initializer_list>

TANr FaceNormals;
TANr VertexNormals;

namespace {

// Empties FaceNormals on every way out of BuildNormals, an allocation
// failure part-way included.
struct FaceNormalsRelease {
  FaceNormalsRelease() = default;
  FaceNormalsRelease(const FaceNormalsRelease&) = delete;
  FaceNormalsRelease& operator=(const FaceNormalsRelease&) = delete;
  ~FaceNormalsRelease() { ReleaseNormals(FaceNormals); }
};

const TDbl3D& F(int U, int V) { return FaceNormals[U][V]; }

// Vertex normals of two or four cell normals, gathered into arrays and
// formed in batches on the active road (each with the bits of
// Dbl3DNormalize of Dbl3DAdd or Dbl3DAdd4), then written where they belong.
class VertexQueue {
 public:
  static constexpr int Capacity = 256;

  void Add(TDbl3D* Destination, const TDbl3D& A, const TDbl3D& B) {
    Two.Add(Destination, {&A, &B});
    if (Two.Count == Capacity) Two.Flush(2);
  }
  void Add(TDbl3D* Destination, const TDbl3D& A, const TDbl3D& B, const TDbl3D& C, const TDbl3D& D) {
    Four.Add(Destination, {&A, &B, &C, &D});
    if (Four.Count == Capacity) Four.Flush(4);
  }
  void Flush() {
    Two.Flush(2);
    Four.Flush(4);
  }

 private:
  struct Batch {
    int Count = 0;
    TDbl3D* To[Capacity];
    double In[12][Capacity];  // term t, component c at row 3 t + c
    double X[Capacity], Y[Capacity], Z[Capacity];

    void Add(TDbl3D* Destination, std::initializer_list<const TDbl3D*> Terms) {
      To[Count] = Destination;
      int t = 0;
      for (const TDbl3D* T : Terms) {
        In[3 * t][Count] = T->x;
        In[3 * t + 1][Count] = T->y;
        In[3 * t + 2][Count] = T->z;
        ++t;
      }
      ++Count;
    }
    void Flush(int Terms) {
      SumNormalizeOn(ActiveArithPath(), In[0], Capacity, Terms, Count, X, Y, Z);
      for (int i = 0; i < Count; ++i) *To[i] = TDbl3D{X[i], Y[i], Z[i]};
      Count = 0;
    }
  };
  Batch Two, Four;
};

void FillFaceNormals(const TSurfaceGrid& Grid, int Cu, int Cv) {
  FaceNormals.resize(Cu);
  for (int u = 0; u < Cu; ++u) {
    FaceNormals[u].resize(Cv);
    FaceRow(Grid.Points[u], Grid.Points[u + 1], Cv, FaceNormals[u].data());
  }
}

// The normals of points 1 .. NumV - 2 of point row U, each the normalised
// sum of cells v - 1 and v of cell rows Prev and then Cur.
void InteriorRow(int U, int Prev, int Cur, int NumV) {
  VertexRow(FaceNormals[Prev].data(), FaceNormals[Cur].data(), NumV - 2, VertexNormals[U].data() + 1);
}

void SizeVertexNormals(int NumU, int NumV) {
  VertexNormals.resize(NumU);
  for (int u = 0; u < NumU; ++u) VertexNormals[u].resize(NumV);
}

// The normalised sum of the ring of Cu cells in cell row V, summed from
// cell 0 onwards, each partial sum rounded to double.
TDbl3D PoleNormal(int Cu, int V) {
  TDbl3D Sum = F(0, V);
  for (int u = 1; u < Cu; ++u) Sum = Dbl3DAdd(Sum, F(u, V));
  return Dbl3DNormalize(Sum);
}

void SphereNormals(int NumU, int NumV) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;

  const TDbl3D South = PoleNormal(Cu, 0);
  for (int u = 0; u < NumU; ++u) VertexNormals[u][0] = South;

  for (int u = 0; u <= NumU - 2; ++u) InteriorRow(u, (u + Cu - 1) % Cu, u, NumV);
  for (int v = 1; v <= NumV - 2; ++v) VertexNormals[NumU - 1][v] = VertexNormals[0][v];

  const TDbl3D North = PoleNormal(Cu, Cv - 1);
  for (int u = 0; u < NumU; ++u) VertexNormals[u][NumV - 1] = North;
}

void TorusNormals(int NumU, int NumV, VertexQueue& Queue) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;

  for (int u = 1; u <= NumU - 1; ++u) {
    const int CurU = u % Cu;
    InteriorRow(u, u - 1, CurU, NumV);
    Queue.Add(&VertexNormals[u][NumV - 1], F(u - 1, Cv - 1), F(u - 1, 0), F(CurU, Cv - 1), F(CurU, 0));
  }
  Queue.Flush();
  for (int v = 1; v <= NumV - 1; ++v) VertexNormals[0][v] = VertexNormals[NumU - 1][v];
  for (int u = 0; u < NumU; ++u) VertexNormals[u][0] = VertexNormals[u][NumV - 1];
}

void SheetNormals(int NumU, int NumV, VertexQueue& Queue) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;

  VertexNormals[0][0] = F(0, 0);
  VertexNormals[NumU - 1][0] = F(Cu - 1, 0);
  VertexNormals[0][NumV - 1] = F(0, Cv - 1);
  VertexNormals[NumU - 1][NumV - 1] = F(Cu - 1, Cv - 1);

  for (int u = 1; u <= NumU - 2; ++u) {
    Queue.Add(&VertexNormals[u][0], F(u - 1, 0), F(u, 0));
    Queue.Add(&VertexNormals[u][NumV - 1], F(u - 1, Cv - 1), F(u, Cv - 1));
  }
  for (int v = 1; v <= NumV - 2; ++v) {
    Queue.Add(&VertexNormals[0][v], F(0, v - 1), F(0, v));
    Queue.Add(&VertexNormals[NumU - 1][v], F(Cu - 1, v - 1), F(Cu - 1, v));
  }
  for (int u = 1; u <= NumU - 2; ++u) InteriorRow(u, u - 1, u, NumV);
}

void TubeNormals(int NumU, int NumV, VertexQueue& Queue) {
  const int Cu = NumU - 1;
  const int Cv = NumV - 1;
  auto Prev = [Cu](int u) { return (u + Cu - 1) % Cu; };
  auto Cur = [Cu](int u) { return u % Cu; };

  for (int u = 0; u < NumU; ++u) {
    Queue.Add(&VertexNormals[u][0], F(Prev(u), 0), F(Cur(u), 0));
  }
  for (int u = 0; u < NumU; ++u) InteriorRow(u, Prev(u), Cur(u), NumV);
  for (int u = 0; u < NumU; ++u) {
    Queue.Add(&VertexNormals[u][NumV - 1], F(Prev(u), Cv - 1), F(Cur(u), Cv - 1));
  }
}

}  // namespace

// Counts outside the grid's arrays (negative or above GridMax) describe no
// grid at all: nothing is read and VertexNormals is left empty. A count of 0
// or 1 gives a grid without cells: no point or face normal is read, and
// VertexNormals gets its NumU rows of NumV zero vectors, whatever the Kind,
// as a torus of that size would leave it.
void BuildNormals(const TSurfaceGrid& Grid) {
  FaceNormalsRelease Release;
  ReleaseNormals(VertexNormals);

  const int NumU = Grid.NumU;
  const int NumV = Grid.NumV;
  if (NumU < 0 || NumU > GridMax || NumV < 0 || NumV > GridMax) return;
  const bool HasCells = NumU >= 2 && NumV >= 2;

  if (HasCells) FillFaceNormals(Grid, NumU - 1, NumV - 1);
  SizeVertexNormals(NumU, NumV);
  if (!HasCells) return;

  // Every point's normal depends on the cell normals alone, so the queue may
  // hold them back until a copy needs one, and until the end.
  VertexQueue Queue;
  switch (Grid.Kind) {
    case gkSphere: SphereNormals(NumU, NumV); break;
    case gkTorus: TorusNormals(NumU, NumV, Queue); break;
    case gkSheet: SheetNormals(NumU, NumV, Queue); break;
    case gkTube: TubeNormals(NumU, NumV, Queue); break;
    default: break;  // no vertex normals for an unknown kind
  }
  Queue.Flush();
}

void ReleaseNormals(TANr& Buffer) {
  for (TNr& Row : Buffer) TNr().swap(Row);
  TANr().swap(Buffer);
}
