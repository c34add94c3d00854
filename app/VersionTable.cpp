#include "VersionTable.h"

#include <iterator>

namespace {

constexpr platform::VersionString kVersionStrings[] = {
    {"ProductName", "Varnel"},
    {"FileVersion", "1.8.0.0"},
    {"CompanyName", "Varnel developers"},
};

} // namespace

// English neutral, Unicode code page: the table name the About box asks for.
const platform::VersionTable kVersionTable = {
    "000904b0",
    kVersionStrings,
    static_cast<int>(std::size(kVersionStrings)),
};
