/* Runs a command with transparent huge pages turned off for its process (and what it starts),
 * so that bench/compare can time every tool alike without them:
 *   without_huge_pages COMMAND [ARGUMENT...] */
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: without_huge_pages COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
    perror("without_huge_pages: prctl");
    return 2;
  }
  execvp(argv[1], argv + 1);
  perror("without_huge_pages: exec");
  return 127;
}
