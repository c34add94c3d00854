// The parser of command lines into Options: every option a command names has a field, values and
// flags land in their fields, and each malformed command line is refused with its message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/CheckCommand.h"
#include "cli/commands/CipherCommand.h"
#include "cli/commands/DeriveCommand.h"
#include "cli/commands/ListCommand.h"
#include "cli/commands/MacCommand.h"
#include "cli/options/Options.h"
#include "cli/diagnose/DiagnoseCommand.h"

namespace {

// Runs the command-line parser in process, against the real command tables, without starting the
// program. Parse builds an argv from a command and its arguments and passes it to ParseOptions,
// and the tests then look at the Options or the Problem that comes back. This array feeds only the
// test that walks the option names, so a command left out of it goes unchecked there.
const Command* const kAllCommands[] = {&kListCommand, &kEncryptCommand, &kDecryptCommand, &kDeriveCommand,
                                       &kMacCommand,  &kVerifyCommand,  &kCheckCommand,   &kDiagnoseCommand};

bool Parse(const Command& command, const std::vector<std::string>& args, Options& options, Problem& problem)
{
    // The vector holds bare pointers into command.name and args, so both must outlive the call.
    // Parsing starts at index 2, past the program and command names.
    std::vector<const char*> argv{"varnel-cli", command.name};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), 2, command.options, command.takesOperands,
                        options, problem);
}

// A name a command lists but the parser has no field for would be refused as unknown.
TEST(ParseOptions, EveryOptionACommandNamesIsTaken)
{
    for (const Command* command : kAllCommands) {
        for (const char* name : command->options) {
            Options options;
            Problem problem;
            const std::string flag = std::string("--") + name;
            // The name is given without a value on purpose: a flag then parses, and an option that
            // takes a value fails with exactly this message, which shows its name was recognised.
            // An unknown name would give a different text.
            if (!Parse(*command, {flag}, options, problem)) {
                EXPECT_EQ(problem.text, flag + " needs a value") << command->name;
            }
        }
    }
}

TEST(ParseOptions, ValuesAndFlagsLandInTheirFields)
{
    Options options;
    Problem problem;
    ASSERT_TRUE(Parse(kEncryptCommand,
                      {"--cipher", "aes-128-cbc", "--key=00=11", "--data", "--iv", "--no-pad", "--json"},
                      options, problem))
        << problem.text;
    EXPECT_EQ(options.cipher, "aes-128-cbc");
    EXPECT_EQ(options.key, "00=11"); // only the first '=' ends the name
    EXPECT_EQ(options.data, "--iv"); // a value is whatever follows its option
    // --iv was consumed as the value of --data, so it must not count as an option too.
    EXPECT_FALSE(options.iv);
    EXPECT_TRUE(options.noPad);
    EXPECT_TRUE(options.json);
    EXPECT_FALSE(options.padKey);
    EXPECT_FALSE(options.mode);

    // A fresh Options, so that nothing set by the first command line carries over. Operands may
    // stand on either side of a flag and keep their order.
    Options check;
    ASSERT_TRUE(Parse(kCheckCommand, {"a.rsp", "--json", "b"}, check, problem)) << problem.text;
    EXPECT_EQ(check.operands, (std::vector<std::string>{"a.rsp", "b"}));
}

TEST(ParseOptions, RefusesMalformedCommandLines)
{
    struct Case {
        const Command* command;
        std::vector<std::string> args;
        std::string message;
    };
    // Positions in the messages are argv indices: in "varnel-cli mac --key 00 00" the second 00 is
    // at index 4. "--data=" counts as given although its value is empty, so the next --data is a
    // duplicate.
    const Case cases[] = {
        {&kMacCommand, {"--mode", "CBC"}, "unknown option --mode"},
        {&kListCommand, {"--key=00"}, "unknown option --key"},
        {&kEncryptCommand, {"--no-pad", "--no-pad"}, "--no-pad is given twice"},
        {&kEncryptCommand, {"--data=", "--data", "x"}, "--data is given twice"},
        {&kEncryptCommand, {"--salted=yes"}, "--salted takes no value"},
        {&kDeriveCommand, {"--length"}, "--length needs a value"},
        {&kMacCommand,
         {"--key", "00", "00"},
         "unexpected argument at position 4: options start with --, and a value follows its option"},
        {&kMacCommand,
         {"--"},
         "unexpected argument at position 2: options start with --, and a value follows its option"},
    };
    for (const Case& c : cases) {
        Options options;
        Problem problem;
        EXPECT_FALSE(Parse(*c.command, c.args, options, problem)) << c.message;
        EXPECT_EQ(problem.code, kExitUsage) << c.message;
        EXPECT_EQ(problem.text, c.message);
    }
}

} // namespace
