// Placeholder until the normal fields land.
#include "geometry/uNormals.h"

TANr FaceNormals;
TANr VertexNormals;

void BuildNormals(const TSurfaceGrid&) {}
void ReleaseNormals(TANr& Buffer) { TANr().swap(Buffer); }
