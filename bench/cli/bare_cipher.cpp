// The leanest whole process that does what a varnel-cli run does, for the floor benchmark to time
// beside it. It takes no care beyond the work itself (no wiping, no checks of its input), so that it
// holds none of the costs the benchmark is there to expose:
//
//   bare_cipher read FILE                      reads FILE through one page-aligned 256 KiB buffer
//   bare_cipher gcm-siv FILE KEY NONCE AAD     AES-256-GCM-SIV of the whole file, with libgcrypt
//   bare_cipher siv FILE KEY AAD               AES-256-SIV of the whole file, with libgcrypt
//
// The whole-file forms read FILE into one page-aligned buffer of its size, encrypt it in place and
// write the ciphertext to standard output. KEY, NONCE and AAD are hex. Exit status 0 on success.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gcrypt.h>
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kReadPiece = 256 * 1024;

std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

uint8_t* PageAligned(size_t size)
{
    const size_t rounded = (size + kPage - 1) / kPage * kPage;
    return static_cast<uint8_t*>(std::aligned_alloc(kPage, rounded == 0 ? kPage : rounded));
}

// Memory for the whole file on huge pages where the system has them, so that filling it takes a
// few faults instead of thousands. Never freed: the process ends with it.
uint8_t* HugeAligned(size_t size)
{
    const size_t rounded = (size + kHuge - 1) / kHuge * kHuge + kHuge;
    void* area = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    auto* aligned =
        reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(area) + kHuge - 1) / kHuge * kHuge);
    ::madvise(aligned, rounded - kHuge, MADV_HUGEPAGE);
    return aligned;
}

bool ReadAll(int fd, uint8_t* into, size_t size)
{
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(const uint8_t* bytes, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int ReadOnly(int fd)
{
    uint8_t* buffer = PageAligned(kReadPiece);
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, kReadPiece)) > 0) {
    }
    std::free(buffer);
    return n == 0 ? 0 : 1;
}

// One whole-input encryption in place with libgcrypt, the library varnel-cli runs both cells on.
bool Gcrypt(int mode, uint8_t* data, size_t size, const char* keyHex, const char* nonceHex,
            const char* aadHex)
{
    const std::vector<uint8_t> key = FromHex(keyHex), nonce = FromHex(nonceHex), aad = FromHex(aadHex);
    if (gcry_check_version(nullptr) == nullptr)
        return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    gcry_cipher_hd_t handle = nullptr;
    uint8_t tag[16];
    const bool ok = gcry_cipher_open(&handle, GCRY_CIPHER_AES256, mode, 0) == 0 &&
                    gcry_cipher_setkey(handle, key.data(), key.size()) == 0 &&
                    (nonce.empty() || gcry_cipher_setiv(handle, nonce.data(), nonce.size()) == 0) &&
                    gcry_cipher_authenticate(handle, aad.data(), aad.size()) == 0 &&
                    gcry_cipher_encrypt(handle, data, size, nullptr, 0) == 0 &&
                    gcry_cipher_gettag(handle, tag, sizeof tag) == 0;
    gcry_cipher_close(handle);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string what = argv[1];
    const int fd = ::open(argv[2], O_RDONLY);
    if (fd < 0)
        return 1;
    if (what == "read")
        return ReadOnly(fd);
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return 1;
    const auto size = static_cast<size_t>(info.st_size);
    uint8_t* data = HugeAligned(size);
    bool ok = data != nullptr && ReadAll(fd, data, size);
    if (ok && what == "gcm-siv" && argc == 6)
        ok = Gcrypt(GCRY_CIPHER_MODE_GCM_SIV, data, size, argv[3], argv[4], argv[5]);
    else if (ok && what == "siv" && argc == 5)
        ok = Gcrypt(GCRY_CIPHER_MODE_SIV, data, size, argv[3], "", argv[4]);
    else
        ok = false;
    return ok && WriteAll(data, size) ? 0 : 1;
}
