#include "CliApp.h"

#include <cstring>
#include <string>

#include "CheckCommand.h"
#include "CipherCommand.h"
#include "CommandContext.h"
#include "DeriveCommand.h"
#include "ListCommand.h"
#include "MacCommand.h"
#include "PipedDerive.h"
#include "TextForms.h"
#include "crypto/CipherTable.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/Providers.h"

namespace {

const Command* const kCommands[] = {&kListCommand, &kEncryptCommand, &kDecryptCommand, &kDeriveCommand,
                                    &kMacCommand,  &kVerifyCommand,  &kCheckCommand};

const char kExitTable[] = R"(Exit codes:
  0  success; verify: the value matches
  1  authentication failed: verify found no match, an AEAD tag did not match, or a key
     unwrap failed its integrity check; check: a vector did not match
  2  usage error: unknown command or option, missing or malformed option value, options
     that do not go together, an output that is a file the command reads
  3  bad input: malformed hex or Base64, a key, IV or tag of the wrong length, input that
     is not whole blocks where it must be, an option value larger than 65534 bytes, input
     larger than a cell that takes it whole takes (16 MiB), a file or environment variable
     that cannot be read
  4  operation failed: the cipher, derivation or MAC failed (for example scrypt beyond its
     memory limit, or a wrong final padding), or the output could not be written
)";

void PrintUsage(TextSink& out)
{
    out << "Usage: varnel-cli COMMAND [options]\n\nCommands:\n";
    for (const Command* command : kCommands) {
        std::string name = command->name;
        name.resize(10, ' ');
        out << "  " << name << command->summary << '\n';
    }
    out << "\n'varnel-cli COMMAND --help' describes a command; every command takes --json.\n"
           "'varnel-cli --version' names the version.\n"
           "Options that take a secret (--key, --pass, --salt, ...) also take file:PATH, env:NAME\n"
           "or - (standard input); prefer these to a value on the command line.\n\n"
        << kExitTable;
}

const Command* FindCommand(const char* name)
{
    for (const Command* command : kCommands)
        if (std::strcmp(command->name, name) == 0)
            return command;
    return nullptr;
}

bool AsksForJson(int argc, const char* const* argv)
{
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0)
            return true;
    return false;
}

} // namespace

int RunCli(int argc, const char* const* argv, ByteSource& in, TextSink& out, TextSink& err)
{
    Reporter reporter(out, err);
    if (argc < 2) {
        PrintUsage(err);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--version") {
        if (argc > 2)
            return reporter.Fail({kExitUsage, "--version takes nothing after it"});
        // The window's version table gives both (VARNEL_PRODUCT and VARNEL_FILE_VERSION, see
        // CMakeLists.txt).
        out << "varnel-cli (" VARNEL_PRODUCT ") " VARNEL_FILE_VERSION "\n"
            << Veltra::LibraryVersionText() << '\n';
        return kExitOk;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        if (argc > 3)
            return reporter.Fail({kExitUsage, first + " takes one command name at most"});
        const Command* command = argc > 2 ? FindCommand(argv[2]) : nullptr;
        if (argc > 2 && command == nullptr)
            return reporter.Fail({kExitUsage, "unknown command '" + Excerpt(argv[2]) + "'"});
        if (command != nullptr)
            out << command->help;
        else
            PrintUsage(out);
        return kExitOk;
    }

    // The window's own derivation process: a request in bytes, not options.
    if (first == kDeriveCommand.name && argc == 3 && std::strcmp(argv[2], kPipeOption) == 0)
        return RunPipedDerive(in, out, err);

    const Command* command = FindCommand(argv[1]);
    if (command == nullptr)
        return reporter.Fail({kExitUsage, "unknown command '" + Excerpt(first) + "'"});
    reporter.SetCommand(command->name);
    reporter.SetJson(AsksForJson(argc, argv));

    Options options;
    Problem problem;
    if (!ParseOptions(argc, argv, 2, command->options, command->takesOperands, options, problem))
        return reporter.Fail(problem);
    if (options.help) {
        out << command->help;
        return kExitOk;
    }
    // A catalogue with a row whose provider is missing would offer ciphers that cannot work. A run
    // uses one cell or digest, so the legacy provider is loaded only when it is one of its own;
    // list shows them all and check runs them all.
    const bool all = command == &kListCommand || command == &kCheckCommand;
    const Veltra::LegacyLoading legacy =
        all ? Veltra::LegacyLoading::AtStart : Veltra::LegacyLoading::WhenUsed;
    if (!Veltra::BuildCipherTable(legacy))
        return reporter.Fail(
            {kExitFailed, std::string("the ciphers cannot be offered: ") + Veltra::ProviderError()});

    InputSource input(in);
    CommandContext context{options, input, reporter};
    return command->run(context);
}
