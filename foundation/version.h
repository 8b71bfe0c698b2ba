// The version text of the build, printed by the -V options of the programs.
#pragma once

inline constexpr const char tovVersionText[] = "1.0";

// The lines of the -V banners (message numbers).
constexpr int VERSION_MSG_PRODUCT = -6401;   // the product line
constexpr int VERSION_MSG_VERSION = -6402;   // " Version %s"
constexpr int VERSION_MSG_BUILT = -6403;     // "Built %s %s"
constexpr int VERSION_MSG_DATABASE = -6404;  // the database interface
constexpr int VERSION_MSG_MKMSG = -6416;     // the message compiler's title
constexpr int VERSION_MSG_RUNNER = -6417;    // the runner's title
