// Runs varnel-cli on argument lists made from the input: words the program knows (commands,
// options, names and values), the same joined as --name=value, and raw strings, with the rest of
// the input as standard input. Every run must end with one of the documented exit codes.
//
// The runs happen in a scratch folder that is emptied after each one; a '/' in an argument becomes
// '_', so --out, file: and the like only ever name files in that folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "cli/CliApp.h"
#include "crypto/CipherTable.h"

namespace {

const char* const kWords[] = {
    // commands and the options of all of them
    "list", "encrypt", "decrypt", "derive", "mac", "verify", "help", "--help", "-h", "--json", "--cipher",
    "--mode", "--key", "--iv", "--aad", "--aad-hex", "--tag", "--in", "--data", "--in-form", "--out",
    "--out-form", "--pad-key", "--method", "--pass", "--pass-form", "--salt", "--salt-form", "--n", "--r", "--p",
    "--iterations", "--id", "--digest", "--expected", "--form", "--", "-",
    // values
    "aes-128", "AES-256", "aes-256-gcm", "chacha20", "ChaCha20", "des3-wrap", "idea", "bf-cbc", "sm4", "gcm",
    "ccm", "ocb", "cbc", "ecb", "ctr", "xts", "wrap", "wrap-pad", "poly1305", "stream", "cfb1", "text", "hex",
    "base64", "raw", "scrypt", "pbkdf2", "pkcs12", "bytestokey", "random", "simple", "sha256", "SHA3-256",
    "shake128", "blake2-s", "whirlpool", "siphash", "md5", "0", "1", "2", "8", "14", "31", "65535",
    "2147483648", "00", "0001020304050607", "000102030405060708090A0B0C0D0E0F",
    "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "0G", "QUJD", "AA=A", "file:x", "file:",
    "env:HOME", "env:VARNEL_UNSET", "x", ""};

// Derivations whose work grows with a number; larger values only cost time.
struct Cap {
    const char* option;
    unsigned long long most;
};
const Cap kCaps[] = {{"n", 14}, {"r", 8}, {"p", 2}, {"iterations", 10000}};

std::filesystem::path g_scratch;

// True when an argument list asks for a derivation beyond the caps.
bool TooCostly(const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        for (const Cap& cap : kCaps) {
            const std::string flag = std::string("--") + cap.option;
            std::string value;
            if (args[i] == flag && i + 1 < args.size())
                value = args[i + 1];
            else if (args[i].compare(0, flag.size() + 1, flag + "=") == 0)
                value = args[i].substr(flag.size() + 1);
            else
                continue;
            if (!value.empty() && value.size() <= 10 && value.find_first_not_of("0123456789") == std::string::npos &&
                std::stoull(value) > cap.most)
                return true;
        }
    }
    return false;
}

std::string Word(FuzzedDataProvider& input)
{
    return kWords[input.ConsumeIntegralInRange<size_t>(0, std::size(kWords) - 1)];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!Veltra::BuildCipherTable())
        std::abort();
    std::string folder = (std::filesystem::temp_directory_path() / "varnel-cli-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0)
        std::abort();
    g_scratch = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_scratch, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::string> args{"varnel-cli"};
    const int count = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
        std::string arg;
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1:
            arg = Word(input);
            break;
        case 2:
            arg = Word(input) + "=" + Word(input);
            break;
        default:
            arg = input.ConsumeRandomLengthString(64);
        }
        for (char& c : arg)
            if (c == '/')
                c = '_';
        args.push_back(arg);
    }
    if (TooCostly(args))
        return 0;

    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    std::istringstream in(input.ConsumeRemainingBytesAsString());
    std::ostringstream out, err;
    const int code = RunCli(static_cast<int>(args.size()), argv.data(), in, out, err);
    if (code < 0 || code > 4)
        std::abort();

    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_scratch, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
