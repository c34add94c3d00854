#include "PackageFamilies.h"

#include <regex>
#include <utility>

#include "Checks.h"

namespace vectors {

namespace {

using Veltra::CipherId;
using Veltra::ModeId;

// Files of one folder, all read with the record key COUNT; known by their folder.
Source Files(std::string folder, std::string pattern, Check check)
{
    return Source{std::move(folder), std::move(pattern), "COUNT", std::move(check)};
}

// Files whose names (NIST's) say what they hold, wherever they lie.
Source Named(std::string folder, std::string pattern, Check check)
{
    Source source = Files(std::move(folder), std::move(pattern), std::move(check));
    source.byName = true;
    return source;
}

CipherSpec Spec(std::vector<CipherId> rows, ModeId mode)
{
    CipherSpec spec;
    spec.rows = std::move(rows);
    spec.mode = mode;
    return spec;
}

CipherSpec WithKey(CipherSpec spec, BytesReader key)
{
    spec.key = std::move(key);
    return spec;
}

const std::vector<CipherId> kAes = {CipherId::Aes128, CipherId::Aes192, CipherId::Aes256};
const std::vector<CipherId> kCamellia = {CipherId::Camellia128, CipherId::Camellia192, CipherId::Camellia256};

// The AESAVS file names: ECBGFSbox128.rsp, CFB8MMT256.rsp, ...
std::string AesavsNames(const char* mode)
{
    return std::string(mode) + R"((GFSbox|KeySbox|VarKey|VarTxt|MMT)(128|192|256)\.rsp)";
}

Source Aes(const char* folder, const char* mode, ModeId cell)
{
    return Named(folder, AesavsNames(mode), CipherCheck(Spec(kAes, cell)));
}

Source AesCfb1()
{
    CipherSpec spec = Spec(kAes, ModeId::Cfb1);
    spec.bitTexts = true;
    return Named("ciphers/AES/CFB", AesavsNames("CFB1"), CipherCheck(spec));
}

Source Xts(const char* folder)
{
    CipherSpec spec = Spec({CipherId::Aes128, CipherId::Aes256}, ModeId::Xts);
    spec.iv = XtsTweak;
    spec.bitLength = "DATAUNITLEN";
    return Named(folder, R"(XTSGenAES(128|256)\.rsp)", CipherCheck(spec));
}

Check ChaCha20()
{
    CipherSpec spec = Spec({CipherId::ChaCha20}, ModeId::Stream);
    spec.iv = ChaCha20Iv;
    return CipherCheck(spec);
}

// The TDES validation files, run on one Triple-DES or DES row: each keying option's cell takes the
// rows whose keys it can hold. The interleaved (CBC-I, OFB-I) and pipelined (CFB-P) modes have no
// cell.
std::vector<Source> TripleDesFiles(CipherId row)
{
    const auto cell = [&](ModeId mode) { return CipherCheck(WithKey(Spec({row}, mode), TripleDesKey(row))); };
    // The library's bit and byte feedback modes of Triple-DES are three-key ones.
    const bool twoKeys = row == CipherId::TripleDes2Keys;
    const auto narrow = [&](ModeId mode) {
        return twoKeys ? WithKey(Spec({CipherId::TripleDes3Keys}, mode), TwoKeysAsThree())
                       : WithKey(Spec({row}, mode), TripleDesKey(row));
    };
    CipherSpec cfb1 = narrow(ModeId::Cfb1);
    cfb1.bitTexts = true;
    const std::string tests = R"((MMT[123]|invperm|permop|subtab|varkey|vartext)\.rsp)";
    return {
        Named("ciphers/3DES/ECB", "TECB" + tests, cell(ModeId::Ecb)),
        Named("ciphers/3DES/CBC", "TCBC" + tests, cell(ModeId::Cbc)),
        Named("ciphers/3DES/OFB", "TOFB" + tests, cell(ModeId::Ofb)),
        Named("ciphers/3DES/CFB", "TCFB1" + tests, CipherCheck(cfb1)),
        Named("ciphers/3DES/CFB", "TCFB8" + tests, CipherCheck(narrow(ModeId::Cfb8))),
        Named("ciphers/3DES/CFB", "TCFB64" + tests, cell(ModeId::Cfb)),
        Named("ciphers/3DES/CBC", "TCBCI" + tests, SkipAll("interleaved mode")),
        Named("ciphers/3DES/OFB", "TOFBI" + tests, SkipAll("interleaved mode")),
        Named("ciphers/3DES/CFB", "TCFBP(1|8|64)" + tests, SkipAll("pipelined mode")),
    };
}

// One file per mode for a cipher of one catalogue row.
std::vector<Source> ModeFiles(const std::string& folder, CipherId row,
                              std::initializer_list<std::pair<const char*, ModeId>> files)
{
    std::vector<Source> sources;
    for (const auto& [pattern, mode] : files)
        sources.push_back(Files(folder, pattern, CipherCheck(Spec({row}, mode))));
    return sources;
}

// SHAVS and SHA3VS byte-oriented files: SHA256ShortMsg.rsp, SHA3_256LongMsg.rsp.
std::vector<Source> ShaFiles(const char* folder, const std::string& name, const char* digest)
{
    return {Source{folder, name + R"((Short|Long)Msg\.rsp)", "MD", DigestCheck(digest), true}};
}

// SHA3VS's SHAKE files with their output lengths: SHAKE128ShortMsg.rsp, SHAKE256VariableOut.rsp.
std::vector<Source> ShakeFiles(const std::string& name, const char* digest)
{
    return {Source{"hashes/SHAKE", name + R"(((Short|Long)Msg|VariableOut)\.rsp)", "OUTPUT",
                   ShakeCheck(digest), true}};
}

// A Monte Carlo file. Beside SHAVS's (SHA256Monte.rsp) lie the inner loop's first steps
// (SHA256Monte.txt), each message M with its digest MDi; their final MD is missing ("?") in the
// SHA-512/t files from COUNT 3 on, so the steps are what is checked there.
std::vector<Source> ShaMonte(const char* folder, const std::string& name, const char* digest)
{
    return {Source{folder, name + R"(Monte\.rsp)", "MD", ShaMonteCheck(digest), true},
            Source{folder, name + R"(Monte\.txt)", "MDI", MonteStepCheck(digest), true}};
}

std::vector<Source> DigestFile(const char* folder, const char* pattern, const char* digest)
{
    return {Source{folder, pattern, "MD", DigestCheck(digest)}};
}

Source HmacFile(const char* name, const char* digest)
{
    return Source{"HMAC", name, "MD", HmacCheck(digest)};
}

std::vector<Source> MonteFiles()
{
    const std::pair<const char*, const char*> sha2[] = {
        {"SHA224", "sha224"}, {"SHA256", "sha256"},         {"SHA384", "sha384"},
        {"SHA512", "sha512"}, {"SHA512_224", "sha512-224"}, {"SHA512_256", "sha512-256"},
    };
    const std::pair<const char*, const char*> sha3[] = {{"SHA3_224", "sha3-224"},
                                                        {"SHA3_256", "sha3-256"},
                                                        {"SHA3_384", "sha3-384"},
                                                        {"SHA3_512", "sha3-512"}};
    std::vector<Source> sources = ShaMonte("hashes/SHA1", "SHA1", "sha1");
    for (const auto& [name, digest] : sha2) {
        std::vector<Source> files = ShaMonte("hashes/SHA2", name, digest);
        sources.insert(sources.end(), files.begin(), files.end());
    }
    for (const auto& [name, digest] : sha3)
        sources.push_back(
            Source{"hashes/SHA3", std::string(name) + R"(Monte\.rsp)", "MD", Sha3MonteCheck(digest), true});
    sources.push_back(
        Source{"hashes/SHAKE", R"(SHAKE128Monte\.rsp)", "OUTPUT", ShakeMonteCheck("shake128"), true});
    sources.push_back(
        Source{"hashes/SHAKE", R"(SHAKE256Monte\.rsp)", "OUTPUT", ShakeMonteCheck("shake256"), true});
    return sources;
}

std::vector<Family> MakeFamilies()
{
    const std::string kw = "keywrap/kwtestvectors";
    return {
        // NIST SP 800-38A (AESAVS known-answer and multi-block files), RFC 3686 for CTR.
        {"AesEcb", "AES-ECB", {Aes("ciphers/AES/ECB", "ECB", ModeId::Ecb)}},
        {"AesCbc", "AES-CBC", {Aes("ciphers/AES/CBC", "CBC", ModeId::Cbc)}},
        {"AesCfb1", "AES-CFB1", {AesCfb1()}},
        {"AesCfb8", "AES-CFB8", {Aes("ciphers/AES/CFB", "CFB8", ModeId::Cfb8)}},
        {"AesCfb128", "AES-CFB128", {Aes("ciphers/AES/CFB", "CFB128", ModeId::Cfb)}},
        {"AesOfb", "AES-OFB", {Aes("ciphers/AES/OFB", "OFB", ModeId::Ofb)}},
        {"AesCtr",
         "AES-CTR",
         {Files("ciphers/AES/CTR", R"(aes-(128|192|256)-ctr\.txt)", CipherCheck(Spec(kAes, ModeId::Ctr)))}},
        // IEEE P1619 / SP 800-38E (XTSVS), the tweak given whole or as a data unit number.
        {"AesXts",
         "AES-XTS",
         {Xts("ciphers/AES/XTS/tweak-128hexstr"), Xts("ciphers/AES/XTS/tweak-dataunitseqno")}},
        // SP 800-38D (GCMVS), invalid tags included.
        {"AesGcm",
         "AES-GCM",
         {Named("ciphers/AES/GCM", R"(gcm(Decrypt|EncryptExtIV)(128|192|256)\.rsp)",
                AeadCheck(kAes, ModeId::Gcm))}},
        // SP 800-38C (CCMVS); the DVPT files hold the invalid rows.
        {"AesCcm",
         "AES-CCM",
         {Named("ciphers/AES/CCM", R"((DVPT|VADT|VNT|VPT|VTT)(128|192|256)\.rsp)",
                AeadCheck(kAes, ModeId::Ccm)),
          // The DVPT rows again, each failing row with why it fails.
          Named("ciphers/AES/CCM", R"(DVPT(128|192|256)\.txt)", AeadCheck(kAes, ModeId::Ccm))}},
        // RFC 7253 and OpenSSL's OCB vectors.
        {"AesOcb", "AES-OCB", {Files("ciphers/AES/OCB3", R"(.*\.txt)", AeadCheck(kAes, ModeId::Ocb))}},
        // RFC 5297's examples (A.2 with three associated-data strings, its nonce the last) and OpenSSL's.
        {"AesSiv", "AES-SIV", {Files("ciphers/AES/SIV", R"(openssl\.txt)", AeadCheck(kAes, ModeId::Siv))}},
        // SP 800-38F (KWVS). The inverse-cipher files and TDEA's TKW use functions no cell offers:
        // the catalogue's Triple-DES wrap is the RFC 3217 one.
        {"KeyWrap",
         "Key wrap (KW, TKW)",
         {Named(kw, R"(KW_A[ED]_(128|192|256)\.txt)", WrapCheck(ModeId::Wrap)),
          Named(kw, R"(KW_A[ED]_(128|192|256)_inv\.txt)", SkipAll("inverse cipher")),
          Named(kw, R"(TKW_A[ED](_inv)?\.txt)", SkipAll("TKW (no catalogue cell)"))}},
        {"KeyWrapPad",
         "Key wrap with padding (KWP)",
         {Named(kw, R"(KWP_A[ED]_(128|192|256)\.txt)", WrapCheck(ModeId::WrapPad)),
          Named(kw, R"(KWP_A[ED]_(128|192|256)_inv\.txt)", SkipAll("inverse cipher")),
          Files("keywrap", R"(kwp_botan\.txt)", WrapCheck(ModeId::WrapPad))}},

        // NIST TDES validation suite (SP 800-20 known answers, multi-block files).
        {"TripleDes", "3 Keys Triple-DES", TripleDesFiles(CipherId::TripleDes3Keys)},
        {"TripleDes2Keys", "2 Keys Triple-DES", TripleDesFiles(CipherId::TripleDes2Keys)},
        {"Des", "DES (Triple-DES files with one key)", TripleDesFiles(CipherId::Des)},

        // NTT's Camellia test vectors (ECB) and OpenSSL's (RFC 3713 keys) for the other modes.
        {"Camellia",
         "Camellia",
         {Source{"ciphers/Camellia", R"(camellia-\d+-ecb\.txt)", "C",
                 CipherCheck(Spec(kCamellia, ModeId::Ecb))},
          Files("ciphers/Camellia", R"(camellia-cbc\.txt)", CipherCheck(Spec(kCamellia, ModeId::Cbc))),
          Files("ciphers/Camellia", R"(camellia-cfb\.txt)", CipherCheck(Spec(kCamellia, ModeId::Cfb))),
          Files("ciphers/Camellia", R"(camellia-ofb\.txt)", CipherCheck(Spec(kCamellia, ModeId::Ofb)))}},
        // RFC 4269 (ECB), RFC 4196 (CBC) and the package's own CFB and OFB files.
        {"Seed", "SEED",
         ModeFiles("ciphers/SEED", CipherId::Seed,
                   {{R"(rfc-4269\.txt)", ModeId::Ecb},
                    {R"(rfc-4196\.txt)", ModeId::Cbc},
                    {R"(seed-cfb\.txt)", ModeId::Cfb},
                    {R"(seed-ofb\.txt)", ModeId::Ofb}})},
        {"Cast5", "CAST5",
         ModeFiles("ciphers/CAST5", CipherId::Cast5,
                   {{R"(cast5-ecb\.txt)", ModeId::Ecb},
                    {R"(cast5-cbc\.txt)", ModeId::Cbc},
                    {R"(cast5-cfb\.txt)", ModeId::Cfb},
                    {R"(cast5-ofb\.txt)", ModeId::Ofb},
                    {R"(cast5-ctr\.txt)", ModeId::Ctr}})},
        {"Idea", "IDEA",
         ModeFiles("ciphers/IDEA", CipherId::Idea,
                   {{R"(idea-ecb\.txt)", ModeId::Ecb},
                    {R"(idea-cbc\.txt)", ModeId::Cbc},
                    {R"(idea-cfb\.txt)", ModeId::Cfb},
                    {R"(idea-ofb\.txt)", ModeId::Ofb}})},
        // Schneier's Blowfish vectors.
        {"Blowfish",
         "Blowfish",
         {Files("ciphers/Blowfish", R"(bf-ecb\.txt)",
                CipherCheck(WithKey(Spec({CipherId::Blowfish}, ModeId::Ecb), BlowfishKey()))),
          Files("ciphers/Blowfish", R"(bf-cbc\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Cbc))),
          Files("ciphers/Blowfish", R"(bf-cfb\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Cfb))),
          Files("ciphers/Blowfish", R"(bf-ofb\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Ofb)))}},
        // draft-ribose-cfrg-sm4-10, appendix A.
        {"Sm4", "SM4",
         ModeFiles("ciphers/SM4", CipherId::Sm4,
                   {{R"(.*-ecb\.txt)", ModeId::Ecb},
                    {R"(.*-cbc\.txt)", ModeId::Cbc},
                    {R"(.*-cfb\.txt)", ModeId::Cfb},
                    {R"(.*-ofb\.txt)", ModeId::Ofb},
                    {R"(.*-ctr\.txt)", ModeId::Ctr}})},

        // RFC 7539 appendix A.2, and OpenSSL's and BoringSSL's AEAD files.
        {"ChaCha20", "ChaCha20", {Files("ciphers/ChaCha20", R"(rfc7539\.txt)", ChaCha20())}},
        {"ChaCha20Poly1305",
         "ChaCha20-Poly1305",
         {Files("ciphers/ChaCha20Poly1305", R"(.*\.txt)",
                AeadCheck({CipherId::ChaCha20}, ModeId::Poly1305))}},
        {"Poly1305", "Poly1305", {Files("poly1305", R"(rfc7539\.txt)", Poly1305Check())}},
        // RFC 6229 (keystream at offsets up to 4096) and the package's own RC4 file.
        {"Rc4", "RC4", {Files("ciphers/ARC4", R"((arc4|rfc-6229-\d+)\.txt)", Rc4Check())}},
        // The published Fernet format's own token files.
        {"Fernet",
         "Fernet",
         {Source{"fernet", R"(generate\.json)", "TOKEN", FernetCheck(FernetFile::Generate)},
          Source{"fernet", R"(verify\.json)", "TOKEN", FernetCheck(FernetFile::Verify)},
          Source{"fernet", R"(invalid\.json)", "TOKEN", FernetCheck(FernetFile::Invalid)}}},

        // FIPS 180-4 (SHAVS) and FIPS 202 (SHA3VS) byte-oriented files; RFC 1321; the RIPEMD-160
        // page's vectors; the SM3 standard's examples; the BLAKE2 reference vectors.
        {"Md5", "MD5", DigestFile("hashes/MD5", R"(rfc-1321\.txt)", "md5")},
        {"Sha1", "SHA-1", ShaFiles("hashes/SHA1", "SHA1", "sha1")},
        {"Sha224", "SHA-224", ShaFiles("hashes/SHA2", "SHA224", "sha224")},
        {"Sha256", "SHA-256", ShaFiles("hashes/SHA2", "SHA256", "sha256")},
        {"Sha384", "SHA-384", ShaFiles("hashes/SHA2", "SHA384", "sha384")},
        {"Sha512", "SHA-512", ShaFiles("hashes/SHA2", "SHA512", "sha512")},
        {"Sha3_224", "SHA3-224", ShaFiles("hashes/SHA3", "SHA3_224", "sha3-224")},
        {"Sha3_256", "SHA3-256", ShaFiles("hashes/SHA3", "SHA3_256", "sha3-256")},
        {"Sha3_384", "SHA3-384", ShaFiles("hashes/SHA3", "SHA3_384", "sha3-384")},
        {"Sha3_512", "SHA3-512", ShaFiles("hashes/SHA3", "SHA3_512", "sha3-512")},
        {"Sm3", "SM3", DigestFile("hashes/SM3", R"(oscca\.txt)", "sm3")},
        {"RipeMd160", "RIPEMD-160", DigestFile("hashes/ripemd160", R"(ripevectors\.txt)", "ripemd160")},
        {"Blake2s", "BLAKE2s-256", DigestFile("hashes/blake2", R"(blake2s\.txt)", "blake2s256")},
        {"Blake2b", "BLAKE2b-512", DigestFile("hashes/blake2", R"(blake2b\.txt)", "blake2b512")},

        // RFC 2202, RFC 2286 and RFC 4231.
        {"Hmac",
         "HMAC",
         {HmacFile(R"(rfc-2202-md5\.txt)", "md5"), HmacFile(R"(rfc-2202-sha1\.txt)", "sha1"),
          HmacFile(R"(rfc-2286-ripemd160\.txt)", "ripemd160"), HmacFile(R"(rfc-4231-sha224\.txt)", "sha224"),
          HmacFile(R"(rfc-4231-sha256\.txt)", "sha256"), HmacFile(R"(rfc-4231-sha384\.txt)", "sha384"),
          HmacFile(R"(rfc-4231-sha512\.txt)", "sha512")}},
        // RFC 6070 and RFC 7914 §12.
        {"Pbkdf2", "PBKDF2", {Files("KDF", R"(rfc-6070-PBKDF2-SHA1\.txt)", Pbkdf2Check("sha1"))}},
        {"Scrypt", "scrypt", {Files("KDF", R"(scrypt\.txt)", ScryptCheck())}},

        // The command line's own algorithms. SP 800-38B's CMAC examples, RFC 5869 and the
        // package's long HKDF vector, SP 800-108 (KBKDF) and ANS X9.63 validation files, FIPS 180-4
        // SHA-512/t and FIPS 202 SHAKE files, and the SHAVS and SHA3VS Monte Carlo files.
        {"Cmac", "CMAC", {Files("CMAC", R"(nist-800-38b-(aes128|aes192|aes256|3des)\.txt)", CmacCheck())}},
        {"Hkdf",
         "HKDF",
         {Source{"KDF", R"(rfc-5869-HKDF-SHA(1|256)\.txt|hkdf-generated\.txt)", "OKM", HkdfCheck()}}},
        {"Kbkdf", "KBKDF (counter mode)", {Files("KDF", R"(nist-800-108-KBKDF-CTR\.txt)", KbkdfCheck())}},
        {"X963", "ANS X9.63 KDF", {Files("KDF", R"(ansx963_2001\.txt)", X963Check())}},
        {"Sha512_224", "SHA-512/224", ShaFiles("hashes/SHA2", "SHA512_224", "sha512-224")},
        {"Sha512_256", "SHA-512/256", ShaFiles("hashes/SHA2", "SHA512_256", "sha512-256")},
        {"Shake128", "SHAKE128", ShakeFiles("SHAKE128", "shake128")},
        {"Shake256", "SHAKE256", ShakeFiles("SHAKE256", "shake256")},
        {"HashMonte", "Hash Monte Carlo", MonteFiles()},
    };
}

// Whether the folder path ends with the source's folder, component by component.
bool EndsWith(const std::filesystem::path& folder, const std::string& sourceFolder)
{
    const std::filesystem::path wanted(sourceFolder);
    auto have = folder.end();
    auto want = wanted.end();
    while (want != wanted.begin()) {
        if (have == folder.begin())
            return false;
        if (*--have != *--want)
            return false;
    }
    return true;
}

// Every source with its pattern compiled once: a folder may hold thousands of files.
struct KnownSource {
    const Family* family;
    const Source* source;
    std::regex pattern;
};

const std::vector<KnownSource>& KnownSources()
{
    static const std::vector<KnownSource> known = [] {
        std::vector<KnownSource> list;
        for (const Family& family : PackageFamilies())
            for (const Source& source : family.sources)
                list.push_back({&family, &source, std::regex(source.pattern)});
        return list;
    }();
    return known;
}

} // namespace

std::filesystem::path PackageFolder()
{
    return VARNEL_VECTORS_DIR;
}

const std::vector<Family>& PackageFamilies()
{
    static const std::vector<Family> families = MakeFamilies();
    return families;
}

std::vector<SourceOfFile> SourcesOf(const std::filesystem::path& path)
{
    const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    const std::string name = absolute.filename().string();
    std::vector<SourceOfFile> inFolder;
    std::vector<SourceOfFile> byName;
    for (const KnownSource& known : KnownSources()) {
        if (!std::regex_match(name, known.pattern))
            continue;
        if (EndsWith(absolute.parent_path(), known.source->folder))
            inFolder.push_back({known.family, known.source});
        else if (known.source->byName)
            byName.push_back({known.family, known.source});
    }
    return inFolder.empty() ? byName : inFolder;
}

} // namespace vectors
