// The mesh readers of grelt apply mesh on arbitrary bytes: the first byte
// picks OBJ, PLY, glTF or GLB, the rest is the file. A reader must return a
// mesh whose every corner names one of its vertices, with as many UVs and
// normals as corners or none, or refuse with a HostError; it never crashes,
// reads outside its input or opens a file (a glTF's buffers lie beside a
// path that does not exist).
#include <cstdint>
#include <string>

#include "base/uHostError.h"
#include "inputs/uMeshFile.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  constexpr TMeshFormat Formats[4] = {TMeshFormat::Obj, TMeshFormat::Ply, TMeshFormat::Gltf, TMeshFormat::Glb};
  const std::string Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  try {
    const TMeshFile Mesh = ReadMeshBytes(Bytes, Formats[Data[0] & 3], "/nonexistent-grelt-fuzz/mesh");
    std::size_t Corners = 0;
    for (std::size_t F = 0; F < Mesh.FaceSize.size(); ++F) {
      if (Mesh.FaceSize[F] < 3 || static_cast<std::size_t>(Mesh.FaceStart[F]) != Corners)
        fuzz::Fail("a face is not its corners in order");
      Corners += static_cast<std::size_t>(Mesh.FaceSize[F]);
    }
    if (Corners != Mesh.CornerVertex.size()) fuzz::Fail("the faces do not cover the corners");
    for (std::int32_t V : Mesh.CornerVertex)
      if (V < 0 || static_cast<std::size_t>(V) >= Mesh.Positions.size()) fuzz::Fail("a corner names no vertex");
    if (!Mesh.CornerUvs.empty() && Mesh.CornerUvs.size() != Corners) fuzz::Fail("UVs are not one per corner");
    if (!Mesh.CornerNormals.empty() && Mesh.CornerNormals.size() != Corners) fuzz::Fail("normals are not one per corner");
  } catch (const HostError&) {
  }
  return 0;
}
