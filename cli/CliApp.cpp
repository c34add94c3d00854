/*
 * Takes the command line from its first argument to an exit code. RunCommand handles version, help
 * and the piped derivation itself; for a command it looks up the table entry, parses the options,
 * builds the cipher table and calls the entry's run function with a shared CommandContext. The
 * reporter learns the command name and the JSON setting on the way, so errors come out in the form
 * asked for. RunCli wraps it all and turns a failed allocation into an ordinary exit code.
 */
#include "cli/CliApp.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/commands/CheckCommand.h"
#include "cli/commands/CipherCommand.h"
#include "cli/commands/CommandContext.h"
#include "cli/commands/DeriveCommand.h"
#include "cli/report/JsonObject.h"
#include "cli/commands/ListCommand.h"
#include "cli/commands/MacCommand.h"
#include "cli/commands/PipedDerive.h"
#include "cli/io/TextForms.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "crypto/providers/Providers.h"
#include "cli/diagnose/DiagnoseCommand.h"

namespace {

// The order here is the order in the usage text. A command has to be in this table to be found,
// listed and run.
const Command* const kCommands[] = {&kListCommand, &kEncryptCommand, &kDecryptCommand, &kDeriveCommand,
                                    &kMacCommand,  &kVerifyCommand,  &kCheckCommand,   &kDiagnoseCommand};

// Describes the codes across the commands; a command's own help text repeats those that concern
// it, so both need the same change.
const char kExitTable[] = R"(Exit codes:
  0  success; verify: the value matches
  1  authentication failed: verify found no match, an AEAD tag did not match, or a key
     unwrap failed its integrity check; check: a vector did not match, or a file or
     folder could not be read
  2  usage error: unknown command or option, missing or malformed option value, a number
     out of the option's range, options that do not go together, an output that is a
     file the command reads, --json with standard output as --out, raw AEAD output to
     standard output without --tag-out
  3  bad input: malformed hex or Base64, a key, IV or tag of the wrong length, input that
     is not whole blocks where it must be, an option value larger than 65534 bytes, input
     larger than a cell that takes it whole takes (16 MiB), a file or environment variable
     that cannot be read; check: an argument that names nothing it reads
  4  operation failed: the cipher, derivation or MAC failed (for example scrypt beyond its
     memory limit, or a wrong final padding), out of memory, or the output could not be
     written or was refused (another user's link or file in a shared folder, a file this
     user may not write or could not give back to its owner)
)";

std::string Usage()
{
    std::string text = "Usage: varnel-cli COMMAND [options]\n\nCommands:\n";
    for (const Command* command : kCommands) {
        std::string name = command->name;
        // Pads the name to ten characters so that the summaries line up: "encrypt" gets three
        // spaces. A name longer than ten would be cut.
        name.resize(10, ' ');
        text += "  " + name + command->summary + '\n';
    }
    return text +
           "\n'varnel-cli COMMAND --help' describes a command; every command takes --json.\n"
           "'varnel-cli --version' names the version.\n"
           "Options that take a secret (--key, --pass, --salt, ...) also take file:PATH, env:NAME\n"
           "or - (standard input); prefer these to a value on the command line.\n\n" +
           kExitTable;
}

// The match is exact, including case, unlike the folded cipher and mode names. Returns null for an
// unknown name.
const Command* FindCommand(const std::string& name)
{
    for (const Command* command : kCommands)
        if (name == command->name)
            return command;
    return nullptr;
}

// A help text, or with --json {"command": ..., "help": ...}.
int PrintHelp(Reporter& reporter, const Command* command, const std::string& text)
{
    if (!reporter.Json()) {
        reporter.Out() << text;
        return kExitOk;
    }
    JsonObject json;
    // A null command stands for the general usage text, which belongs to no command.
    if (command != nullptr)
        json.Add("command", command->name);
    reporter.Out() << json.Add("help", text).Text() << '\n';
    return kExitOk;
}

// varnel-cli --help|-h|help [COMMAND] [--json]
int RunHelp(int argc, const char* const* argv, Reporter& reporter)
{
    // RunCommand has checked that argv[1] exists. The word is kept so that the error below names
    // the spelling the user typed.
    const std::string first = argv[1];
    Options options;
    Problem problem;
    // Parsing starts after the help word, with no options of its own but with operands allowed,
    // since the command name is one.
    const bool parsed = ParseOptions(argc, argv, 2, {}, true, options, problem);
    // Set before the result is tested, so that a parse error is also reported as JSON when --json
    // was seen.
    reporter.SetJson(options.json);
    if (!parsed)
        return reporter.Fail(problem);
    if (options.operands.size() > 1 || options.help)
        return reporter.Fail({kExitUsage, first + " takes one command name at most"});
    if (options.operands.empty())
        return PrintHelp(reporter, nullptr, Usage());
    const Command* command = FindCommand(options.operands[0]);
    if (command == nullptr)
        return reporter.Fail({kExitUsage, "unknown command '" + Excerpt(options.operands[0]) + "'"});
    return PrintHelp(reporter, command, command->help);
}

// varnel-cli --version [--json]: the window's version table gives both names (VARNEL_PRODUCT and
// VARNEL_FILE_VERSION, see CMakeLists.txt).
int RunVersion(int argc, const char* const* argv, Reporter& reporter)
{
    Options options;
    Problem problem;
    const bool parsed = ParseOptions(argc, argv, 2, {}, false, options, problem);
    reporter.SetJson(options.json);
    // One message covers every wrong argument here, so the detail in problem is not used.
    if (!parsed || options.help)
        return reporter.Fail({kExitUsage, "--version takes nothing after it but --json"});
    if (options.json)
        reporter.Out() << JsonObject()
                              .Add("program", "varnel-cli")
                              .Add("product", VARNEL_PRODUCT)
                              .Add("version", VARNEL_FILE_VERSION)
                              .Add("library", Veltra::LibraryVersionText())
                              .Text()
                       << '\n';
    else
        reporter.Out() << "varnel-cli (" VARNEL_PRODUCT ") " VARNEL_FILE_VERSION "\n"
                       << Veltra::LibraryVersionText() << '\n';
    return kExitOk;
}

int RunCommand(int argc, const char* const* argv, ByteSource& in, Reporter& reporter)
{
    // With no command at all the usage text goes to the error stream, which keeps standard output
    // empty for a caller that reads it.
    if (argc < 2) {
        reporter.Err() << Usage();
        return kExitUsage;
    }
    const std::string first = argv[1];
    // The version and help words are not in kCommands, so they are handled before the lookup.
    if (first == "--version")
        return RunVersion(argc, argv, reporter);
    if (first == "--help" || first == "-h" || first == "help")
        return RunHelp(argc, argv, reporter);

    // The window's own derivation process: a request in bytes, not options.
    if (first == kDeriveCommand.name && argc == 3 && std::strcmp(argv[2], kPipeOption) == 0)
        return RunPipedDerive(in, reporter.Out(), reporter.Err());

    const Command* command = FindCommand(first);
    if (command == nullptr) {
        // Options are not parsed for an unknown command, as there is no table to parse them with.
        // The arguments are only searched for a request for JSON.
        reporter.SetJson(AsksForJson(argc, argv, 1));
        return reporter.Fail({kExitUsage, "unknown command '" + Excerpt(first) + "'"});
    }
    // Set before parsing, so that the reporter already knows the command when a parse error is
    // reported.
    reporter.SetCommand(command->name);
    Options options;
    Problem problem;
    const bool parsed =
        ParseOptions(argc, argv, 2, command->options, command->takesOperands, options, problem);
    reporter.SetJson(options.json);
    if (!parsed)
        return reporter.Fail(problem);
    // Help is answered before the cipher table is built, so it works even when a provider cannot
    // be loaded.
    if (options.help)
        return PrintHelp(reporter, command, command->help);
    // A catalogue with a row whose provider is missing would offer ciphers that cannot work. A run
    // uses one cell or digest, so the legacy provider is loaded only when it is one of its own;
    // list shows them all and check runs them all.
    const bool all = command == &kListCommand || command == &kCheckCommand;
    const Veltra::LegacyLoading legacy =
        all ? Veltra::LegacyLoading::AtStart : Veltra::LegacyLoading::WhenUsed;
    // Has to succeed before run is called, because the commands choose their cells from this
    // table.
    if (!Veltra::BuildCipherTable(legacy))
        return reporter.Fail(
            {kExitFailed, std::string("the ciphers cannot be offered: ") + Veltra::ProviderError()});

    // The input, the options and the context are locals of this call, so a command must not keep
    // hold of them after run returns.
    InputSource input(in);
    CommandContext context{options, input, reporter};
    return command->run(context);
}

// Unwinding to here has closed and removed what the run had open, its temporary file included.
int OutOfMemory(Reporter& reporter, TextSink& err)
{
    // Reporting may itself need memory. If that fails too, a fixed message is written straight to
    // err, without the reporter.
    try {
        return reporter.Fail({kExitFailed, "out of memory"});
    } catch (const std::bad_alloc&) {
        static const char kMessage[] = "varnel-cli: out of memory\n";
        // The size of the array counts the closing zero, which is left out of the output.
        err.Write(kMessage, sizeof kMessage - 1);
        return kExitFailed;
    }
}

} // namespace

int RunCli(int argc, const char* const* argv, ByteSource& in, TextSink& out, TextSink& err)
{
    // Built outside the try block, so that it is still alive when the handlers use it to report.
    // Exceptions other than the two caught here pass on to the caller.
    Reporter reporter(out, err);
    try {
        return RunCommand(argc, argv, in, reporter);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(reporter, err);
    } catch (const std::length_error&) {
        // A size beyond what a container can hold: memory too.
        return OutOfMemory(reporter, err);
    }
}
