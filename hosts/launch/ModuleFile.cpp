#include "hosts/launch/ModuleFile.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pc {

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// Reads exactly count bytes at the offset; false when the file has fewer.
bool readAt(int file, uint64_t offset, void* into, size_t count) {
  auto* bytes = static_cast<char*>(into);
  while (count > 0) {
    ssize_t got = ::pread(file, bytes, count, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += uint64_t(got);
    count -= size_t(got);
  }
  return true;
}

// The machine the running program was built for, from its own header.
uint16_t programMachine() {
  int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  Header header{};
  bool read = self >= 0 && readAt(self, 0, &header, sizeof header);
  if (self >= 0) ::close(self);
  return read ? header.e_machine : uint16_t(EM_NONE);
}

// The end of a table of count entries of entrySize bytes at offset, or UINT64_MAX
// when it overflows.
uint64_t tableEnd(uint64_t offset, uint64_t count, uint64_t entrySize) {
  if (count != 0 && entrySize > (UINT64_MAX - offset) / count) return UINT64_MAX;
  return offset + count * entrySize;
}

}  // namespace

std::string moduleFileProblem(const std::filesystem::path& path) {
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::strerror(errno);
  struct stat status {};
  std::string problem;
  Header header{};
  if (::fstat(file, &status) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "is not a regular file";
  } else if (!readAt(file, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    problem = "is not a shared library (no ELF header)";
  } else if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) || header.e_type != ET_DYN ||
             header.e_machine != programMachine()) {
    problem = "is not a shared library for this machine";
  } else if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0) {
    problem = "has no program headers";
  } else {
    uint64_t size = uint64_t(status.st_size);
    uint64_t needed = std::max(tableEnd(header.e_phoff, header.e_phnum, header.e_phentsize),
                               tableEnd(header.e_shoff, header.e_shnum, header.e_shentsize));
    std::vector<ProgramHeader> segments(header.e_phnum);
    if (needed <= size && readAt(file, header.e_phoff, segments.data(), segments.size() * sizeof(ProgramHeader))) {
      for (const ProgramHeader& segment : segments) {
        if (segment.p_type == PT_LOAD) needed = std::max(needed, tableEnd(segment.p_offset, 1, segment.p_filesz));
      }
    }
    if (needed > size) {
      problem = "is cut short: " + std::to_string(size) + " bytes, " +
                (needed == UINT64_MAX ? std::string("its headers are broken") : std::to_string(needed) + " needed");
    }
  }
  ::close(file);
  return problem;
}

}  // namespace pc
