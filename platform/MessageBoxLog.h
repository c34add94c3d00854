#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What the last message box said, and whether boxes answer by themselves (tests never wait on a
// modal box).
class MessageBoxLog
{
public:
    struct Entry {
        bool shown = false;
        std::string text;
        std::string caption;
        uint32_t style = 0;
    };
    static void Record(const char* text, const char* caption, uint32_t style);
    static const Entry& Last();
    static void Forget();
    static bool Automatic();
    static void SetAutomatic(bool on);
};

} // namespace platform
