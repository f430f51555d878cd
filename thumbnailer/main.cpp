/*
 * Passes the arguments after the program name to RunThumbnailer and exits with its result.
 */
#include <iostream>

#include "thumbnailer/thumbnailer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quorvel::RunThumbnailer(args, std::cout, std::cerr);
}
