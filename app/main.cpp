// telmora: the ordering client.
#include "app/program.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The installed version, without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("telmora %s\n", TELMORA_VERSION);
        return 0;
    }
    return TelmoraCalistir(argc, argv);
}
