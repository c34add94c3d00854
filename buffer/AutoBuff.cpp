/*
 * Manages one heap block with a capacity and a separate content length. Assign, Append and FillAt
 * check the size limit, get room through Reserve, copy their bytes, and call Terminate when they
 * have set a new length. Reallocate makes each new block, and FreeBlock wipes the old one before
 * deleting it. When growth fails, the old block stays in place and the caller gets false.
 */
#include "AutoBuff.h"

#include <new>

#include "WipeBytes.h"

namespace {

// Text with no terminator in its first 65535 characters counts as 65535, which Assign then
// refuses, as its limit is 65534.
int32_t TextLength(const char* text, char terminator)
{
    if (text == nullptr)
        return 0;
    int32_t n = 0;
    while (text[n] != terminator && n < AutoBuff::kMaxSize)
        ++n;
    return n;
}

// Callers pass the capacity, not the length, because bytes beyond the length may still hold old
// content.
void FreeBlock(uint8_t* block, int32_t size)
{
    if (block == nullptr)
        return;
    WipeBytes(block, static_cast<size_t>(size));
    delete[] block;
}

} // namespace

AutoBuff::~AutoBuff()
{
    Release();
}

const char* AutoBuff::Text() const
{
    if (data == nullptr || length < 1)
        return "";
    return reinterpret_cast<const char*>(data);
}

// Never shrinks; when the room suffices, the content stays even if keep is false.
bool AutoBuff::Reserve(int32_t size, bool keep)
{
    if (size <= capacity)
        return true;
    return Reallocate(size, keep);
}

bool AutoBuff::Reallocate(int32_t size, bool keep)
{
    if (size < 1) {
        Release();
        return true;
    }
    if (size == capacity)
        return true;
    if (size > maximumSize)
        return false;
    uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (block == nullptr)
        return false;
    // Shrinking cuts the content: length 10 into size 4 keeps 4. Without keep the length becomes
    // 0.
    int32_t kept = 0;
    if (data != nullptr && keep && length > 0) {
        kept = length < size ? length : size;
        for (int32_t i = 0; i < kept; ++i)
            block[i] = data[i];
    }
    FreeBlock(data, capacity);
    data = block;
    capacity = size;
    length = kept;
    return true;
}

bool AutoBuff::Assign(const void* bytes, int32_t count)
{
    if (bytes == nullptr || count < 1) {
        Release();
        return true;
    }
    // Runs before the size check, so a refused Assign leaves the buffer empty. The source must not
    // lie in this buffer, as it is wiped here.
    Clear();
    if (count > maximumSize - 1 || !Reserve(count + 1, false))
        return false;
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i)
        data[i] = source[i];
    length = count;
    return Terminate();
}

bool AutoBuff::AssignText(const char* text, char terminator)
{
    return Assign(text, TextLength(text, terminator));
}

bool AutoBuff::Append(const void* bytes, int32_t count)
{
    if (bytes == nullptr || count < 1)
        return false;
    // Subtracting avoids overflow in length + count: at length 65000, up to 534 more bytes fit
    // beside the NUL.
    if (count > maximumSize - 1 - length || !Reserve(length + count + 1, true))
        return false;
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i)
        data[length + i] = source[i];
    length += count;
    return Terminate();
}

bool AutoBuff::AppendText(const char* text, char terminator)
{
    return Append(text, TextLength(text, terminator));
}

void AutoBuff::Clear()
{
    // What was held may be a key or a cleartext; the storage stays for reuse.
    if (data != nullptr)
        WipeBytes(data, static_cast<size_t>(length));
    length = 0;
    if (data != nullptr)
        data[0] = '\0';
}

void AutoBuff::Release()
{
    FreeBlock(data, capacity);
    data = nullptr;
    capacity = 0;
    length = 0;
}

bool AutoBuff::SetLength(int32_t newLength)
{
    if (data == nullptr || newLength < 0 || newLength > capacity)
        return false;
    length = newLength;
    return true;
}

bool AutoBuff::Terminate(char byte)
{
    // A full buffer grows by one byte, but at 65535 this fails and the content stays unterminated.
    if (length == capacity && !Reallocate(capacity + 1, true))
        return false;
    data[length] = static_cast<uint8_t>(byte);
    return true;
}

bool AutoBuff::FillAt(uint8_t value, int32_t count, int32_t offset)
{
    if (count < 1 || offset < 0)
        return false;
    // An offset past the end is pulled back to leave no gap: length 4, offset 10 and count 3 fill
    // bytes 4 to 6.
    if (offset > length)
        offset = length;
    if (count > maximumSize - 1 - offset || !Reserve(offset + count + 1, true))
        return false;
    for (int32_t i = 0; i < count; ++i)
        data[offset + i] = value;
    if (offset + count > length) {
        length = offset + count;
        return Terminate();
    }
    return true;
}

void AutoBuff::Swap(AutoBuff& other)
{
    uint8_t* otherData = other.data;
    const int32_t otherCapacity = other.capacity;
    const int32_t otherLength = other.length;
    other.data = data;
    other.capacity = capacity;
    other.length = length;
    data = otherData;
    capacity = otherCapacity;
    length = otherLength;
}
