// A long, seeded series of random user actions on the real main window: list choices, ticks,
// typed and pasted texts of every kind (hex good and bad, Base64 good and bad, empty, non-ASCII,
// near and over the 65,535-byte buffers), the command buttons, focus moves and keys. The window
// must survive every step (the sanitizer build watches memory and undefined behaviour) and, after
// every step, have exactly the controls enabled that the chosen cell and method call for.
//
// VARNEL_RANDOM_SEED and VARNEL_RANDOM_STEPS replay or lengthen a run; a failure prints the seed,
// the step and the actions that led to it.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "dialog/BalloonTip.h"

using namespace MainIds;
namespace driver = platform::testing;

namespace {

constexpr uint64_t kDefaultSeed = 20240917;
// The sanitizer build runs every step several times slower; fewer steps keep it under a minute.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kDefaultSteps = 2000;
#else
constexpr uint64_t kDefaultSteps = 4000;
#endif

uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 0);
}

// --- The control-state rules, stated from the catalogue -----------------------------------------

// The Algorithm list's items, in its order.
enum Method { kScrypt, kPbkdf2, kPkcs12, kBytesToKey, kRandom, kSimple };

using Veltra::ModeId;

bool IsAeadMode(ModeId mode)
{
    return mode == ModeId::Poly1305 || mode == ModeId::Ocb || mode == ModeId::Gcm || mode == ModeId::Ccm;
}

bool IsWrapMode(ModeId mode)
{
    return mode == ModeId::Wrap || mode == ModeId::WrapPad;
}

// What the window shows of the user's choices.
struct Choices {
    int cipher = -1;
    int mode = -1; // the catalogue mode of the selected Mode item
    int method = -1;
    bool saltTicked = false;
    bool passPhraseEmpty = false;
};

// Two rules depend on the way the window got where it is, not only on the current choices:
// - leaving an empty salt box unticks Salt and disables the box and Rand, but leaves salt Hexa
//   enabled until the Salt box or the method is used again;
// - Clear empties the pass phrase, which disables Generate, also with Random, until the method
//   is chosen again.
struct History {
    bool saltHexaLeftEnabled = false;
    bool generateClearedUnderRandom = false;
};

std::map<int, bool> ExpectedEnabled(const Choices& c, const History& h)
{
    std::map<int, bool> on;
    for (int id : {kCipher, kMode, kMacDigest, kPassPhraseHex, kIterationSpin, kAlgorithm, kKey, kCiphertext,
                   kEncrypt, kAuthenticate, kDecrypt, kVerify, kCleartextHex, kCleartextBase64,
                   kCiphertextHex, kCiphertextBase64, kCleartext, kClear})
        on[id] = true;

    const auto mode = static_cast<ModeId>(c.mode);
    const bool aead = IsAeadMode(mode);
    const bool wrap = IsWrapMode(mode);
    for (int id : {kAadLabel, kAad, kTagLabel, kTag})
        on[id] = aead;
    on[kCleartextText] = !wrap;
    on[kIvLabel] = on[kIv] = mode != ModeId::Ecb && !wrap;

    const bool fromPassPhrase = c.method != kRandom;
    const bool digested = c.method == kPbkdf2 || c.method == kPkcs12 || c.method == kBytesToKey;
    const bool salted = c.method == kScrypt || digested;
    on[kPassPhraseLabel] = on[kPassPhrase] = fromPassPhrase;
    for (int id : {kKdfDigestLabel, kKdfDigest, kIterationLabel, kIteration})
        on[id] = digested;
    on[kSalt] = salted;
    on[kSaltEdit] = on[kRand] = salted && c.saltTicked;
    on[kSaltHex] = salted && (c.saltTicked || h.saltHexaLeftEnabled);
    for (int id : {kScryptNLabel, kScryptN, kScryptNSpin, kScryptRLabel, kScryptR, kScryptRSpin,
                   kScryptPLabel, kScryptP, kScryptPSpin})
        on[id] = c.method == kScrypt;
    for (int id : {kPkcs12IdLabel, kPkcs12Id, kPkcs12IdSpin})
        on[id] = c.method == kPkcs12;
    on[kGenerate] = fromPassPhrase ? !c.passPhraseEmpty : !h.generateClearedUnderRandom;
    return on;
}

// --- Texts a user may type or paste -------------------------------------------------------------

class TextMaker
{
public:
    explicit TextMaker(std::mt19937_64& random) : rng(random) {}

    int Below(int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    std::string Bytes(int count)
    {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>(Below(256));
        return bytes;
    }

    std::string Hex(const std::string& bytes, bool upper)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string text;
        for (unsigned char b : bytes) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }

    static std::string Base64(const std::string& bytes)
    {
        static const char* const kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        size_t i = 0;
        for (; i + 2 < bytes.size(); i += 3) {
            const uint32_t v =
                (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
            for (int shift : {18, 12, 6, 0})
                text += kAlphabet[(v >> shift) & 63];
        }
        if (i + 1 == bytes.size()) {
            const uint32_t v = uint8_t(bytes[i]) << 16;
            text += std::string{kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63]} + "==";
        } else if (i + 2 == bytes.size()) {
            const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
            text +=
                std::string{kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63]} +
                "=";
        }
        return text;
    }

    // A byte count that the program's cells and boxes care about, or any small one.
    int InterestingLength()
    {
        static const int kLengths[] = {1, 7, 8, 12, 15, 16, 17, 24, 32, 48, 64};
        return Chance(70) ? kLengths[Below(std::size(kLengths))] : 1 + Below(80);
    }

    // Short texts, as a user types them: no line breaks or other control keys.
    std::string Typed()
    {
        static const char* const kNonAscii[] = {
            "\xC3\xA9t\xC3\xA9",                // été
            "\xE4\xB8\xAD\xE6\x96\x87",         // two CJK characters
            "\xE2\x82\xAC 12,50",               // euro sign
            "\xF0\x9F\x98\x80",                 // an emoji, outside the 16-bit plane
            "na\xC3\xAFve \xC3\x9C\x62\x65r",   // naïve Über
            "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87", // Cyrillic
        };
        switch (Below(8)) {
        case 0:
            return Hex(Bytes(InterestingLength()), Chance(50));
        case 1: { // hex with a flaw: odd length, a letter beyond F, spaces or punctuation
            std::string text = Hex(Bytes(InterestingLength()), true);
            switch (Below(3)) {
            case 0:
                text.pop_back();
                break;
            case 1:
                text[static_cast<size_t>(Below(static_cast<int>(text.size())))] = "GZgz"[Below(4)];
                break;
            default:
                text.insert(static_cast<size_t>(Below(static_cast<int>(text.size()))),
                            Chance(50) ? " " : ":-");
            }
            return text;
        }
        case 2:
            return Base64(Bytes(InterestingLength()));
        case 3: { // Base64 with a flaw: misplaced padding, a character outside the alphabet, cut short
            static const char* const kBad[] = {"AA=A", "QQ", "QUJD=",    "QU*D",
                                               "====", "Q",  "QUJDRA=x", "-_-_"};
            return kBad[Below(std::size(kBad))];
        }
        case 4:
            return kNonAscii[Below(std::size(kNonAscii))];
        case 5: {
            std::string text;
            for (int i = Below(40); i > 0; --i)
                text += static_cast<char>(' ' + Below(95));
            return text;
        }
        case 6:
            return "Test message";
        default:
            return std::string(static_cast<size_t>(1 + Below(4)), '0');
        }
    }

    // Pasted texts: anything typed, line breaks, and texts near and over the buffers' 65,535 bytes.
    std::string Pasted()
    {
        if (Chance(70))
            return Typed() + (Chance(30) ? "\r\n" + Typed() : std::string());
        static const int kHugeBytes[] = {32767, 32768, 65533, 65534, 65535, 65536, 70000};
        const size_t bytes = static_cast<size_t>(kHugeBytes[Below(std::size(kHugeBytes))]);
        switch (Below(4)) {
        case 0:
            return Hex(Bytes(static_cast<int>(bytes / 2)), true) + (bytes % 2 != 0 ? "A" : "");
        case 1: {
            std::string text = Base64(Bytes(static_cast<int>(bytes / 4 * 3)));
            return text.substr(0, bytes);
        }
        case 2: { // two bytes a character
            std::string text;
            while (text.size() < bytes)
                text += "\xC3\xA9";
            return text;
        }
        default:
            return std::string(bytes, 'x');
        }
    }

    // What goes into a number box; kept small where the derivation's work grows with it.
    std::string Number(int id)
    {
        if (Chance(10))
            return Chance(50) ? "abc" : "\xC3\xA9";
        switch (id) {
        case kScryptN: { // 2^n work: large exponents only where scrypt refuses them at once
            static const char* const kExponents[] = {"0", "1", "2", "4", "6", "8", "10", "31", "40", "99"};
            return kExponents[Below(std::size(kExponents))];
        }
        case kScryptR:
            return std::to_string(Chance(10) ? 99 : Below(17));
        case kScryptP:
            return std::to_string(Below(5));
        case kIteration:
            return std::to_string(Chance(10) ? 0 : 1 + Below(3000));
        default:
            return std::to_string(Below(100));
        }
    }

private:
    std::mt19937_64& rng;
};

} // namespace

class RandomUseTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        HideBalloonTip();
        MainWindowFixture::TearDown();
    }

    Choices Observe() const
    {
        Choices c;
        c.cipher = Selection(kCipher);
        const int item = Selection(kMode);
        c.mode = item >= 0 ? static_cast<int>(platform::ComboGetItemData(Item(kMode), item)) : -1;
        c.method = Selection(kAlgorithm);
        c.saltTicked = Checked(kSalt);
        c.passPhraseEmpty = platform::GetWindowTextLength(Item(kPassPhrase)) == 0;
        return c;
    }

    // Every rule that must hold between steps; the problems found, empty when none.
    std::vector<std::string> Problems(const History& history) const
    {
        std::vector<std::string> problems;
        const Choices c = Observe();
        if (c.cipher < 0 || c.cipher >= Veltra::CipherCount || c.method < 0 || c.method > kSimple) {
            problems.push_back("no cipher or method selected");
            return problems;
        }

        // The Mode list holds the cipher's modes in catalogue order, one of them selected.
        const auto cipher = static_cast<Veltra::CipherId>(c.cipher);
        std::vector<std::string> modes;
        std::vector<int> data;
        for (const ModeId m : Veltra::AllModes) {
            if (Veltra::IsOffered({cipher, m})) {
                modes.push_back(Veltra::DisplayName(m));
                data.push_back(Veltra::Index(m));
            }
        }
        if (Items(kMode) != modes)
            problems.push_back("the Mode list is not the modes of " +
                               std::string(Veltra::DisplayName(cipher)));
        for (int i = 0; i < platform::testing::ListCount(Item(kMode)) && i < static_cast<int>(data.size());
             ++i)
            if (platform::ComboGetItemData(Item(kMode), i) != data[static_cast<size_t>(i)])
                problems.push_back("Mode item " + std::to_string(i) + " has the wrong mode index");
        const auto mode = static_cast<ModeId>(c.mode);
        if (c.mode < 0 || c.mode >= Veltra::ModeCount || !Veltra::IsOffered({cipher, mode})) {
            problems.push_back("no catalogue cell selected");
            return problems;
        }

        for (const auto& [id, enabled] : ExpectedEnabled(c, history))
            if (Enabled(id) != enabled)
                problems.push_back("control " + std::to_string(id) + (enabled ? " disabled" : " enabled") +
                                   " with " + Veltra::DisplayName(cipher) + " " + Veltra::DisplayName(mode) +
                                   ", method " + std::to_string(c.method) +
                                   (c.saltTicked ? ", salt ticked" : "") +
                                   (c.passPhraseEmpty ? ", pass phrase empty" : ""));

        // Each radio group has one button selected; key wrap never takes the cleartext as text.
        for (const auto& group : {std::vector<int>{kCleartextText, kCleartextHex, kCleartextBase64},
                                  std::vector<int>{kCiphertextHex, kCiphertextBase64}}) {
            int checked = 0;
            for (int id : group)
                checked += Checked(id) ? 1 : 0;
            if (checked != 1)
                problems.push_back(std::to_string(checked) + " buttons selected in the group of " +
                                   std::to_string(group.front()));
        }
        if (IsWrapMode(mode) && Checked(kCleartextText))
            problems.push_back("Text selected for a key wrap cell");

        // A number box left empty gets its default back when the focus leaves it.
        for (int id : {kIteration, kScryptN, kScryptR, kScryptP, kPkcs12Id})
            if (Text(id).empty() && platform::testing::FocusedControl() != Item(id))
                problems.push_back("number box " + std::to_string(id) + " left empty");
        return problems;
    }

    std::vector<int> EnabledOf(std::initializer_list<int> ids) const
    {
        std::vector<int> enabled;
        for (int id : ids)
            if (Enabled(id))
                enabled.push_back(id);
        return enabled;
    }

    // How far the commands got, so a run shows that it reached the successful paths too.
    struct Outcomes {
        int encrypted = 0, decrypted = 0, authenticated = 0, balloons = 0;
    };

    // A click on a command button, counted when the command made its result.
    void Press(int button, Outcomes& outcomes) const
    {
        Click(button);
        if (driver::IsTooltipVisible())
            return;
        const auto made = [this](int box) { return !Text(box).empty() && Text(box).rfind("---", 0) != 0; };
        if (button == kEncrypt && made(kCiphertext))
            ++outcomes.encrypted;
        if (button == kDecrypt && made(kCleartext))
            ++outcomes.decrypted;
        if (button == kAuthenticate && made(kCiphertext))
            ++outcomes.authenticated;
    }

    // A text the box takes as it stands, so that commands get past their input checks too.
    std::string FittingText(TextMaker& texts, int id) const
    {
        const std::string bytes = texts.Bytes(texts.InterestingLength());
        switch (id) {
        case kKey:
        case kIv:
            return texts.Hex(bytes, texts.Chance(50));
        case kTag:
            return texts.Hex(texts.Bytes(16), true);
        case kSaltEdit:
            return Checked(kSaltHex) ? texts.Hex(bytes, true) : "pepper";
        case kPassPhrase:
            return Checked(kPassPhraseHex) ? texts.Hex(bytes, true) : "a pass phrase";
        case kCleartext:
            return Checked(kCleartextHex)      ? texts.Hex(bytes, true)
                   : Checked(kCleartextBase64) ? TextMaker::Base64(bytes)
                                               : "Test message";
        case kCiphertext:
            return Checked(kCiphertextHex) ? texts.Hex(bytes, true) : TextMaker::Base64(bytes);
        default:
            return "header";
        }
    }

    template <typename Ids> int AnyOf(TextMaker& texts, const Ids& ids) const
    {
        return ids[static_cast<size_t>(texts.Below(static_cast<int>(ids.size())))];
    }

    void EmptyBox(int id) const
    {
        driver::FocusControl(Item(id));
        platform::EditSetSel(Item(id), 0, -1);
        driver::PressKey(platform::kVkDelete, Item(id));
        driver::ProcessEvents();
    }

    // One random user action; what it did, or "" when the action drawn cannot be done now.
    // clicked is the control clicked, 0 for none.
    std::string RandomAction(TextMaker& texts, int& clicked, Outcomes& outcomes) const
    {
        clicked = 0;
        const int kind = texts.Below(100);
        if (kind < 22) { // a list choice; a user opens the list first, so the focus leaves its control
            static const int kLists[] = {kCipher, kCipher,    kCipher,    kMode,      kMode,
                                         kMode,   kAlgorithm, kAlgorithm, kKdfDigest, kMacDigest};
            const int list = kLists[texts.Below(std::size(kLists))];
            if (!Enabled(list))
                return "";
            const int item = texts.Below(platform::testing::ListCount(Item(list)));
            driver::FocusControl(Item(list));
            driver::ChooseComboItem(Item(list), item);
            driver::ProcessEvents();
            return "choose item " + std::to_string(item) + " of list " + std::to_string(list);
        }
        if (kind < 32) { // a check box or radio button
            const std::vector<int> ids =
                EnabledOf({kPassPhraseHex, kSalt, kSaltHex, kCleartextText, kCleartextHex, kCleartextBase64,
                           kCiphertextHex, kCiphertextBase64});
            clicked = AnyOf(texts, ids);
            Click(clicked);
            return "click " + std::to_string(clicked);
        }
        if (kind < 58) { // a text box
            const int id = AnyOf(
                texts, EnabledOf({kPassPhrase, kSaltEdit, kKey, kIv, kAad, kTag, kCleartext, kCiphertext}));
            const int how = texts.Below(100);
            if (how < 60) {
                const std::string text = texts.Chance(50) ? FittingText(texts, id) : texts.Typed();
                Type(id, text.c_str());
                return "type \"" + text + "\" into " + std::to_string(id);
            }
            if (how < 85) {
                const std::string text = texts.Pasted();
                driver::FocusControl(Item(id));
                platform::EditSetSel(Item(id), 0, -1);
                driver::PasteText(Item(id), text.c_str());
                driver::ProcessEvents();
                return "paste " + std::to_string(text.size()) + " bytes \"" + text.substr(0, 40) +
                       "\" into " + std::to_string(id);
            }
            EmptyBox(id);
            return "empty " + std::to_string(id);
        }
        if (kind < 63) { // a number box
            const std::vector<int> ids = EnabledOf({kIteration, kScryptN, kScryptR, kScryptP, kPkcs12Id});
            if (ids.empty())
                return "";
            const int id = AnyOf(texts, ids);
            if (texts.Chance(15)) {
                EmptyBox(id);
                return "empty " + std::to_string(id);
            }
            const std::string text = texts.Number(id);
            Type(id, text.c_str());
            return "type \"" + text + "\" into " + std::to_string(id);
        }
        if (kind < 80) { // a command
            static const int kButtons[] = {kGenerate,     kEncrypt, kEncrypt, kDecrypt, kDecrypt,
                                           kAuthenticate, kVerify,  kClear,   kRand};
            const int button = kButtons[texts.Below(std::size(kButtons))];
            if (!Enabled(button))
                return "";
            clicked = button;
            Press(button, outcomes);
            return "press " + std::to_string(button);
        }
        if (kind < 90) { // a round trip: a cleartext and a new key, then Encrypt and Decrypt
            if (!Enabled(kGenerate))
                return "";
            const std::string text = FittingText(texts, kCleartext);
            Type(kCleartext, text.c_str());
            for (int button : {kGenerate, kEncrypt, kDecrypt})
                Press(button, outcomes);
            return "type \"" + text + "\" into " + std::to_string(kCleartext) +
                   ", press Generate, Encrypt, Decrypt";
        }
        if (kind < 95) { // the focus moves on, so kill-focus handlers run
            const int id =
                AnyOf(texts, EnabledOf({kCipher,    kMode,     kPassPhrase, kPassPhraseHex, kAlgorithm,
                                        kIteration, kScryptN,  kScryptR,    kScryptP,       kPkcs12Id,
                                        kSalt,      kSaltEdit, kSaltHex,    kKey,           kIv,
                                        kAad,       kTag,      kCleartext,  kCiphertext,    kClear}));
            driver::FocusControl(Item(id));
            return "focus " + std::to_string(id);
        }
        // Keys: Escape takes a balloon down (and is ignored otherwise); Tab moves through the tab
        // stops; arrows change lists and radio groups. Not the arrows in a number box, whose
        // wrapping up-down would ask for a derivation of minutes.
        const platform::Window focus = platform::testing::FocusedControl();
        const int focusId = focus != nullptr ? platform::testing::ControlId(focus) : 0;
        const bool numberBox = focusId == kIteration || focusId == kScryptN || focusId == kScryptR ||
                               focusId == kScryptP || focusId == kPkcs12Id;
        const int which = texts.Below(4);
        const uint32_t key = which == 0   ? platform::kVkEscape
                             : which == 1 ? platform::kVkTab
                             : numberBox  ? platform::kVkEscape
                             : which == 2 ? platform::kVkDown
                                          : platform::kVkUp;
        driver::PressKey(key);
        driver::ProcessEvents();
        return "key " + std::to_string(key) + " on " + std::to_string(focusId);
    }
};

TEST_F(RandomUseTest, EveryStepKeepsTheWindowAliveAndItsControlsConsistent)
{
    const uint64_t seed = EnvironmentNumber("VARNEL_RANDOM_SEED", kDefaultSeed);
    const uint64_t steps = EnvironmentNumber("VARNEL_RANDOM_STEPS", kDefaultSteps);
    std::printf("random use: seed %llu, %llu steps\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(steps));
    std::mt19937_64 rng(seed);
    TextMaker texts(rng);

    // Cheap derivations from the start: scrypt with N = 2^4.
    SetText(kScryptN, "4");

    Outcomes outcomes;
    History history;
    std::deque<std::string> recent; // the actions that led to a failure
    uint64_t done = 0;
    while (done < steps) {
        const Choices before = Observe();
        const bool saltCheckEnabled = Enabled(kSalt);
        int clicked = 0;
        const std::string action = RandomAction(texts, clicked, outcomes);
        if (action.empty())
            continue;
        ++done;

        if (driver::IsTooltipVisible())
            ++outcomes.balloons;

        const Choices after = Observe();
        if (after.method != before.method) {
            history = History{};
        } else if (clicked == kSalt && saltCheckEnabled) {
            history.saltHexaLeftEnabled = false;
        } else if (before.saltTicked && !after.saltTicked) {
            history.saltHexaLeftEnabled = true; // the focus left an empty salt box
        }
        if (clicked == kClear && after.method == kRandom)
            history.generateClearedUnderRandom = true;

        recent.push_back(std::to_string(done) + ": " + action);
        if (recent.size() > 25)
            recent.pop_front();
        const std::vector<std::string> problems = Problems(history);
        if (!problems.empty()) {
            std::string found, trail;
            for (const std::string& problem : problems)
                found += "  " + problem + "\n";
            for (const std::string& line : recent)
                trail += "  " + line + "\n";
            ADD_FAILURE() << "seed " << seed << ", step " << done << ":\n" << found << "after:\n" << trail;
            break;
        }
    }
    std::printf("random use: %llu steps run; %d encryptions, %d decryptions and %d MACs made, "
                "%d balloons shown\n",
                static_cast<unsigned long long>(done), outcomes.encrypted, outcomes.decrypted,
                outcomes.authenticated, outcomes.balloons);
}
