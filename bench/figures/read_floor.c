// SPDX-License-Identifier: MIT
/* The floor of reading a class's results: opens, reads and closes the
 * files named, in every directory under ROOT, as `proctor results` must.
 *   READ_FLOOR ROOT NAME... */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    DIR* root = opendir(argv[1]);
    if (!root) return 1;
    static char buffer[1 << 16];
    long bytes = 0;
    for (struct dirent* e; (e = readdir(root)) != NULL;) {
        if (e->d_name[0] == '.') continue;
        for (int i = 2; i < argc; ++i) {
            char path[4096];
            snprintf(path, sizeof path, "%s/%s/%s", argv[1], e->d_name, argv[i]);
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes += n;
            close(fd);
        }
    }
    closedir(root);
    printf("%ld\n", bytes);
    return 0;
}
