/*
 * Holds the literal call's vertex normals and frees buffers, each row first.
 */
#include "reference/uLiteralNormals.h"

TANr VertexNormals;

void ReleaseNormals(TANr& Buffer) {
  for (TNr& Row : Buffer) TNr().swap(Row);
  TANr().swap(Buffer);
}
