/*
 * Puts failures and notes on the stream that fits the output mode; Fail hands back the problem's
 * code, so a command can end with its result.
 */
#include "Reporter.h"

#include "JsonObject.h"

int Reporter::Fail(const Problem& problem)
{
    if (json) {
        out << JsonObject().Add("error", problem.text).Add("exit", int64_t{problem.code}).Text() << '\n';
        return problem.code;
    }
    // One write, so that the message stays whole beside other output.
    const std::string named = command.empty() ? "varnel-cli" : "varnel-cli " + command;
    std::string message = named + ": " + problem.text + "\n";
    // Only usage errors point to the help.
    if (problem.code == kExitUsage)
        message += "Try '" + named + " --help'.\n";
    err << message;
    return problem.code;
}

void Reporter::Note(const std::string& text)
{
    err << "varnel-cli " + command + ": note: " + text + "\n";
}
