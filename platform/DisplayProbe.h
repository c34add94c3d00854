#pragma once

namespace platform {

// Whether the toolkit will find a display: opening the application without one would abort the
// process, so the caller checks first and reports instead.
bool DisplayAvailable();

} // namespace platform
