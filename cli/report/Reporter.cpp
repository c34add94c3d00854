#include "cli/report/Reporter.h"

#include "cli/report/EscapedText.h"
#include "cli/report/JsonObject.h"

bool Reporter::CountingSink::Write(const char* bytes, size_t size)
{
    count += size;
    return to.Write(bytes, size);
}

bool Reporter::CountingSink::WriteDirect(const char* bytes, size_t size)
{
    count += size;
    return to.WriteDirect(bytes, size);
}

int Reporter::Fail(const Problem& problem)
{
    if (json && out.Count() == 0) {
        out << JsonObject().Add("error", problem.text).Add("exit", int64_t{problem.code}).Text() << '\n';
        if (out.Flush())
            return problem.code;
    }
    // One write, so that the message stays whole beside other output. The text may hold a path or
    // a name from outside, which must not act on a terminal.
    const std::string named = command.empty() ? "varnel-cli" : "varnel-cli " + command;
    std::string message = named + ": " + Escaped(problem.text) + "\n";
    if (problem.code == kExitUsage)
        message += "Try '" + named + " --help'.\n";
    err << message;
    return problem.code;
}

void Reporter::Note(const std::string& text)
{
    err << "varnel-cli " + command + ": note: " + Escaped(text) + "\n";
}

std::string JsonBesideStandardOutput(const std::string& what)
{
    return what + " is standard output, where --json prints its object and nothing else: give a file, or "
                  "leave out --json";
}
