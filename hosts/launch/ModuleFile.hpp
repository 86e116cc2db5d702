#pragma once
// Checks a shared object's file before the dynamic linker maps it. The dynamic linker
// trusts the file: one cut short (a copy or a build interrupted, a full disk) is mapped
// all the same, and the first touch of a page beyond its end ends the process with
// SIGBUS; a damaged program header or dynamic section sends it reading memory that was
// never mapped (SIGSEGV), or repeating bytes of the file in its error message. So the
// file is checked whole first, through the tables that the dynamic linker reads:
// - the ELF header: an ELF shared object of the program's own class, byte order,
//   machine and ELF version, with headers of the sizes this machine has;
// - the program header table and the section header table inside the file (the
//   section table lies at the very end, so a file cut anywhere fails);
// - every program header of a known type; every loaded segment inside the file, no
//   larger in the file than in memory, aligned, in order; every other segment that the
//   dynamic linker reads (the dynamic section, notes, TLS, RELRO, ...) inside a loaded
//   segment;
// - one dynamic section, inside the file and inside a loaded segment (a writable one
//   when it is marked writable, as the dynamic linker then writes to it), ended by
//   DT_NULL within its bytes; every address in it inside a loaded segment with the
//   size that goes with it (DT_INIT and DT_FINI in an executable one), tables of whole
//   entries of the sizes this machine has, no entry without those the dynamic linker
//   reads with it (DT_RELA without DT_RELASZ and DT_RELAENT, ...); a symbol table, a
//   hash table, and the string table inside what is loaded from the file; every name
//   (DT_NEEDED, DT_SONAME, DT_RUNPATH, ...) inside the string table and ended by a NUL
//   there.
// Offsets and sizes are added without overflow. What the tables hold (relocations,
// symbols, hash chains, code) is not checked: the check is for a damaged file, such as
// a copy cut short or bytes overwritten in its headers, not for one made to mislead.

#include <filesystem>
#include <string>
#include <string_view>

namespace pc {

// Empty when the file is whole; otherwise what is wrong with it, one line, such as "is
// cut short: 1200 bytes, 48000 needed".
std::string moduleFileProblem(const std::filesystem::path& file);

// The same check of a file's bytes in memory.
std::string moduleBytesProblem(std::string_view bytes);

}  // namespace pc
