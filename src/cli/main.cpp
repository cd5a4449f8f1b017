/*
 * Program entry: passes the arguments to RunCli and returns its result as the exit status.
 */
#include "Cli.h"

int main(int argc, char** argv)
{
    return zelmora::cli::RunCli(argc, argv);
}
