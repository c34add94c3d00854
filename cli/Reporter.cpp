#include "Reporter.h"

#include "JsonObject.h"

int Reporter::Fail(const Problem& problem)
{
    if (json) {
        out << JsonObject().Add("error", problem.text).Add("exit", int64_t{problem.code}).Text() << '\n';
        return problem.code;
    }
    err << "varnel-cli";
    if (!command.empty())
        err << ' ' << command;
    err << ": " << problem.text << '\n';
    if (problem.code == kExitUsage)
        err << "Try 'varnel-cli " << (command.empty() ? "" : command + " ") << "--help'.\n";
    return problem.code;
}

void Reporter::Note(const std::string& text)
{
    err << "varnel-cli " << command << ": note: " << text << '\n';
}
