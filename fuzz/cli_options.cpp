// Runs varnel-cli on argument lists made from the input: a command, options with values they take
// and values they do not (as two arguments or joined as --name=value), and raw strings, with the
// rest of the input as standard input. Every run must end with one of the documented exit codes.
//
// The runs happen in a scratch folder that is emptied after each one; a '/' in an argument becomes
// '_', so --out, file: and the like only ever name files in that folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "cli/CliApp.h"
#include "crypto/catalogue/CipherTable.h"
#include "tests/support/CliRun.h"

namespace {

const char* const kCommands[] = {"list",   "encrypt", "decrypt", "derive", "mac",
                                 "verify", "help",    "--help",  "-h",     "--version"};

// Each option with values it takes and values it does not.
struct OptionValues {
    const char* option;
    std::vector<const char*> values;
};
const OptionValues kOptions[] = {
    {"--cipher",
     {"aes-128", "AES-256", "aes-256-gcm", "chacha20-poly1305", "ChaCha20", "des-ede3-cbc",
      "3 Keys Triple-DES", "id-aes128-wrap-pad", "des3-wrap", "bf-cbc", "idea-cbc", "sm4-ctr",
      "camellia-128-cbc", "aes-128-xts", "aes-128-gcm-siv", "aes-256-siv", "xchacha20-poly1305", "nope"}},
    {"--mode",
     {"GCM", "CCM", "OCB", "CBC", "ECB", "CTR", "CFB1", "XTS", "Wrap", "Wrap Pad", "Poly1305", "-", "gcm"}},
    {"--key",
     {"0001020304050607", "000102030405060708090A0B0C0D0E0F",
      "000102030405060708090a0b0c0d0e0f1011121314151617",
      "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "0G", "0", "-", "env:VARNEL_UNSET",
      "file:x"}},
    {"--iv", {"0001020304050607", "000102030405060708090A0B", "000102030405060708090A0B0C0D0E0F", "", "-"}},
    {"--tag", {"000102030405060708090A0B0C0D0E0F", "00010203", "", "zz"}},
    {"--aad", {"header", "", "-"}},
    {"--aad-hex", {"00FF", "0", "QUJD"}},
    {"--data", {"Test message", "000102030405060708090A0B0C0D0E0F", "QUJD", "AA=A", ""}},
    {"--in", {"-", "x", "file:x", ""}},
    {"--out", {"x", "-", ""}},
    {"--in-form", {"text", "hex", "base64", "raw", "nope"}},
    {"--out-form", {"hex", "base64", "raw", "text"}},
    {"--form", {"hex", "base64", "text"}},
    {"--pad-key", {}},
    {"--empty-pass", {}},
    {"--json", {}},
    {"--help", {}},
    {"--method", {"scrypt", "pbkdf2", "pkcs12", "bytestokey", "random", "simple", "SCrypt", "nope"}},
    {"--pass", {"a pass phrase", "610062", "", "-", "env:HOME"}},
    {"--pass-form", {"text", "hex", "base64"}},
    {"--salt", {"0011223344556677", "pepper", "", "0"}},
    {"--salt-form", {"text", "hex", "base64"}},
    {"--n", {"1", "4", "10", "14", "31", "0", "x"}},
    {"--max-mem", {"1", "1025", "0", "x"}},
    {"--r", {"1", "8", "0", "2147483648"}},
    {"--p", {"1", "2", "0"}},
    {"--iterations", {"1", "1000", "0", "-1"}},
    {"--id", {"1", "3", "255", "256"}},
    {"--digest",
     {"sha256", "SHA3-256", "SipHash", "Poly1305", "shake128", "Blake2-S", "whirlpool", "md5", "nope"}},
    {"--expected", {"000102030405060708090A0B0C0D0E0F", "QUJD", ""}},
    {"--tag-len", {"16", "12", "8", "4", "1", "5", "17", "0"}},
    {"--no-pad", {}},
    {"--salted", {}},
    {"--md", {"sha256", "md5", "SipHash", "nope"}},
    {"--pbkdf2", {}},
    {"--iter", {"1", "1000", "0"}},
    {"--length", {"1", "32", "65536", "65537", "0"}},
    {"--tag-out", {"t", "x", "-"}},
};

// Derivations whose work grows with a number; larger values only cost time.
struct Cap {
    const char* option;
    unsigned long long most;
};
const Cap kCaps[] = {{"n", 14}, {"r", 8}, {"p", 2}, {"iterations", 10000}, {"iter", 10000}};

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
            if (!value.empty() && value.size() <= 10 &&
                value.find_first_not_of("0123456789") == std::string::npos && std::stoull(value) > cap.most)
                return true;
        }
    }
    return false;
}

template <typename List> auto Pick(FuzzedDataProvider& input, const List& list)
{
    return list[input.ConsumeIntegralInRange<size_t>(0, std::size(list) - 1)];
}

// An option and maybe a value, as one argument or two.
void AddOption(FuzzedDataProvider& input, std::vector<std::string>& args)
{
    const OptionValues& option = Pick(input, kOptions);
    if (option.values.empty() || input.ConsumeIntegralInRange(0, 9) == 0) {
        args.push_back(option.option);
        return;
    }
    const std::string value = Pick(input, option.values);
    if (input.ConsumeBool()) {
        args.push_back(std::string(option.option) + "=" + value);
    } else {
        args.push_back(option.option);
        args.push_back(value);
    }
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
    // libFuzzer writes a crashing input into the working folder, which then stays.
    std::fprintf(stderr, "cli_options: runs in %s\n", folder.c_str());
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
    if (input.ConsumeIntegralInRange(0, 9) != 0)
        args.push_back(Pick(input, kCommands));
    const int count = input.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < count; ++i) {
        if (input.ConsumeIntegralInRange(0, 5) != 0)
            AddOption(input, args);
        else
            args.push_back(input.ConsumeRandomLengthString(64));
    }
    for (std::string& arg : args)
        for (char& c : arg)
            if (c == '/')
                c = '_';
    if (TooCostly(args))
        return 0;

    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    StringSource in(input.ConsumeRemainingBytesAsString());
    StringSink out, err;
    const int code = RunCli(static_cast<int>(args.size()), argv.data(), in, out, err);
    if (code < 0 || code > 4)
        std::abort();

    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_scratch, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
