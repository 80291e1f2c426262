// telmora: the ordering client.
#include "app/program.h"

int main(int argc, char *argv[])
{
    return TelmoraCalistir(argc, argv);
}
