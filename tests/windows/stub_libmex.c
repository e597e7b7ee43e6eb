/*
** stub_libmex.c -- a stand-in for the host's libmex.dll: printing goes to
** standard output, and an error ends the whole process with status 3 after
** printing "mexErrMsgTxt: <text>".
*/
#include "mexhost.h"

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

void mexErrMsgTxt(const char *text) {
  printf("mexErrMsgTxt: %s\n", text);
  fflush(stdout);
  exit(3);
}
