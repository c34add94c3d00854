/*
 * Checks Fernet rows by opening the row's token at the row's own time and, for the generate file,
 * by sealing the same message again and comparing the token text. A row that lacks a usable key or
 * time throws Malformed, while a token that does not decode counts as a refused one. The kind of
 * file decides whether opening must succeed or fail.
 */
#include "Checks.h"

#include <ctime>
#include <optional>
#include <string>

#include "crypto/ciphers/FernetToken.h"

namespace vectors {

namespace {

// "1985-10-26T01:20:00-07:00" (RFC 3339 with a numeric offset or Z) as seconds since 1970.
int64_t Seconds(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n stores how many characters were read but does not add to the result, so six means that
    // date and time were complete and consumed marks where the zone starts.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) != 6)
        throw Malformed{"not an RFC 3339 time: " + text};
    std::tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // timegm reads the fields as UTC, so the machine's own time zone has no effect.
    int64_t seconds = static_cast<int64_t>(timegm(&broken));
    const std::string zone = text.substr(static_cast<size_t>(consumed));
    int zoneHours = 0, zoneMinutes = 0;
    if (zone == "Z")
        return seconds;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
        std::sscanf(zone.c_str() + 1, "%2d:%2d", &zoneHours, &zoneMinutes) != 2)
        throw Malformed{"not an RFC 3339 time: " + text};
    // Local time is UTC plus the offset, so the offset is taken away: 01:20:00-07:00 is 25200
    // seconds behind and becomes 08:20:00 UTC.
    const int64_t offset = (zoneHours * 60 + zoneMinutes) * 60;
    return zone[0] == '+' ? seconds - offset : seconds + offset;
}

Bytes FernetKey(const VectorRecord& record)
{
    Bytes key;
    if (!Veltra::FernetBytes(record.Text({"SECRET"}), key) || key.size() != Veltra::kFernetKeyLength)
        throw Malformed{"not a Fernet key"};
    return key;
}

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

Check FernetCheck(FernetFile file)
{
    return [file](const VectorRecord& record, Tally& tally) {
        const Bytes key = FernetKey(record);
        const std::string& tokenText = record.Text({"TOKEN"});
        const int64_t now = Seconds(record.Text({"NOW"}));
        std::optional<Veltra::FernetAgeLimit> limit;
        if (record.Has("TTL_SEC"))
            limit = Veltra::FernetAgeLimit{static_cast<uint64_t>(record.Number({"TTL_SEC"})), now};

        Bytes token;
        // Undecodable text becomes a Malformed result, not an exception, so an invalid row passes
        // on it and a valid row gets a fault.
        const bool decoded = Veltra::FernetBytes(tokenText, token);
        Bytes message;
        uint64_t created = 0;
        const Veltra::FernetResult opened = decoded ? Veltra::OpenFernet(key, token, limit, created, message)
                                                    : Veltra::FernetResult::Malformed;
        if (file == FernetFile::Invalid) {
            tally.RanInvalid();
            if (opened == Veltra::FernetResult::Ok)
                tally.Fault(record, "opening took an invalid token (" + record.Text({"DESC"}) + ")",
                            "a refusal", std::string(message.begin(), message.end()));
            return;
        }
        // Read only after the invalid rows have returned, so those need no SRC.
        const Bytes expected = TextBytes(record.Text({"SRC"}));
        if (opened != Veltra::FernetResult::Ok)
            tally.Fault(record, "opening failed with code " + std::to_string(static_cast<int>(opened)));
        else
            ExpectBytes(tally, record, "opening", message, expected);
        if (file != FernetFile::Generate)
            return;
        // The token is made at "now" with the IV given.
        Bytes sealed;
        // With key, time, IV and message all fixed, the token is fully determined and can be
        // compared as text.
        if (Veltra::SealFernet(key, record.Hex({"IV"}), static_cast<uint64_t>(now), expected, sealed) !=
            Veltra::FernetResult::Ok)
            tally.Fault(record, "sealing failed");
        else if (Veltra::FernetText(sealed) != tokenText)
            tally.Fault(record, "sealing", tokenText, Veltra::FernetText(sealed));
    };
}

} // namespace vectors
