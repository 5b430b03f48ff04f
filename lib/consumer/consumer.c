/* A program outside the project that uses the installed library: checks one number and prints
 * its region, or says what is wrong. */
#include <stdio.h>
#include <string.h>

#include <veskaro.h>

int main(int argc, char** argv) {
  veskaro_record record = {.size = sizeof record};
  if (argc != 2 || veskaro_check(argv[1], strlen(argv[1]), &record) != VESKARO_OK) return 2;
  if (!record.valid) {
    printf("invalid: %s\n", veskaro_reason_name(record.reason));
    return 1;
  }
  printf("%s %.*s\n", veskaro_version(), (int)record.region.size, record.region.data);
  return 0;
}
