#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

// Standard input, output and error as varnel-cli uses them: bytes in, text and bytes out. The
// program reads and writes the descriptors itself: a C++ stream, any one, sets up the C++ locale
// first, which costs a small run about as much as its cipher.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Fills into with up to size bytes; got is 0 only at the end. False on a read error.
    virtual bool Read(char* into, size_t size, size_t& got) = 0;
    // The descriptor read, so that a file named by a path is known as this one; -1 for none.
    virtual int Descriptor() const { return -1; }
};

class TextSink
{
public:
    virtual ~TextSink() = default;
    // False when the bytes could not be written.
    virtual bool Write(const char* bytes, size_t size) = 0;
    // Writes at once, after anything held back: for output its writer has gathered already.
    virtual bool WriteDirect(const char* bytes, size_t size) { return Write(bytes, size); }
    // Whether a person watches it: a progress line is for a terminal only.
    virtual bool IsTerminal() const { return false; }
    // Writes out what was held back; false when this or any earlier write failed.
    virtual bool Flush() { return true; }
    // The descriptor written, so that a file named by a path is known as this one; -1 for none.
    virtual int Descriptor() const { return -1; }

    TextSink& operator<<(std::string_view text)
    {
        Write(text.data(), text.size());
        return *this;
    }
    // Exactly a char: a number must not turn into one.
    template <std::same_as<char> Char> TextSink& operator<<(Char c)
    {
        Write(&c, 1);
        return *this;
    }
};

// A descriptor read as it comes; -1 stands for one that was closed when the program started, from
// which every read fails.
class FdSource final : public ByteSource
{
public:
    explicit FdSource(int descriptor) : fd(descriptor) {}
    bool Read(char* into, size_t size, size_t& got) override;
    int Descriptor() const override { return fd; }

private:
    int fd;
};

// A descriptor (-1: one closed when the program started, to which every write fails). Standard
// output gathers small writes until Flush, so that a result written in parts goes out in one call;
// large ones go out at once, after what was gathered. Standard error writes each message as it comes.
class FdSink final : public TextSink
{
public:
    enum class Mode { Gather, Direct };
    FdSink(int descriptor, Mode mode);
    // What was gathered may be a cleartext; it is wiped.
    ~FdSink() override;

    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    bool Write(const char* bytes, size_t size) override;
    bool WriteDirect(const char* bytes, size_t size) override;
    bool IsTerminal() const override;
    bool Flush() override;
    int Descriptor() const override { return fd; }

private:
    bool WriteAll(const char* bytes, size_t size);

    int fd;
    bool gathering;
    std::string gathered; // never grows past its first size, which would leave a copy behind
    bool failed = false;
};
