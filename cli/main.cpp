#include <iostream>

#include "CliApp.h"
#include "crypto/CipherTable.h"
#include "crypto/CryptoLibrary.h"

int main(int argc, char** argv)
{
    const int code = RunCli(argc, argv, std::cin, std::cout, std::cerr);
    std::cout.flush();
    Veltra::ReleaseCipherTable();
    Veltra::CleanupLibrary();
    return code;
}
