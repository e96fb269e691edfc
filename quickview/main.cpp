/*
 * Hands the arguments to runProgram and returns its exit status.
 */
#include "quickview/Startup.h"

int main(int argc, char **argv)
{
    return tarvo::runProgram(argc, argv);
}
