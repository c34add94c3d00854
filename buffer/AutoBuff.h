#pragma once

#include <cstdint>
#include <span>

// A byte buffer of exact size, at most 65535 bytes, that keeps a NUL after its content whenever its
// storage has room for one. It carries pass phrases and keys, so storage it gives up is wiped first.
// Every operation reports failure by returning false and never throws.
class AutoBuff
{
public:
    static constexpr int32_t kMaxSize = 65535;

    AutoBuff() = default;
    virtual ~AutoBuff();

    AutoBuff(const AutoBuff&) = delete;
    AutoBuff& operator=(const AutoBuff&) = delete;

    uint8_t* Data() const { return data; }
    int32_t Length() const { return length; }
    int32_t Capacity() const { return capacity; }
    // The content as a C text; never null.
    const char* Text() const;
    bool IsEmpty() const { return data == nullptr || length < 1; }
    // The content as bytes.
    std::span<const uint8_t> Bytes() const { return {data, IsEmpty() ? 0 : static_cast<size_t>(length)}; }

    [[nodiscard]] bool Reserve(int32_t size, bool keep);
    [[nodiscard]] bool Reallocate(int32_t size, bool keep);
    bool Assign(const void* bytes, int32_t count);
    bool AssignText(const char* text, char terminator = '\0');
    bool Append(const void* bytes, int32_t count);
    bool AppendText(const char* text, char terminator = '\0');
    void Clear();
    void Release();
    bool SetLength(int32_t newLength);
    bool Terminate(char byte = '\0');
    bool FillAt(uint8_t value, int32_t count, int32_t offset);
    void Swap(AutoBuff& other);

private:
    const int32_t maximumSize = kMaxSize;
    int32_t capacity = 0;
    int32_t length = 0;
    uint8_t* data = nullptr;
};
