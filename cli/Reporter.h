#pragma once

#include <string>

#include "Console.h"
#include "Problem.h"

// Where a command's results, notes and failures go: results to standard output, as text or as
// one JSON object; notes to standard error; failures to standard error as text, or with --json
// to standard output as {"error": ..., "exit": ...} so that a script reads one stream.
class Reporter
{
public:
    Reporter(TextSink& outSink, TextSink& errSink) : out(outSink), err(errSink) {}

    void SetCommand(const std::string& name) { command = name; }
    void SetJson(bool on) { json = on; }
    bool Json() const { return json; }
    TextSink& Out() { return out; }
    TextSink& Err() { return err; }

    // Reports the problem and returns its exit code.
    int Fail(const Problem& problem);
    void Note(const std::string& text);

private:
    TextSink& out;
    TextSink& err;
    std::string command;
    bool json = false;
};
