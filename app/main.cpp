/*
 * Answers a lone --version on standard output without opening a window, and hands every other
 * command line to WinMain, whose result becomes the exit code.
 */
#include <cstdio>
#include <cstring>

#include "Resources.h"
#include "WinMain.h"
#include "crypto/process/CoreDumps.h"
#include "crypto/libraries/CryptoLibrary.h"

namespace {

// "varnel (Varnel) 1.8.0.0" from the version table, then the crypto library's version.
int PrintVersion(const platform::VersionTable& table)
{
    // Stays empty if the table lacks the key, so printf never gets a null.
    const char* product = "";
    const char* version = "";
    for (int i = 0; i < table.count; ++i) {
        if (std::strcmp(table.strings[i].key, "ProductName") == 0)
            product = table.strings[i].value;
        if (std::strcmp(table.strings[i].key, "FileVersion") == 0)
            version = table.strings[i].value;
    }
    std::printf("varnel (%s) %s\n%s\n", product, version, Veltra::LibraryVersionText());
    // Output is buffered, so a full disk may show only at the flush; that gives exit code 1.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Veltra::SwitchOffCoreDumps();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return PrintVersion(*kProgramResources.version);
    return WinMain(&kProgramResources, argc, argv);
}
