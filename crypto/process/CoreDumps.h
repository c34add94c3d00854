#pragma once

namespace Veltra {

// Keeps the keys, pass phrases and cleartexts in the process's memory out of core dumps, which
// would write them to disk (or hand them to a crash reporter) when the program ends badly, and
// away from debuggers the user did not start as root: no core file size, and the process marked
// not dumpable. Called first thing by each program.
void SwitchOffCoreDumps();

} // namespace Veltra
