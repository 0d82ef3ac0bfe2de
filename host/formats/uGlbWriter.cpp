/*
 * Builds a binary glTF file in memory from a mesh with tinygltf. GatherVertices keeps only the
 * grid points some triangle corner uses, numbers them in grid order and turns their positions,
 * normals, texture coordinates and colours into floats. BuildModel packs each array into the one
 * buffer through AddView and AddAccessor and wraps them in a single primitive, material, mesh,
 * node and scene. GlbFile checks the mesh before building and turns a writer failure into a
 * runtime HostError.
 */
#include "formats/uGlbWriter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

#include "base/uHostError.h"
#include "formats/uMeshExport.h"
#include "formats/uVector.h"

namespace {

// The ramp is in sRGB; glTF vertex colours are linear.
float LinearChannel(std::uint8_t Value) {
  // The sRGB to linear curve: up to 0.04045 it is a straight scale, above it a 2.4 power; 128
  // gives (0.502 + 0.055) / 1.055 raised to 2.4, about 0.216.
  const double C = Value / 255.0;
  return static_cast<float>(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
}

// glTF wants unit normals; a vertex whose triangles have no area has none,
// and takes the up axis instead.
std::array<float, 3> UnitNormal(TDbl3D N) {
  const TDbl3D Unit = VecUnit(N);
  if (Unit.x == 0.0 && Unit.y == 0.0 && Unit.z == 0.0) return {0.0f, 1.0f, 0.0f};
  return {static_cast<float>(Unit.x), static_cast<float>(Unit.y), static_cast<float>(Unit.z)};
}

// Appends Data to the one buffer as a view of its own, 4-byte aligned.
template <typename T>
int AddView(tinygltf::Model& Model, const std::vector<T>& Data, int Target) {
  // Every view goes into buffer 0, which BuildModel creates before the first call; offsets stay
  // 4-byte aligned because each array passed in holds 4-byte floats or 32-bit indices.
  std::vector<unsigned char>& Bytes = Model.buffers[0].data;
  const std::size_t Offset = Bytes.size();
  Bytes.resize(Offset + Data.size() * sizeof(T));
  std::memcpy(Bytes.data() + Offset, Data.data(), Data.size() * sizeof(T));
  tinygltf::BufferView View;
  View.buffer = 0;
  View.byteOffset = Offset;
  View.byteLength = Data.size() * sizeof(T);
  View.target = Target;
  Model.bufferViews.push_back(View);
  return static_cast<int>(Model.bufferViews.size()) - 1;
}

int AddAccessor(tinygltf::Model& Model, int View, int ComponentType, int Type, std::size_t Count) {
  tinygltf::Accessor Accessor;
  Accessor.bufferView = View;
  Accessor.componentType = ComponentType;
  Accessor.type = Type;
  Accessor.count = Count;
  Model.accessors.push_back(Accessor);
  return static_cast<int>(Model.accessors.size()) - 1;
}

// Vertex data of the points the triangles use, in grid order.
struct TVertexData {
  std::vector<float> Positions, Normals, TexCoords, Colours;
  std::vector<std::uint32_t> Indices;
  // Kept as floats: the declared bounds must be the stored values exactly.
  std::array<float, 3> Min{FLT_MAX, FLT_MAX, FLT_MAX}, Max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
};

TVertexData GatherVertices(const TMesh& Mesh, const std::vector<TRgb>& Colours) {
  // -1 marks a point no triangle uses; the first pass sets each corner's point to 0 so that the
  // second pass numbers only used points.
  std::vector<std::int64_t> GltfIndex(Mesh.VertexOfPoint.size(), -1);
  for (const auto& Corners : Mesh.Corners)
    for (int Point : Corners) GltfIndex[Point] = 0;
  TVertexData Data;
  std::uint32_t Next = 0;
  for (std::size_t Point = 0; Point < GltfIndex.size(); ++Point) {
    if (GltfIndex[Point] < 0) continue;
    // Numbers used points in grid order: if only points 2, 5 and 7 are used they become glTF
    // vertices 0, 1 and 2.
    GltfIndex[Point] = Next++;
    // Each used point gets its own glTF vertex even when points share a mesh vertex through
    // VertexOfPoint, since the texture coordinate is taken per point.
    const int Vertex = Mesh.VertexOfPoint[Point];
    const TDbl3D P = Upright(Mesh.Positions[Vertex], GlbUp);
    for (int Axis = 0; Axis < 3; ++Axis) {
      const float Value = static_cast<float>(Axis == 0 ? P.x : Axis == 1 ? P.y : P.z);
      Data.Positions.push_back(Value);
      // Bounds are taken from the values after the float cast, the ones stored in the buffer.
      Data.Min[Axis] = std::min(Data.Min[Axis], Value);
      Data.Max[Axis] = std::max(Data.Max[Axis], Value);
    }
    for (float Value : UnitNormal(Upright(Mesh.Normals[Vertex], GlbUp))) Data.Normals.push_back(Value);
    const auto [U, V] = TexCoord(Mesh, static_cast<int>(Point));
    Data.TexCoords.push_back(static_cast<float>(U));
    // glTF puts the texture origin at the image's top-left corner, OBJ and
    // PLY at its bottom-left: v turns over, so that one image (a
    // displacement map among them) lies the same way on every format's mesh.
    Data.TexCoords.push_back(static_cast<float>(1.0 - V));
    // A vertex past the end of Colours, for example when Colours is empty, is given light grey.
    const TRgb Colour = static_cast<std::size_t>(Vertex) < Colours.size() ? Colours[Vertex] : TRgb{200, 200, 200};
    for (std::uint8_t Channel : Colour) Data.Colours.push_back(LinearChannel(Channel));
  }
  for (const auto& Corners : Mesh.Corners)
    for (int Point : Corners) Data.Indices.push_back(static_cast<std::uint32_t>(GltfIndex[Point]));
  return Data;
}

tinygltf::Model BuildModel(const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title) {
  const TVertexData Data = GatherVertices(Mesh, Colours);
  // Three floats per vertex, so this is the count of used points, shared by every vertex attribute
  // accessor.
  const std::size_t Vertices = Data.Positions.size() / 3;
  tinygltf::Model Model;
  Model.asset.version = "2.0";
  Model.asset.generator = "grelt";
  Model.buffers.emplace_back();

  tinygltf::Primitive Primitive;
  Primitive.mode = TINYGLTF_MODE_TRIANGLES;
  const int Position = AddAccessor(Model, AddView(Model, Data.Positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, Vertices);
  // glTF requires min and max on the POSITION accessor.
  Model.accessors[Position].minValues.assign(Data.Min.begin(), Data.Min.end());
  Model.accessors[Position].maxValues.assign(Data.Max.begin(), Data.Max.end());
  Primitive.attributes["POSITION"] = Position;
  Primitive.attributes["NORMAL"] = AddAccessor(Model, AddView(Model, Data.Normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, Vertices);
  Primitive.attributes["TEXCOORD_0"] =
      AddAccessor(Model, AddView(Model, Data.TexCoords, TINYGLTF_TARGET_ARRAY_BUFFER),
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, Vertices);
  Primitive.attributes["COLOR_0"] = AddAccessor(Model, AddView(Model, Data.Colours, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, Vertices);
  // Indices are 32-bit unsigned, so the vertex count is not held to the 65536 that 16-bit indices
  // allow.
  Primitive.indices = AddAccessor(Model, AddView(Model, Data.Indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, Data.Indices.size());

  // A plain rough surface that shows the vertex colours; open shapes are
  // seen from both sides.
  tinygltf::Material Material;
  Material.name = "relief";
  Material.pbrMetallicRoughness.metallicFactor = 0.0;
  Material.pbrMetallicRoughness.roughnessFactor = 0.8;
  Material.doubleSided = true;
  Model.materials.push_back(Material);
  // Index 0 is the material just pushed; the node and scene below refer to their single mesh and
  // node the same way.
  Primitive.material = 0;

  tinygltf::Mesh GltfMesh;
  GltfMesh.name = OneLine(Title);
  GltfMesh.primitives.push_back(Primitive);
  Model.meshes.push_back(GltfMesh);
  tinygltf::Node Node;
  Node.name = GltfMesh.name;
  Node.mesh = 0;
  Model.nodes.push_back(Node);
  tinygltf::Scene Scene;
  Scene.nodes.push_back(0);
  Model.scenes.push_back(Scene);
  Model.defaultScene = 0;
  return Model;
}

}  // namespace

std::string GlbFile(const TMesh& Mesh, const std::vector<TRgb>& Colours, const std::string& Title,
                    const std::string& Path) {
  RequireFiniteFloats(Mesh, "glTF", Path);
  // A mesh without triangles is refused before any model is built.
  if (Mesh.Triangles.empty())
    RuntimeError("cannot write glTF " + Path +
                 ": the surface has no triangles (every cell collapses onto a seam or a pole)");
  const tinygltf::Model Model = BuildModel(Mesh, Colours, Title);
  std::ostringstream Stream;
  tinygltf::TinyGLTF Writer;
  // The last two arguments turn off pretty-printing and ask for the binary GLB form.
  if (!Writer.WriteGltfSceneToStream(&Model, Stream, false, true))
    RuntimeError("cannot write glTF " + Path + ": the glTF writer failed");
  // Moving out of the stream hands over its bytes instead of copying them.
  return std::move(Stream).str();
}
