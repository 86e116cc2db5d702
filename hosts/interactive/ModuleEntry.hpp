#pragma once
// What a demo's main() and the interactive module agree on: the module's file name,
// its entry point, and the version of that agreement, which the module exports beside
// the entry point. A module of another version (from another build of the project) is
// refused before its entry point is called.

#include <cstdint>

namespace pc {

inline constexpr const char* interactiveModuleName = "libpcsim-interactive.so";
// int pcsimRunInteractive(int argc, char* argv[]): the demo's exit status.
inline constexpr const char* interactiveEntryName = "pcsimRunInteractive";
// const uint32_t pcsimInteractiveVersion: interactiveModuleVersion.
inline constexpr const char* interactiveVersionName = "pcsimInteractiveVersion";
inline constexpr uint32_t interactiveModuleVersion = 1;

}  // namespace pc
