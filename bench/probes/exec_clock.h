/* Milliseconds since this process was started, from the kernel's own record
 * of the start (/proc/self/stat field 22, in clock ticks since boot), for the
 * benchmark programs of bench/. */
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double ms_since_exec(void) {
  FILE *f = fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buffer[4096];
  size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  buffer[n] = 0;
  char *p = strrchr(buffer, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  int field = 2;
  for (char *token = strtok(p + 1, " "); token; token = strtok(NULL, " ")) {
    if (++field == 22) {
      start = strtoull(token, NULL, 10);
      break;
    }
  }
  struct timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  double now_ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return now_ms - start * 1000.0 / sysconf(_SC_CLK_TCK);
}
