/* Resolves one use case and tells how far its record is from the base image. With a third argument, also
 * writes the record to that file, for a look at its fields. */
#include <errno.h>
#include <pq_setting.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(int file, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = write(file, bytes, size);
        if (written < 0) return 0;
        bytes += written;
        size -= (size_t)written;
    }
    return 1;
}

/* Writes the record to a new file beside `path`, which then takes its place: `path` holds the old record or
 * the new one whole, whatever stops the write, and a link there is replaced, not followed. */
static int save(const char* path, const unsigned char* record, size_t size) {
    static const char suffix[] = ".XXXXXX";
    char* draft = malloc(strlen(path) + sizeof suffix);
    int file = -1;
    int saved = 0;
    if (draft != NULL) file = mkstemp(strcat(strcpy(draft, path), suffix));
    if (file >= 0) {
        mode_t mask = umask(0); /* the mode that a new file gets */
        umask(mask);
        saved = fchmod(file, 0666 & ~mask) == 0 && write_all(file, record, size) && fsync(file) == 0;
        saved = close(file) == 0 && saved && rename(draft, path) == 0;
        int error = errno;
        if (!saved) unlink(draft);
        errno = error;
    }
    if (!saved) fprintf(stderr, "cannot write %s: %s\n", path, strerror(errno));
    free(draft);
    return saved;
}

/* The library refuses a module or a use case longer than this, and logs no more than that it is too long. */
static int fits(const char* what, const char* text) {
    const size_t most = 255;
    if (strlen(text) <= most) return 1;
    fprintf(stderr, "the %s is %zu characters long, and a request takes at most %zu\n", what, strlen(text),
            most);
    return 0;
}

int main(int argc, char** argv) {
    if ((argc != 3 && argc != 4) || (argc == 4 && argv[3][0] == '\0')) {
        fprintf(stderr, "usage: %s MODULE USE_CASE [RECORD_FILE]\n", argv[0]);
        return 2;
    }
    if (!fits("module", argv[1]) || !fits("use case", argv[2])) return 1;

    const int size = getPqSettingSize();
    unsigned char* base = malloc((size_t)size);
    unsigned char* record = malloc((size_t)size);
    char pqsetting[PQ_SETTING_STRING_SIZE];

    /* A request that names no module receives the base image. */
    int failed = base == NULL || record == NULL ||
                 getPqSetting("", pqsetting, "", (lumetra_params*)base, size) != 0 ||
                 getPqSetting(argv[2], pqsetting, argv[1], (lumetra_params*)record, size) != 0;
    if (failed) {
        fprintf(stderr, "the request failed\n");
    } else {
        int differing = 0;
        for (int i = 0; i < size; ++i) differing += record[i] != base[i];
        printf("pqsetting: %s\n", pqsetting);
        printf("record:    %d bytes, of which %d differ from the base image\n", size, differing);
        if (argc == 4) failed = !save(argv[3], record, (size_t)size);
    }

    free(record);
    free(base);
    return failed;
}
