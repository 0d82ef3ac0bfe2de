/* A 257 x 257 relief with the C library: the sheet of grelt's shapes, moved
   by a seeded relief on every core, and the largest move it made.

     cc relief.c $(pkg-config --cflags --libs grelt-relief) -o relief && ./relief */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <grelt_relief.h>

enum { N = 257 };

int main(void) {
  double *points = malloc(sizeof(double) * N * N * 3);
  double *moved = malloc(sizeof(double) * N * N * 3);
  double *displacement = malloc(sizeof(double) * N * N);
  if (points == NULL || moved == NULL || displacement == NULL) return 1;

  int status = grelt_shape_points(GRELT_SHEET, N, N, points, N * 3 * sizeof(double), 3 * sizeof(double),
                                  sizeof(double));
  grelt_settings settings;
  grelt_settings_defaults(&settings);
  settings.height = 24;
  settings.scale = 4;
  settings.seeded = 1;
  settings.seed = 7;

  grelt_grid grid;
  grelt_grid_packed(&grid, GRELT_SHEET, N, N, points);
  grelt_output out;
  grelt_output_packed(&out, N, N, moved, NULL, displacement);
  if (status == GRELT_OK) status = grelt_relief(&grid, &settings, 0, &out);
  if (status != GRELT_OK) {
    fprintf(stderr, "relief: %s\n", grelt_status_message(status));
    return 1;
  }

  double largest = 0;
  for (int i = 0; i < N * N; ++i)
    if (fabs(displacement[i]) > largest) largest = fabs(displacement[i]);
  printf("grelt-relief %s: %d x %d points, largest move %.17g\n", grelt_version(), N, N, largest);
  free(points);
  free(moved);
  free(displacement);
  return 0;
}
