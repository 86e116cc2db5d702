#pragma once
// Checks a shared object's file before the dynamic linker maps it: a file cut short
// (a copy or a build interrupted, a full disk) is mapped all the same, and the first
// touch of a page beyond its end ends the process with SIGBUS and no message. The
// check reads only the ELF header and the tables it points to: the file must be an ELF
// shared object of the program's own class and machine, and every table and every
// loaded segment must lie inside it (the section table lies at the very end, so a file
// cut anywhere fails).

#include <filesystem>
#include <string>

namespace pc {

// Empty when the file is whole; otherwise what is wrong with it, such as "is cut
// short: 1200 bytes, 48000 needed".
std::string moduleFileProblem(const std::filesystem::path& file);

}  // namespace pc
