#pragma once

#include <QString>
#include <optional>
#include <string>

class QMimeData;

// Window texts cross the layer as UTF-8 bytes.
namespace platform {

QString FromBytes(const char* text); // null reads as empty
std::string ToBytes(const QString& text);
// The text pasted or dropped, from the bytes that were copied: a byte-order mark stays a character
// of it. Null when the bytes are not valid UTF-8, which a box refuses whole rather than take with
// replacement characters in them (the text would no longer be the bytes the user copied).
std::optional<QString> PastedText(const QMimeData& source);
// Whether the source holds text in any form PastedText reads.
bool HasPastedText(const QMimeData& source);
// How many bytes the text takes as UTF-8, without converting it.
qsizetype Utf8Length(QStringView text);
QString CrLfToLf(const QString& text);
// "&Close" shows as "Close"; "&&" stands for one '&'.
QString WithoutMnemonic(const QString& text);
// A caption as a screen reader should say it: "&Cipher :" becomes "Cipher".
QString SpokenName(const QString& caption);
// Position in a box's text (as the toolkit counts) of a byte offset in the program's bytes; a
// negative or too large offset means the end.
int PositionOfByteOffset(const QString& programText, int byteOffset, bool crLf);

} // namespace platform
