// The version text of the build, printed by the -V options of the programs.
#pragma once

inline constexpr const char tovVersionText[] = "1.0";
