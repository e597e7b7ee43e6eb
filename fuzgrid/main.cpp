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
**
** File invariant: LUT1.MAT is either the earlier file, untouched, or the
** complete new table.  The table is written to a temporary file of a unique
** name in the same folder, every write, the flush, the sync and the close
** are checked, and only then is it renamed over LUT1.MAT (one atomic step
** within a folder).  On any failure the temporary file is removed.
**
** Exit status: 0 when the table is in place, 1 on a wrong argument count,
** 2 when LUT1.MAT could not be created or written.
**
** Platform: POSIX (mkstemp, fchmod, fsync, rename over an existing file).
*/
#include "fuzgrid/fuzzy.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* Points per input on the grid: the normalised range [-1, 1] in steps of 0.05. */
enum { GRID_POINTS = 41 };

/* Exit statuses. */
enum { STATUS_OK = 0, STATUS_USAGE = 1, STATUS_FILE_FAILED = 2 };

static const char *const LUT_FILE_NAME = "LUT1.MAT";

/* mkstemp's pattern for the temporary file beside LUT1.MAT. */
static const char TEMPORARY_PATTERN[] = "LUT1.MAT.XXXXXX";

/* Controller outputs; row r for the r-th Gama, column c for the c-th Teta. */
static double LUT[GRID_POINTS][GRID_POINTS];

/* GridValue: the index-th grid value of an input of the given scale.
** 0 <= index < GRID_POINTS; any scale.  Index 0 gives -scale, 20 gives 0 and
** 40 gives scale exactly, because each step is rounded in this order: the
** index times 0.05, minus 1, times the scale. */
static double GridValue(int index, double scale) {
  return ((double)index * 0.05 - 1.0) * scale;
}

/* MakeStandardDescriptorsSafe: opens /dev/null on each of the descriptors
** 0, 1 and 2 that is closed, so that no file opened later can become
** standard output and receive the messages.  Going up from 0, the lowest
** free descriptor is always the one being filled.  Returns 0 when one of
** them could not be filled. */
static int MakeStandardDescriptorsSafe(void) {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return 0;
    }
  }
  return 1;
}

/* NewFileMode: the permissions the new LUT1.MAT gets: those of the file it
** replaces, or else 0666 less the umask, as a plain creation would give. */
static mode_t NewFileMode(void) {
  struct stat existing;
  if (stat(LUT_FILE_NAME, &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 0777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

/* OpenTemporaryFile: creates the temporary file (its name into path, room
** for TEMPORARY_PATTERN) with the mode of the new LUT1.MAT and opens it as
** a stream.  Returns NULL, with nothing left behind, when it cannot be
** created, when LUT1.MAT is a folder that it could never replace, or when
** LUT1.MAT exists and may not be written by this user: a rename would
** replace a file that opening it for writing is refused. */
static FILE *OpenTemporaryFile(char path[sizeof TEMPORARY_PATTERN]) {
  struct stat existing;
  if (stat(LUT_FILE_NAME, &existing) == 0 &&
      (S_ISDIR(existing.st_mode) || faccessat(AT_FDCWD, LUT_FILE_NAME, W_OK, AT_EACCESS) != 0))
    return NULL;
  for (size_t k = 0; k < sizeof TEMPORARY_PATTERN; k++) path[k] = TEMPORARY_PATTERN[k];
  int fd = mkstemp(path); /* a new name of its own, never a file someone made before */
  if (fd < 0) return NULL;
  FILE *file = NULL;
  if (fchmod(fd, NewFileMode()) == 0) file = fdopen(fd, "w");
  if (file == NULL) {
    close(fd);
    unlink(path);
  }
  return file;
}

/* WriteTable: writes LUT to file, line by line, then flushes it and makes
** the system put it on the disk.  Returns 0 when any of that failed. */
static int WriteTable(FILE *file) {
  for (int r = 0; r < GRID_POINTS; r++) {
    for (int c = 0; c < GRID_POINTS; c++)
      if (fprintf(file, "%f ", LUT[r][c]) < 0) return 0;
    if (fprintf(file, "\n") < 0) return 0;
  }
  return fflush(file) == 0 && fsync(fileno(file)) == 0;
}

/* GenerateLUT: fills LUT for the three scales (any doubles), then puts it in
** LUT1.MAT, replacing an existing file only once the new one is complete,
** and reports on standard output.  Returns the exit status: STATUS_OK, or
** STATUS_FILE_FAILED when the file could not be created or written; the
** earlier LUT1.MAT is then left as it was. */
static int GenerateLUT(double GamaMax, double TetaMax, double DeltawMax) {
  for (int r = 0; r < GRID_POINTS; r++) {
    double Gama = GridValue(r, GamaMax);
    for (int c = 0; c < GRID_POINTS; c++) {
      double Teta = GridValue(c, TetaMax);
      LUT[r][c] = FuzzyController(Gama, Teta, GamaMax, TetaMax, DeltawMax);
    }
  }

  char temporary[sizeof TEMPORARY_PATTERN];
  FILE *file = OpenTemporaryFile(temporary);
  if (file == NULL) {
    printf("\nErro na abertura do arquivo %s.", LUT_FILE_NAME);
    return STATUS_FILE_FAILED;
  }
  printf("\nSalvando look-up table em %s...", LUT_FILE_NAME);
  int written = WriteTable(file);
  /* fclose also flushes: its result counts even after a failed write. */
  if (fclose(file) != 0) written = 0;
  if (!written || rename(temporary, LUT_FILE_NAME) != 0) {
    unlink(temporary);
    printf("\nErro na gravacao do arquivo %s.", LUT_FILE_NAME);
    return STATUS_FILE_FAILED;
  }
  printf("  Ok!");
  return STATUS_OK;
}

/* main: argc must be 4 (program name and the three scales); otherwise the
** usage message and status 1.  The scales are converted with atof and not
** checked (text that is no number gives 0).  Status 0 once the table is in
** LUT1.MAT, 2 when it could not be put there. */
int main(int argc, char *argv[]) {
  InitRules();
  if (!MakeStandardDescriptorsSafe()) return STATUS_FILE_FAILED;
  /* A file size limit then fails the write (EFBIG), which is reported,
  ** instead of killing the program with the temporary file left behind. */
  signal(SIGXFSZ, SIG_IGN);
  if (argc != 4) {
    printf("\n Chamada ilegal: FUZGRID GamaMax TetaMax DeltaWMax");
    return STATUS_USAGE;
  }
  double GamaMax = atof(argv[1]);
  double TetaMax = atof(argv[2]);
  double DeltawMax = atof(argv[3]);
  printf("\nGerando Look-up Table para GamaMax = %f, TetaMax = %f, DeltawMax = %f...\n", GamaMax,
         TetaMax, DeltawMax);
  return GenerateLUT(GamaMax, TetaMax, DeltawMax);
}
