// After Clear, the secrets a user typed and the commands made from them are nowhere in the
// program's writable memory: not in its buffers, not in the boxes' documents and undo history,
// not in freed blocks. The secrets are literals, so the test's own copies sit in read-only pages
// of the executable, which the search leaves out.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"

using namespace MainIds;

namespace {

const char kSecretPassPhrase[] = "PassPhrase-7f3a-Quokka";
const char kSecretAad[] = "AssociatedData-19c2-Narwhal";
const char kSecretCleartext[] = "Cleartext-4be1-Pangolin-needs-no-padding-and-runs-on-for-a-while-yet";
// AES-128-GCM: a 16-byte key and a 12-byte IV, typed in hex, and the bytes they stand for.
const char kKeyHex[] = "8A3F5C19E07D42B6A1C4F09D36E2B758";
const char kIvHex[] = "C3E91A07B54D28F6E0A3917B";
const uint8_t kKeyBytes[] = {0x8A, 0x3F, 0x5C, 0x19, 0xE0, 0x7D, 0x42, 0xB6,
                             0xA1, 0xC4, 0xF0, 0x9D, 0x36, 0xE2, 0xB7, 0x58};
const uint8_t kIvBytes[] = {0xC3, 0xE9, 0x1A, 0x07, 0xB5, 0x4D, 0x28, 0xF6, 0xE0, 0xA3, 0x91, 0x7B};

struct Region {
    const uint8_t* start;
    size_t size;
    std::string name;
};

// Readable and writable regions of anonymous memory (the heap, thread stacks, mapped blocks of
// the allocator and the toolkit), read before the search so that the search allocates nothing.
std::vector<Region> WritableAnonymousRegions()
{
    std::vector<Region> regions;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return regions;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        unsigned long offset = 0, inode = 0;
        char device[16] = {};
        char path[256] = {};
        const int fields = std::sscanf(line, "%lx-%lx %4s %lx %15s %lu %255s", &start, &end, perms, &offset,
                                       device, &inode, path);
        if (fields < 6 || perms[0] != 'r' || perms[1] != 'w' || inode != 0)
            continue;
        if (path[0] != '\0' && path[0] != '[')
            continue;
        if (std::strcmp(path, "[vvar]") == 0 || std::strcmp(path, "[vsyscall]") == 0)
            continue;
        regions.push_back({reinterpret_cast<const uint8_t*>(start), end - start, path});
    }
    std::fclose(maps);
    return regions;
}

// The needle's bytes as they are, or each widened to a UTF-16 unit (the toolkit's strings).
bool MatchesAt(const uint8_t* at, const uint8_t* end, const uint8_t* needle, size_t length, bool wide)
{
    const size_t step = wide ? 2 : 1;
    if (static_cast<size_t>(end - at) < length * step)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (at[i * step] != needle[i] || (wide && at[i * step + 1] != 0))
            return false;
    }
    return true;
}

struct Secret {
    const char* name;
    const uint8_t* bytes;
    size_t length;
};

// Where the secret is found, or "" when nowhere. The search is for its second half, which a copy
// whose start was overwritten still holds (a freed block's list pointers, a buffer emptied by a NUL
// in its first byte).
std::string FindIn(const std::vector<Region>& regions, const Secret& whole)
{
    const Secret secret{whole.name, whole.bytes + whole.length / 2, whole.length - whole.length / 2};
    for (const Region& region : regions) {
        const uint8_t* end = region.start + region.size;
        for (const uint8_t* at = region.start; at < end; ++at) {
            at = static_cast<const uint8_t*>(std::memchr(at, secret.bytes[0], static_cast<size_t>(end - at)));
            if (at == nullptr)
                break;
            for (const bool wide : {false, true}) {
                if (MatchesAt(at, end, secret.bytes, secret.length, wide)) {
                    char where[128];
                    std::snprintf(where, sizeof where, "%s at %p in %s%s", wide ? "UTF-16" : "bytes",
                                  static_cast<const void*>(at), region.name.empty() ? "anonymous" : "",
                                  region.name.c_str());
                    return where;
                }
            }
        }
    }
    return "";
}

template <size_t N> Secret TextSecret(const char* name, const char (&text)[N])
{
    return {name, reinterpret_cast<const uint8_t*>(text), N - 1};
}
template <size_t N> Secret ByteSecret(const char* name, const uint8_t (&bytes)[N])
{
    return {name, bytes, N};
}

class SecretsMemoryTest : public MainWindowFixture
{
};

TEST_F(SecretsMemoryTest, ClearLeavesNoCopyOfAnySecret)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks as they were";
#endif
    Choose(kCipher, "AES-128");
    Choose(kMode, "GCM");
    Type(kPassPhrase, kSecretPassPhrase);
    Choose(kAlgorithm, "PBKDF2");
    Click(kGenerate);
    Type(kKey, kKeyHex);
    Leave(kKey);
    Type(kIv, kIvHex);
    Leave(kIv);
    Type(kAad, kSecretAad);
    Type(kCleartext, kSecretCleartext);
    Click(kEncrypt);
    ASSERT_FALSE(Text(kCiphertext).empty());
    Click(kAuthenticate);

    // The search finds what the boxes still show, or it could not tell anything.
    EXPECT_NE(FindIn(WritableAnonymousRegions(), TextSecret("cleartext", kSecretCleartext)), "");
    EXPECT_NE(FindIn(WritableAnonymousRegions(), TextSecret("key text", kKeyHex)), "");
    // The commands' own copies went when they ended: the key's bytes were never shown.
    EXPECT_EQ(FindIn(WritableAnonymousRegions(), ByteSecret("key", kKeyBytes)), "");

    Click(kClear);
    platform::testing::ProcessEvents();

    const Secret secrets[] = {
        TextSecret("pass phrase", kSecretPassPhrase),
        TextSecret("AAD", kSecretAad),
        TextSecret("cleartext", kSecretCleartext),
        TextSecret("key text", kKeyHex),
        TextSecret("IV text", kIvHex),
        ByteSecret("key", kKeyBytes),
        ByteSecret("IV", kIvBytes),
    };
    const std::vector<Region> regions = WritableAnonymousRegions();
    ASSERT_FALSE(regions.empty());
    for (const Secret& secret : secrets)
        EXPECT_EQ(FindIn(regions, secret), "") << secret.name << " is still in memory";
}

// A decryption that fails (the tag is not the one made) shows its failure in the cleartext box;
// the cleartext it computed before the tag check must be gone with the typed one.
TEST_F(SecretsMemoryTest, FailedDecryptionLeavesNoCleartext)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks as they were";
#endif
    Choose(kCipher, "AES-128");
    Choose(kMode, "GCM");
    Type(kKey, kKeyHex);
    Leave(kKey);
    Type(kIv, kIvHex);
    Leave(kIv);
    Type(kCleartext, kSecretCleartext);
    Click(kEncrypt);
    ASSERT_FALSE(Text(kCiphertext).empty());
    SetText(kTag, "00000000000000000000000000000000");
    Click(kDecrypt);
    ASSERT_EQ(Text(kCleartext).rfind("--- Decryption failed", 0), 0u);
    platform::testing::ProcessEvents();

    EXPECT_EQ(FindIn(WritableAnonymousRegions(), TextSecret("cleartext", kSecretCleartext)), "");
}

} // namespace
