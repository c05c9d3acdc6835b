// karvelin-runtime: the stand-alone runtime driven over its links and its companion.
#include "RT_Host.h"

int main(int argc, char** argv)
{
    return RT_RunRuntime(argc, argv);
}
