/*
** stub_libmex.c -- a stand-in for the host's libmex.dll: printing goes to
** standard output, and an error ends the whole process with status 3 after
** printing "mexErrMsgIdAndTxt: <identifier>: <text>" (or "mexErrMsgTxt:
** <text>").
*/
#include "mexhost/mexhost.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

int mexPrintf(const char *format, ...) {
  va_list values;
  va_start(values, format);
  int written = vprintf(format, values);
  va_end(values);
  return written;
}

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  va_list values;
  va_start(values, format);
  printf("mexErrMsgIdAndTxt: %s: ", identifier);
  vprintf(format, values);
  va_end(values);
  printf("\n");
  fflush(stdout);
  exit(3);
}

void mexErrMsgTxt(const char *text) {
  printf("mexErrMsgTxt: %s\n", text);
  fflush(stdout);
  exit(3);
}
