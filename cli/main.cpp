#include <iostream>

#include "CliApp.h"
#include "crypto/CryptoLibrary.h"

int main(int argc, char** argv)
{
    // Ends after every command's cipher context, which RunCli keeps in its own scope.
    const Veltra::LibraryScope library;
    const int code = RunCli(argc, argv, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
