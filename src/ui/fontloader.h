#pragma once

// Registers the embedded "Outfit" font with the application; false (and a log
// line) when the resource cannot be read, and the style sheet's fallbacks apply.
bool registerApplicationFont();
