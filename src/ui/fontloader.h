#pragma once

// Registers the embedded "Outfit" weights (every font under ":/fonts/") with the
// application; false (and a log line) when none can be read, and the style
// sheet's fallbacks apply.
bool registerApplicationFont();
