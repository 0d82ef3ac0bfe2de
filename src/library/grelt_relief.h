/*
 * grelt_relief.h: the noisy relief of a surface grid, as a C library
 * (libgrelt-relief; pkg-config grelt-relief).
 *
 * A surface grid of nu x nv points (2 to 257 each way) of one of four
 * topology kinds gets a relief: every movable point moves along its vertex
 * normal by six-octave value noise, rescaled over the movable points so that
 * the lowest moves by offset / 128 and the highest by (height + offset) / 128
 * coordinate units. The result has the very bits the libGrelt plug-in gives
 * the same grid, settings and seed, whatever the number of threads.
 *
 *     grelt_settings settings;
 *     grelt_settings_defaults(&settings);
 *     settings.height = 24;
 *     settings.seeded = 1;
 *     settings.seed = 7;
 *     grelt_grid grid;
 *     grelt_grid_packed(&grid, GRELT_SHEET, nu, nv, points);   // double points[nu][nv][3]
 *     grelt_output out;
 *     grelt_output_packed(&out, nu, nv, moved, NULL, NULL);     // double moved[nu][nv][3]
 *     int status = grelt_relief(&grid, &settings, 0, &out);     // 0: every core
 *     if (status != GRELT_OK) fprintf(stderr, "%s\n", grelt_status_message(status));
 *
 * Arrays are the caller's, reached through byte strides (a NumPy array's
 * strides as they are), so a record or array of any layout is read and
 * written where it lies. Every function checks its arguments and returns a
 * status (GRELT_OK or an error, with nothing written); none aborts, lets an
 * exception out, keeps a pointer after it returns, or writes outside the
 * arrays it is given. All of them may be called from any thread, at the same
 * time, and in a child process after fork.
 */
#ifndef GRELT_RELIEF_H
#define GRELT_RELIEF_H

#include <stddef.h>
#include <stdint.h>

#define GRELT_VERSION_MAJOR 1
#define GRELT_VERSION_MINOR 0
#define GRELT_VERSION_PATCH 0

#if defined(__GNUC__)
#define GRELT_API __attribute__((visibility("default")))
#else
#define GRELT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statuses */

enum {
  GRELT_OK = 0,
  GRELT_ERROR_NULL_ARGUMENT = 1,      /* a required pointer is null */
  GRELT_ERROR_KIND = 2,               /* kind is not GRELT_SPHERE .. GRELT_TUBE */
  GRELT_ERROR_GRID_SIZE = 3,          /* nu or nv outside 2 .. 257 */
  GRELT_ERROR_SHAPE_SIZE = 4,         /* fewer points than the shape of that kind needs */
  GRELT_ERROR_STRIDE = 5,             /* an array's elements overlap, or it reaches beyond the address space */
  GRELT_ERROR_OVERLAP = 6,            /* an output shares memory with another array, not exactly in place */
  GRELT_ERROR_HEIGHT = 7,             /* settings.height outside 0 .. 128 */
  GRELT_ERROR_OFFSET = 8,             /* settings.offset outside -128 .. 128 */
  GRELT_ERROR_SCALE = 9,              /* settings.scale outside 1 .. 20 */
  GRELT_ERROR_PERSISTENCE = 10,       /* settings.persistence not a number within 0.1 .. 0.9 */
  GRELT_ERROR_SEEDED = 11,            /* settings.seeded neither 0 nor 1 */
  GRELT_ERROR_SEAMLESS = 12,          /* settings.seamless neither 0 nor 1 */
  GRELT_ERROR_THREADS = 13,           /* threads below 0 */
  GRELT_ERROR_POINT_NOT_FINITE = 14,  /* a coordinate of the grid is NaN or infinite */
  GRELT_ERROR_OUT_OF_MEMORY = 15,     /* no working memory could be had */
  GRELT_ERROR_INTERNAL = 16           /* anything else; should never happen */
};

/* One line in English that says what the status means ("height must be
   from 0 to 128"); a text of the library, never to be freed. An unknown
   status gets "unknown status". */
GRELT_API const char *grelt_status_message(int status);

/* The library's version, "1.0.0": the same as GRELT_VERSION_* of the header
   it was built with. */
GRELT_API const char *grelt_version(void);

/* ---- Kinds: which opposite edges of the grid are joined */

enum {
  GRELT_SPHERE = 0, /* U joined (point [nu-1][v] repeats [0][v]); each end of V a pole, all of
                       whose points [u][0] (or [u][nv-1]) repeat [0][0] (or [0][nv-1]) */
  GRELT_TORUS = 1,  /* U and V joined ([u][nv-1] repeats [u][0]) */
  GRELT_SHEET = 2,  /* nothing joined */
  GRELT_TUBE = 3    /* U joined */
};

/* ---- Settings */

typedef struct grelt_settings {
  /* Span of the relief in 1/128 of a coordinate unit: the highest movable
     point moves by (height + offset) / 128 along its normal. 0 to 128;
     default 2. */
  int32_t height;
  /* Shift of the whole relief along the normals in 1/128 of a coordinate
     unit: the lowest movable point moves by offset / 128 (in practice: see
     the documentation). -128 to 128; default 0. */
  int32_t offset;
  /* Base period of the noise in grid steps (the noise's frequency is
     1 / scale). 1 to 20; default 2. */
  int32_t scale;
  /* 1: the noise wraps around the joined directions of a sphere, torus or
     tube and settles into a sphere's poles (it changes nothing on a sheet);
     0: the plug-in's default noise. 0 or 1; default 0. */
  int32_t seamless;
  /* 1: the noise table is drawn from a generator seeded with seed, so the
     same grid, settings and seed give the same relief, bit for bit (the
     plug-in with GreltSeed=seed); 0: no seed, the table is drawn from the
     clock and every call gives a fresh relief (the plug-in without
     GreltSeed). 0 or 1; default 0. */
  int32_t seeded;
  /* The seed, read when seeded is 1: any 32-bit value (a signed seed s is
     passed as its 32 bits, (uint32_t)s, as the plug-in reads GreltSeed).
     Default 0. */
  uint32_t seed;
  /* Amplitude ratio between successive octaves. Rounded to single
     precision (to nearest) as the plug-in stores GreltPers, then 0.1 to 0.9:
     the singles nearest the bounds, 0.100000001 and 0.899999976, are in
     range; NaN is not. Default 0.65 (0.64999997615814209 once rounded). */
  double persistence;
} grelt_settings;

/* Fills *settings with the defaults above (nothing when it is null). */
GRELT_API void grelt_settings_defaults(grelt_settings *settings);

/* GRELT_OK when every field of *settings is in its range, else the status
   of the first field that is not (in the order of the struct). Nothing is
   clamped: a value out of range is refused, never changed. */
GRELT_API int grelt_settings_check(const grelt_settings *settings);

/* ---- The relief of a grid */

/* What a call reads. Point [u][v]'s coordinate c (0 = x, 1 = y, 2 = z) is
   the double at byte offset u * points_stride_u + v * points_stride_v +
   c * points_stride_xyz from points (strides may be negative or zero along a
   direction of one point; elements need not be aligned). The host's record
   is strides 6168, 24, 8; a C-contiguous NumPy array (nu, nv, 3) of float64
   nv * 24, 24, 8. A point moves when it is enabled and not locked: a flag is
   one byte per point, non-zero sets it, at u * stride_u + v * stride_v from
   its array; a null enabled means every point is enabled, a null locked
   that none is locked. */
typedef struct grelt_grid {
  int32_t kind;  /* GRELT_SPHERE .. GRELT_TUBE */
  int32_t nu;    /* points along U, 2 to 257 */
  int32_t nv;    /* points along V, 2 to 257 */
  int32_t reserved; /* 0 */
  const double *points;
  ptrdiff_t points_stride_u, points_stride_v, points_stride_xyz;
  const uint8_t *enabled;
  ptrdiff_t enabled_stride_u, enabled_stride_v;
  const uint8_t *locked;
  ptrdiff_t locked_stride_u, locked_stride_v;
} grelt_grid;

/* What a call writes, each laid out as grelt_grid's arrays.
   moved (required): every point, the movable ones moved and the others as
   they were. It may be the points themselves, with the same strides: the
   relief is then made in place, and points that do not move are not
   written. Otherwise no output may share a byte with any array of the call.
   normals (optional, null: not wanted): each point's vertex normal before
   the move, a unit vector or the zero vector, the one it moves along (a seam
   twin's equals its original's; every point of a sphere's pole has the
   pole's).
   displacement (optional, null: not wanted): one double per point, how far
   it moved along its normal, in coordinate units (negative: against the
   normal); 0 for a point that does not move. */
typedef struct grelt_output {
  double *moved;
  ptrdiff_t moved_stride_u, moved_stride_v, moved_stride_xyz;
  double *normals;
  ptrdiff_t normals_stride_u, normals_stride_v, normals_stride_xyz;
  double *displacement;
  ptrdiff_t displacement_stride_u, displacement_stride_v;
} grelt_output;

/* Fills *grid for packed points, double points[nu][nv][3], every point
   enabled and none locked (nothing when grid is null). */
GRELT_API void grelt_grid_packed(grelt_grid *grid, int32_t kind, int32_t nu, int32_t nv, const double *points);

/* Fills *out for packed arrays: double moved[nu][nv][3], normals[nu][nv][3]
   and displacement[nu][nv]; normals and displacement may be null. */
GRELT_API void grelt_output_packed(grelt_output *out, int32_t nu, int32_t nv, double *moved, double *normals,
                                   double *displacement);

/* Fills *grid for the host's surface-grid record at record (the plug-in's
   TSurfaceGrid: Kind at byte 0, NumU at 4, NumV at 8, the points at 432,
   Enabled at 3170784 and Locked at 3236833, each 257 x 257), read where it
   lies; and *out for writing the moved points into the record at record
   (in place, when it is the same record). Nothing when a pointer is null. */
GRELT_API void grelt_grid_record(grelt_grid *grid, const void *record);
GRELT_API void grelt_output_record(grelt_output *out, void *record);

/* Gives the grid its relief under settings into out. threads: 1 runs the
   whole call on the calling thread; 0 uses every core the process may run
   on; n > 1 at most n threads (the calling thread among them). Every count
   gives the same bits. Threads come from one pool per process, shared by
   every call of every thread (and, where the program uses oneTBB itself,
   with the program's own work), so calls made at once from several threads
   never start more threads than there are cores. Returns GRELT_OK, or an
   error with nothing written (GRELT_ERROR_POINT_NOT_FINITE when a point of
   the grid is not finite). The floating-point control settings of the
   calling thread come back as they were. */
GRELT_API int grelt_relief(const grelt_grid *grid, const grelt_settings *settings, int32_t threads,
                           const grelt_output *out);

/* Gives back the working memory the library keeps between calls (about 3 MB
   per call that ran at once), for a program that is done with reliefs for
   a while; the next call takes it anew. */
GRELT_API void grelt_release_memory(void);

/* ---- Rules: what the front ends offer and accept */

typedef struct grelt_rules {
  int32_t grid_min, grid_max;        /* points each way: 2 and 257 */
  int32_t height_default, height_min, height_max;     /* 2, 0, 128 */
  int32_t offset_default, offset_min, offset_max;     /* 0, -128, 128 */
  int32_t scale_default, scale_min, scale_max;        /* 2, 1, 20 */
  int32_t seamless_default;                           /* 0 */
  /* The seeds a front end takes as text or numbers, each kept as its 32
     bits: -2147483648 to 4294967295; a drawn seed lies in 0 to
     seed_drawn_max (2147483647), so it reads back as written. */
  int64_t seed_min, seed_max, seed_drawn_max;
  /* The height a front end starts at, where the relief shows at a glance
     (the plug-in's default, 2, leaves a sphere almost smooth): 24. */
  int32_t start_height;
  int32_t reserved;
  /* The persistence's default and bounds as the singles the relief uses,
     widened: 0.64999997615814209, 0.10000000149011612, 0.89999997615814209. */
  double persistence_default, persistence_min, persistence_max;
} grelt_rules;

/* Fills *rules (nothing when it is null). */
GRELT_API void grelt_rules_get(grelt_rules *rules);

/* ---- The four shapes, one of each kind */

typedef struct grelt_shape_info {
  const char *name;            /* "sphere", "torus", "sheet", "tube": a text of the library */
  int32_t kind;                /* GRELT_SPHERE .. GRELT_TUBE */
  int32_t default_nu, default_nv;  /* 97 x 49, 129 x 49, 97 x 97, 97 x 49 */
  int32_t min_nu, min_nv;      /* the fewest points that form it: 4 x 3, 4 x 4, 2 x 2, 4 x 2 */
  /* Its measures: the sphere's radius (1); the torus's core radius (1) and
     tube radius (0.4); the tube's radius (0.6, from z = -1 to 1); a sheet
     has its longer side from -1 to 1 in z = 0 and both 0. */
  double radius, minor_radius;
} grelt_shape_info;

/* Fills *info for the shape of kind (GRELT_ERROR_KIND for another kind). */
GRELT_API int grelt_shape_info_get(int32_t kind, grelt_shape_info *info);

/* Writes the points of the shape of kind at nu x nv (from its min_nu x
   min_nv to 257 x 257) to points, laid out as grelt_grid's points: U x V
   points outward (up for the sheet); every seam twin and pole point is a
   bitwise copy of the point it repeats. */
GRELT_API int grelt_shape_points(int32_t kind, int32_t nu, int32_t nv, double *points, ptrdiff_t stride_u,
                                 ptrdiff_t stride_v, ptrdiff_t stride_xyz);

/* ---- The grid as a mesh: the topology of a kind's nu x nv grid */

/* For every grid point [u][v], the point it repeats (itself where it repeats
   none): originals[2 * (u * nv + v)] = u', [.. + 1] = v'. Any kind 0 to 3 and
   size 1 to 257. */
GRELT_API int grelt_seam_originals(int32_t kind, int32_t nu, int32_t nv, int32_t *originals);

typedef struct grelt_mesh_counts {
  int32_t vertices;   /* grid points less every seam twin and pole copy */
  int32_t faces;      /* one per cell; a sphere's pole cells are triangles, the rest quads */
  int32_t corners;    /* face corners, all faces together */
  int32_t edges;
  int32_t triangles;  /* the faces cut into triangles */
  int32_t south_pole, north_pole;  /* a sphere's pole vertices; -1 for the other kinds */
} grelt_mesh_counts;

/* The arrays of a grid's mesh; each is optional (null: not written) and
   holds as many entries as grelt_mesh_counts says:
   vertex_u, vertex_v [vertices]: the grid point of each vertex; originals
     are numbered u first, then v;
   vertex_of [nu * nv]: the vertex of every grid point [u * nv + v], twins
     included;
   face_start, face_size [faces]: each face's first corner and corner count,
     faces cell by cell, u first;
   corner_vertex [corners]: the vertex at every face corner, [u][v],
     [u+1][v], [u+1][v+1], [u][v+1] in that order (U x V gives the face's
     normal), a pole triangle leaving out the corner that repeats another;
   corner_uv [corners * 2]: each corner's texture coordinates u / (nu - 1),
     v / (nv - 1), formed in double and rounded to float, 1 at a seam;
   edges [edges * 2]: every edge once, as two vertices: those along U first
     ([u][v] to [u+1][v], u first), then those along V;
   corner_edge [corners]: the edge from each corner to the next of its face;
   triangles [triangles * 3]: each face as triangles, wound as the face
     (a quad as corners 0 1 2 and 0 2 3). */
typedef struct grelt_mesh_arrays {
  int32_t *vertex_u, *vertex_v;
  int32_t *vertex_of;
  int32_t *face_start, *face_size;
  int32_t *corner_vertex;
  float *corner_uv;
  int32_t *edges;
  int32_t *corner_edge;
  int32_t *triangles;
} grelt_mesh_arrays;

/* The counts of the mesh of kind's nu x nv grid (a shape's size, as
   grelt_shape_points takes). */
GRELT_API int grelt_mesh_counts_get(int32_t kind, int32_t nu, int32_t nv, grelt_mesh_counts *counts);

/* Writes the arrays asked for in *arrays. */
GRELT_API int grelt_mesh_topology(int32_t kind, int32_t nu, int32_t nv, const grelt_mesh_arrays *arrays);

/* ---- The relief of a mesh with a UV map

   Any mesh (a sculpted head, an ico sphere, a subdivided cube) takes the
   relief through its UV map: each vertex's noise is the grid's six-octave
   noise at its UV scaled to grid steps, (u * density_u, v * density_v),
   each product formed in extended precision and rounded to double, so that
   settings.scale means what it means on a grid (the noise's period in grid
   steps). The range over the movable vertices and the moves are the grid
   call's, step for step, and the bits do not depend on the number of
   threads. A grid's mesh with the grid's UV layout, the grid's normals and
   density nu - 1 by nv - 1 gives the grid call's bits where the UVs land on
   the grid indices exactly (docs/library.md says where they do not).

       grelt_mesh mesh;
       grelt_mesh_packed(&mesh, vertex_count, points, NULL);  // double points[n][3]
       mesh.face_count = triangle_count;
       mesh.face_corners = 3;                                 // every face a triangle
       mesh.corner_count = 3 * triangle_count;
       mesh.corner_vertex = triangles;                        // int32_t triangles[t][3]
       grelt_mesh_corner_uvs(&mesh, corner_uvs, 2 * sizeof(double), sizeof(double));
       grelt_mesh_output out;
       grelt_mesh_output_packed(&out, moved, NULL, NULL);     // double moved[n][3]
       int status = grelt_mesh_relief(&mesh, &settings, 0, &out); */

enum {
  GRELT_ERROR_MESH_SIZE = 17,         /* vertex_count outside 1 .. 2^31 - 1, or face_count or corner_count outside 0 .. 2^31 - 1 */
  GRELT_ERROR_FACE = 18,              /* a face of fewer than 3 corners, or reaching outside the corners */
  GRELT_ERROR_INDEX = 19,             /* a corner names a vertex outside 0 .. vertex_count - 1 */
  GRELT_ERROR_NO_UVS = 20,            /* neither uvs nor corner_uvs with faces */
  GRELT_ERROR_NO_NORMALS = 21,        /* neither normals nor faces to make them from */
  GRELT_ERROR_NORMAL_NOT_FINITE = 22, /* a given normal is NaN or infinite */
  GRELT_ERROR_UV_NOT_FINITE = 23,     /* a UV a moving vertex reads is NaN or infinite */
  GRELT_ERROR_UV_RANGE = 24,          /* a UV times its density is 2^24 or more in size */
  GRELT_ERROR_DENSITY = 25,           /* density_u or density_v not a finite number above 0 */
  GRELT_ERROR_MESH_SEAMLESS = 26      /* settings.seamless is 1: the seamless mode is a grid's */
};

/* What a mesh call reads. Vertex i's coordinate c (0 = x, 1 = y, 2 = z) is
   the double at byte offset i * points_stride + c * points_stride_xyz from
   points, and likewise for normals; its u and v the doubles at
   i * uvs_stride and i * uvs_stride + uvs_stride_uv from uvs (strides in
   bytes, as NumPy gives them; elements need not be aligned). A vertex moves
   when it is enabled and not locked (one byte each, non-zero sets it, at
   i * stride; null: every vertex enabled, none locked) and it has a UV.

   Faces (optional where normals and uvs are given) are lists of corners:
   with face_corners >= 3 every face has that many, face f's being corners
   f * face_corners onwards (an (f, 3) array of triangles); with
   face_corners = 0, face f's are face_size[f] corners (3 or more) from
   face_start[f] (a 3-D program's faces and their "loops"). Corner k names
   vertex corner_vertex[k] and, where a UV map comes per corner, carries the
   UV at k * corner_uvs_stride (and + corner_uvs_stride_uv) from corner_uvs.
   The index arrays are packed int32_t.

   normals: null, or each vertex's normal, used as given (the move is d
   times it: pass unit vectors). Null: made from the faces, area-weighted:
   each face's vector area (the sum of its fan triangles' cross products
   (Pj - P0) x (Pj+1 - P0), j = 1 .. k - 2), summed over every face corner
   at the vertex and divided by its length, all in extended precision and
   rounded to double once; the zero vector where the faces have no area or
   no face names the vertex.

   uvs: null, or one UV per vertex (read for the vertices that move alone).
   Null: corner_uvs gives each vertex the UV of its corners with the least
   u, and among those the least v (the rule does not depend on the order of
   faces or corners, and a grid's UV layout gives a seam or pole vertex the
   UV its grid original has); a vertex no face names has no UV and does not
   move. grelt_mesh_vertex_uvs writes the UV the rule gives each vertex.

   density_u, density_v: grid steps per UV unit along u and along v, finite
   and above 0 (GRELT_MESH_DENSITY_DEFAULT, 96: the default sheet's 97 points
   span its UV map in 96 steps). */
typedef struct grelt_mesh {
  int64_t vertex_count;  /* 1 to 2^31 - 1 */
  const double *points;
  ptrdiff_t points_stride, points_stride_xyz;
  const double *normals;
  ptrdiff_t normals_stride, normals_stride_xyz;
  const double *uvs;
  ptrdiff_t uvs_stride, uvs_stride_uv;
  const uint8_t *enabled;
  ptrdiff_t enabled_stride;
  const uint8_t *locked;
  ptrdiff_t locked_stride;
  int64_t face_count;    /* 0 to 2^31 - 1 */
  int32_t face_corners;  /* 3 or more: every face's corner count; 0: face_start and face_size */
  int32_t reserved;      /* 0 */
  const int32_t *face_start, *face_size;
  int64_t corner_count;  /* 0 to 2^31 - 1: the entries of corner_vertex and corner_uvs */
  const int32_t *corner_vertex;
  const double *corner_uvs;
  ptrdiff_t corner_uvs_stride, corner_uvs_stride_uv;
  double density_u, density_v;
} grelt_mesh;

#define GRELT_MESH_DENSITY_DEFAULT 96.0
/* The largest size of u * density_u and v * density_v: 2^24. */
#define GRELT_MESH_COORDINATE_LIMIT 16777216.0

/* What a mesh call writes, laid out as the points: moved (required), every
   vertex, the moving ones moved and the others as they were (it may be the
   points themselves with the same strides: in place, and vertices that do
   not move are not written); normals (optional), the normal each vertex
   moves along (given or made); displacement (optional), how far each moved
   along it, 0 for a vertex that does not move. No other output may share a
   byte with any array of the call. */
typedef struct grelt_mesh_output {
  double *moved;
  ptrdiff_t moved_stride, moved_stride_xyz;
  double *normals;
  ptrdiff_t normals_stride, normals_stride_xyz;
  double *displacement;
  ptrdiff_t displacement_stride;
} grelt_mesh_output;

/* Fills *mesh for packed arrays: double points[vertex_count][3] and, when
   not null, uvs[vertex_count][2]; no normals, flags or faces; the default
   density both ways (nothing when mesh is null). */
GRELT_API void grelt_mesh_packed(grelt_mesh *mesh, int64_t vertex_count, const double *points, const double *uvs);

/* Sets mesh's corner_uvs and their strides, and its uvs to null. */
GRELT_API void grelt_mesh_corner_uvs(grelt_mesh *mesh, const double *corner_uvs, ptrdiff_t stride, ptrdiff_t stride_uv);

/* Fills *out for packed arrays: double moved[n][3], normals[n][3] and
   displacement[n]; normals and displacement may be null. */
GRELT_API void grelt_mesh_output_packed(grelt_mesh_output *out, double *moved, double *normals, double *displacement);

/* Gives the mesh its relief under settings (seamless 0) into out; threads
   as grelt_relief's, and every count gives the same bits. Returns GRELT_OK,
   or an error with nothing written: the mesh's counts, faces and indices,
   its arrays' strides and overlaps (GRELT_ERROR_STRIDE, GRELT_ERROR_OVERLAP),
   a point, normal or UV not finite, a UV beyond the noise's coordinates, no
   memory for the call (about 60 bytes a vertex and a few a corner, more
   where normals or UVs come from the faces). */
GRELT_API int grelt_mesh_relief(const grelt_mesh *mesh, const grelt_settings *settings, int32_t threads,
                                const grelt_mesh_output *out);

/* Writes the UV the rule above gives each vertex of mesh from its
   corner_uvs (NaN, NaN for a vertex no face names) to uvs (u at
   i * stride, v stride_uv after it): the UV a mesh call takes, for a caller
   that keeps one UV per vertex. Needs the faces and corner_uvs; every UV a
   face's corner carries must be finite. */
GRELT_API int grelt_mesh_vertex_uvs(const grelt_mesh *mesh, double *uvs, ptrdiff_t stride, ptrdiff_t stride_uv);

#ifdef __cplusplus
}
#endif

#endif /* GRELT_RELIEF_H */
