/* monotime: CLOCK_MONOTONIC in ns, for timing programs from a shell script.
 *
 *   monotime                      prints the time
 *   monotime -o FILE CMD [ARG...] writes the time to FILE, then becomes CMD (same PID) */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc == 1) {
        printf("%lld\n", now_ns());
        return 0;
    }
    if (argc < 4 || strcmp(argv[1], "-o") != 0) {
        fprintf(stderr, "usage: monotime [-o FILE CMD [ARG...]]\n");
        return 2;
    }
    FILE *out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 2;
    }
    fprintf(out, "%lld\n", now_ns()); /* taken last thing before the exec */
    fclose(out);
    execvp(argv[3], argv + 3);
    perror(argv[3]);
    return 127;
}
