#pragma once

// What kestalctl returns to the shell.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // the work could not be done
inline constexpr int ExitUsage = 2;   // the command line was wrong
