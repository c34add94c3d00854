#pragma once

#include <cstdint>
#include <string>

#include "cli/io/Console.h"
#include "cli/Problem.h"

// Where a command's results, notes and failures go: results to standard output, as text or as
// one JSON object; notes to standard error; failures to standard error as text, or with --json
// to standard output as {"error": ..., "exit": ...} so that a script reads one stream. Standard
// output carries one JSON object at most: a failure after the command printed its object (or that
// standard output does not take) is told on standard error.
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
    // Standard output, counting what went to it.
    class CountingSink final : public TextSink
    {
    public:
        explicit CountingSink(TextSink& sink) : to(sink) {}
        bool Write(const char* bytes, size_t size) override;
        bool WriteDirect(const char* bytes, size_t size) override;
        bool IsTerminal() const override { return to.IsTerminal(); }
        bool Flush() override { return to.Flush(); }
        int Descriptor() const override { return to.Descriptor(); }
        uint64_t Count() const { return count; }

    private:
        TextSink& to;
        uint64_t count = 0;
    };

    CountingSink out;
    TextSink& err;
    std::string command;
    bool json = false;
};

// The refusal of an output that is standard output (what names it: "--out -") beside --json, whose
// object is all that standard output carries.
std::string JsonBesideStandardOutput(const std::string& what);
