// Test helper: takes a lock file of the runtime folder as the system's programs do.
//   LockProbe <name>   prints "waiting", then "locked" once it holds the lock; ends at end of input.
#include "Platform/RuntimeFolder.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/file.h>

int main(int argc, char **argv) {
    if (argc < 2)
        return 1;
    const int fd = platform::openSharedLockFile(platform::runtimeFolder() + "/" + QString::fromLocal8Bit(argv[1]));
    if (fd < 0) {
        std::perror("open");
        return 2;
    }
    std::printf("waiting\n");
    std::fflush(stdout);
    if (::flock(fd, LOCK_EX) != 0)
        return 3;
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
