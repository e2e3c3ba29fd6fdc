/* Runs one data file through the library's entry point, as a host program
 * would, and reports the outcome, the walk's time and the files written.
 *
 *   quorvel_run_example DATA_FILE OUTPUT_DIR [FLAG]
 *
 * The library writes its results next to the data file, so the data file is
 * first copied into OUTPUT_DIR (which must exist). FLAG (default 1) selects
 * the facets of the "bound" files: 1 those whose normal has no negative
 * coordinate among its first three, -1 those with no positive one. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "quorvel/quorvel.h"

static int CopyFile(const char* from, const char* to) {
    FILE* in = fopen(from, "rb");
    if (in == NULL) return 0;
    FILE* out = fopen(to, "wb");
    if (out == NULL) {
        fclose(in);
        return 0;
    }
    char buffer[65536];
    size_t got;
    int ok = 1;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (fwrite(buffer, 1, got, out) != got) ok = 0;
    }
    if (ferror(in)) ok = 0;
    fclose(in);
    if (fclose(out) != 0) ok = 0;
    return ok;
}

/* dir followed by name, in buffer. */
static const char* PathOf(const char* dir, const char* name, char* buffer, size_t size) {
    snprintf(buffer, size, "%s%s", dir, name);
    return buffer;
}

/* The number of lines of a file, or -1 when it does not exist. */
static long LineCount(const char* path) {
    FILE* f = fopen(path, "r");
    if (f == NULL) return -1;
    long lines = 0;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') ++lines;
    }
    fclose(f);
    return lines;
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: %s DATA_FILE OUTPUT_DIR [FLAG]\n", argv[0]);
        return 2;
    }
    const char* data = argv[1];
    const char* base = strrchr(data, '/');
    base = base != NULL ? base + 1 : data;

    /* The directory string carries its own trailing separator. */
    size_t dirLength = strlen(argv[2]);
    char* dir = malloc(dirLength + 2);
    if (dir == NULL) return 1;
    memcpy(dir, argv[2], dirLength + 1);
    if (dirLength > 0 && dir[dirLength - 1] != '/') strcat(dir, "/");

    char path[4096];
    snprintf(path, sizeof path, "%s%s", dir, base);
    if (!CopyFile(data, path)) {
        fprintf(stderr, "cannot copy %s to %s\n", data, path);
        free(dir);
        return 1;
    }

    char* fileName = (char*)base;
    int flag = argc == 4 ? atoi(argv[3]) : 1;
    const int outcome = ComputeQuorvel(&fileName, &dir, &flag);
    printf("%s: outcome %d: %s\n", data, outcome, QuorvelOutcomeMessage(outcome));
    if (outcome == QUORVEL_OK || outcome == QUORVEL_SINGLE_POINT || outcome == QUORVEL_OK_ROBUST) {
        printf("facets: %ld; facet walk: %d ms of processor time\n", LineCount(PathOf(dir, "TRegion.dat", path, sizeof path)), finishtimer - starttimer);
        static const char* const files[] = {"TRegion.dat",       "TRegion_bound.dat", "TRegion_vertices.dat",
                                            "TRegion_vertices_bound.dat", "tmp_vrtheap.dat", "tmp_vis_dt.dat",
                                            "tmp_vis_fc.dat",    "tmp_vis_rg.dat"};
        for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
            snprintf(path, sizeof path, "%s%s", dir, files[i]);
            const long lines = LineCount(path);
            if (lines >= 0) printf("  %-28s %ld lines\n", files[i], lines);
        }
    }
    free(dir);
    return outcome == QUORVEL_OK || outcome == QUORVEL_SINGLE_POINT || outcome == QUORVEL_OK_ROBUST ? 0 : 1;
}
