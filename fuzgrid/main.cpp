/*
** main.cpp -- FUZGRID: tabulates the fuzzy controller on a 41 x 41 grid and
** writes the table to LUT1.MAT in the current directory.
**
**   FUZGRID GamaMax TetaMax DeltawMax
**
** LUT invariant: once GenerateLUT has filled it, LUT[r][c] is the controller
** output for Gama = (r * 0.05 - 1) * GamaMax and Teta = (c * 0.05 - 1) *
** TetaMax.  The file holds one line per row r, each value written with "%f "
** and the line ended by "\n".  All messages go to standard output through C
** stdio, so they appear in the order printed.
*/
#include "fuzzy.h"

#include <stdio.h>
#include <stdlib.h>

/* Points per input on the grid: the normalised range [-1, 1] in steps of 0.05. */
enum { GRID_POINTS = 41 };

static const char *const LUT_FILE_NAME = "LUT1.MAT";

/* Controller outputs; row r for the r-th Gama, column c for the c-th Teta. */
static double LUT[GRID_POINTS][GRID_POINTS];

/* GridValue: the index-th grid value of an input of the given scale.
** 0 <= index < GRID_POINTS; any scale.  Index 0 gives -scale, 20 gives 0 and
** 40 gives scale exactly, because each step is rounded in this order: the
** index times 0.05, minus 1, times the scale. */
static double GridValue(int index, double scale) {
  return ((double)index * 0.05 - 1.0) * scale;
}

/* GenerateLUT: fills LUT for the three scales (any doubles), then writes it
** to LUT1.MAT, replacing an existing file, and reports on standard output.
** When the file cannot be opened it says so and writes nothing. */
static void GenerateLUT(double GamaMax, double TetaMax, double DeltawMax) {
  for (int r = 0; r < GRID_POINTS; r++) {
    double Gama = GridValue(r, GamaMax);
    for (int c = 0; c < GRID_POINTS; c++) {
      double Teta = GridValue(c, TetaMax);
      LUT[r][c] = FuzzyController(Gama, Teta, GamaMax, TetaMax, DeltawMax);
    }
  }

  FILE *file = fopen(LUT_FILE_NAME, "wt");
  if (file == NULL) {
    printf("\nErro na abertura do arquivo %s.", LUT_FILE_NAME);
    return;
  }
  printf("\nSalvando look-up table em %s...", LUT_FILE_NAME);
  for (int r = 0; r < GRID_POINTS; r++) {
    for (int c = 0; c < GRID_POINTS; c++) fprintf(file, "%f ", LUT[r][c]);
    fprintf(file, "\n");
  }
  printf("  Ok!");
  fclose(file);
}

/* main: argc must be 4 (program name and the three scales); otherwise the
** usage message and status 1.  The scales are converted with atof and not
** checked (text that is no number gives 0).  Status 0 otherwise, also when
** the file could not be opened. */
int main(int argc, char *argv[]) {
  InitRules();
  if (argc != 4) {
    printf("\n Chamada ilegal: FUZGRID GamaMax TetaMax DeltaWMax");
    return 1;
  }
  double GamaMax = atof(argv[1]);
  double TetaMax = atof(argv[2]);
  double DeltawMax = atof(argv[3]);
  printf("\nGerando Look-up Table para GamaMax = %f, TetaMax = %f, DeltawMax = %f...\n", GamaMax,
         TetaMax, DeltawMax);
  GenerateLUT(GamaMax, TetaMax, DeltawMax);
  return 0;
}
