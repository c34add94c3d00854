#pragma once

namespace Veltra {

// The form of a buffer-level operation's result (or, for a decryption, of its input): the bytes
// themselves, upper-case hex text or Base64 text. A value outside these is taken as Raw.
enum class TextForm : int { Raw = 0, Hex = 1, Base64 = 2 };

} // namespace Veltra
