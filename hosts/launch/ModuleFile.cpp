#include "hosts/launch/ModuleFile.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace pc {

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);
using Dynamic = ElfW(Dyn);

// Copies count bytes at offset; false when the file has fewer.
using ReadBytes = std::function<bool(uint64_t offset, void* into, size_t count)>;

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

// Whether [start, start + size) lies inside [base, base + length), without overflow.
bool within(uint64_t start, uint64_t size, uint64_t base, uint64_t length) {
  return start >= base && start - base <= length && size <= length - (start - base);
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The program header types the dynamic linker may meet: those of the standard
// (PT_NULL to PT_TLS) and the ranges kept for systems and processors.
bool knownSegmentType(uint32_t type) { return type <= PT_TLS || (type >= PT_LOOS && type <= PT_HIPROC); }

// The segments other than the loaded ones that the dynamic linker reads from memory
// where they are loaded, and so must lie inside a loaded segment.
const char* segmentReadInMemory(uint32_t type) {
  switch (type) {
    case PT_DYNAMIC: return "dynamic section";
    case PT_INTERP: return "PT_INTERP";
    case PT_NOTE: return "PT_NOTE";
    case PT_PHDR: return "PT_PHDR";
    case PT_TLS: return "PT_TLS";
    case PT_GNU_EH_FRAME: return "PT_GNU_EH_FRAME";
    case PT_GNU_RELRO: return "PT_GNU_RELRO";
    case PT_GNU_PROPERTY: return "PT_GNU_PROPERTY";
    default: return nullptr;
  }
}

// The entries of the dynamic section that hold an address in the loaded image: the
// entry that holds the size of what lies there (0: none, one byte is checked), the
// size of its entries (0: not a table of entries), whether it is code.
struct AddressEntry {
  int64_t tag;
  const char* name;
  int64_t sizeTag;
  const char* sizeName;
  uint64_t entrySize;
  bool code;
};

constexpr uint64_t addressSize = sizeof(ElfW(Addr));

constexpr AddressEntry addressEntries[] = {
    {DT_PLTGOT, "DT_PLTGOT", 0, "", 0, false},
    {DT_HASH, "DT_HASH", 0, "", 0, false},
    {DT_GNU_HASH, "DT_GNU_HASH", 0, "", 0, false},
    {DT_SYMTAB, "DT_SYMTAB", 0, "", 0, false},
    {DT_RELA, "DT_RELA", DT_RELASZ, "DT_RELASZ", sizeof(ElfW(Rela)), false},
    {DT_REL, "DT_REL", DT_RELSZ, "DT_RELSZ", sizeof(ElfW(Rel)), false},
    {DT_RELR, "DT_RELR", DT_RELRSZ, "DT_RELRSZ", sizeof(ElfW(Relr)), false},
    // The size of its entries depends on DT_PLTREL, checked on its own.
    {DT_JMPREL, "DT_JMPREL", DT_PLTRELSZ, "DT_PLTRELSZ", 0, false},
    {DT_INIT, "DT_INIT", 0, "", 0, true},
    {DT_FINI, "DT_FINI", 0, "", 0, true},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY", DT_INIT_ARRAYSZ, "DT_INIT_ARRAYSZ", addressSize, false},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY", DT_FINI_ARRAYSZ, "DT_FINI_ARRAYSZ", addressSize, false},
    {DT_PREINIT_ARRAY, "DT_PREINIT_ARRAY", DT_PREINIT_ARRAYSZ, "DT_PREINIT_ARRAYSZ", addressSize, false},
    {DT_VERSYM, "DT_VERSYM", 0, "", 0, false},
    {DT_VERDEF, "DT_VERDEF", 0, "", 0, false},
    {DT_VERNEED, "DT_VERNEED", 0, "", 0, false},
};

// The entries whose value is the offset of a name in the string table.
struct NameEntry {
  int64_t tag;
  const char* name;
};

constexpr NameEntry nameEntries[] = {
    {DT_NEEDED, "DT_NEEDED"},   {DT_SONAME, "DT_SONAME"},       {DT_RPATH, "DT_RPATH"},
    {DT_RUNPATH, "DT_RUNPATH"}, {DT_AUXILIARY, "DT_AUXILIARY"}, {DT_FILTER, "DT_FILTER"},
};

// The entries that give the size of a table's entries, which the dynamic linker takes
// as given.
struct EntrySize {
  int64_t tag;
  const char* name;
  uint64_t size;
};

constexpr EntrySize entrySizes[] = {
    {DT_SYMENT, "DT_SYMENT", sizeof(ElfW(Sym))},
    {DT_RELAENT, "DT_RELAENT", sizeof(ElfW(Rela))},
    {DT_RELENT, "DT_RELENT", sizeof(ElfW(Rel))},
    {DT_RELRENT, "DT_RELRENT", sizeof(ElfW(Relr))},
};

// The entries that the dynamic linker reads whenever another is there: a table's size
// and the size of its entries with the table, the table with its size, the symbols'
// versions with the versions they name and the other way round.
struct Companion {
  int64_t tag;
  const char* name;
  int64_t needs;
  const char* needsName;
};

constexpr Companion companions[] = {
    {DT_RELA, "DT_RELA", DT_RELASZ, "DT_RELASZ"},
    {DT_RELASZ, "DT_RELASZ", DT_RELA, "DT_RELA"},
    {DT_RELA, "DT_RELA", DT_RELAENT, "DT_RELAENT"},
    {DT_REL, "DT_REL", DT_RELSZ, "DT_RELSZ"},
    {DT_RELSZ, "DT_RELSZ", DT_REL, "DT_REL"},
    {DT_REL, "DT_REL", DT_RELENT, "DT_RELENT"},
    {DT_RELR, "DT_RELR", DT_RELRSZ, "DT_RELRSZ"},
    {DT_RELRSZ, "DT_RELRSZ", DT_RELR, "DT_RELR"},
    {DT_RELR, "DT_RELR", DT_RELRENT, "DT_RELRENT"},
    {DT_JMPREL, "DT_JMPREL", DT_PLTRELSZ, "DT_PLTRELSZ"},
    {DT_PLTRELSZ, "DT_PLTRELSZ", DT_JMPREL, "DT_JMPREL"},
    {DT_JMPREL, "DT_JMPREL", DT_PLTREL, "DT_PLTREL"},
    {DT_INIT_ARRAY, "DT_INIT_ARRAY", DT_INIT_ARRAYSZ, "DT_INIT_ARRAYSZ"},
    {DT_INIT_ARRAYSZ, "DT_INIT_ARRAYSZ", DT_INIT_ARRAY, "DT_INIT_ARRAY"},
    {DT_FINI_ARRAY, "DT_FINI_ARRAY", DT_FINI_ARRAYSZ, "DT_FINI_ARRAYSZ"},
    {DT_FINI_ARRAYSZ, "DT_FINI_ARRAYSZ", DT_FINI_ARRAY, "DT_FINI_ARRAY"},
    {DT_PREINIT_ARRAY, "DT_PREINIT_ARRAY", DT_PREINIT_ARRAYSZ, "DT_PREINIT_ARRAYSZ"},
    {DT_PREINIT_ARRAYSZ, "DT_PREINIT_ARRAYSZ", DT_PREINIT_ARRAY, "DT_PREINIT_ARRAY"},
    {DT_VERNEED, "DT_VERNEED", DT_VERSYM, "DT_VERSYM"},
    {DT_VERDEF, "DT_VERDEF", DT_VERSYM, "DT_VERSYM"},
};

class ElfCheck {
 public:
  ElfCheck(uint64_t size, ReadBytes read) : size_(size), read_(std::move(read)) {}

  std::string problem() {
    std::string problem = headerProblem();
    if (problem.empty()) problem = extentProblem();
    if (problem.empty()) problem = segmentsProblem();
    if (problem.empty()) problem = dynamicProblem();
    return problem;
  }

 private:
  std::string headerProblem() {
    if (!read_(0, &header_, sizeof header_) || std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0) {
      return "is not a shared library (no ELF header)";
    }
    constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char ownData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (header_.e_ident[EI_CLASS] != ownClass || header_.e_ident[EI_DATA] != ownData || header_.e_type != ET_DYN ||
        header_.e_machine != programMachine()) {
      return "is not a shared library for this machine";
    }
    if (header_.e_ident[EI_VERSION] != EV_CURRENT || header_.e_version != EV_CURRENT) {
      return "is of an unknown ELF version";
    }
    if (header_.e_ehsize != sizeof(Header)) {
      return "has an ELF header of " + std::to_string(header_.e_ehsize) + " bytes, not " +
             std::to_string(sizeof(Header));
    }
    if (header_.e_phnum == 0) return "has no program headers";
    if (header_.e_phentsize != sizeof(ProgramHeader)) {
      return "has program headers of " + std::to_string(header_.e_phentsize) + " bytes, not " +
             std::to_string(sizeof(ProgramHeader));
    }
    sections_ = header_.e_shnum;
    if (header_.e_shoff != 0 && header_.e_shentsize != sizeof(SectionHeader)) {
      return "has section headers of " + std::to_string(header_.e_shentsize) + " bytes, not " +
             std::to_string(sizeof(SectionHeader));
    }
    // With more sections than e_shnum can count, the first section header holds their number.
    SectionHeader first{};
    if (header_.e_shoff != 0 && sections_ == 0) {
      sections_ = read_(header_.e_shoff, &first, sizeof first) ? first.sh_size : 1;
    }
    return "";
  }

  // The tables and the loaded segments inside the file.
  std::string extentProblem() {
    uint64_t needed = std::max(tableEnd(header_.e_phoff, header_.e_phnum, sizeof(ProgramHeader)),
                               tableEnd(header_.e_shoff, sections_, sizeof(SectionHeader)));
    if (needed <= size_) {
      segments_.resize(header_.e_phnum);
      if (!read_(header_.e_phoff, segments_.data(), segments_.size() * sizeof(ProgramHeader))) needed = UINT64_MAX;
      for (const ProgramHeader& segment : segments_) {
        if (segment.p_type == PT_LOAD) needed = std::max(needed, tableEnd(segment.p_offset, 1, segment.p_filesz));
      }
    }
    if (needed <= size_) return "";
    return "is cut short: " + std::to_string(size_) + " bytes, " +
           (needed == UINT64_MAX ? std::string("its headers are broken") : std::to_string(needed) + " needed");
  }

  std::string segmentsProblem() {
    const ProgramHeader* previous = nullptr;
    for (size_t i = 0; i < segments_.size(); ++i) {
      const ProgramHeader& segment = segments_[i];
      std::string which = "program header " + std::to_string(i);
      if (!knownSegmentType(segment.p_type)) return "has " + which + " of no known type (" + hex(segment.p_type) + ")";
      if (segment.p_type != PT_LOAD) continue;
      which = "a loaded segment (" + which + ")";
      if (segment.p_filesz > segment.p_memsz) return "has " + which + " larger in the file than in memory";
      if (tableEnd(segment.p_vaddr, 1, segment.p_memsz) == UINT64_MAX) {
        return "has " + which + " past the end of memory";
      }
      if ((segment.p_align & (segment.p_align - 1)) != 0 ||
          (segment.p_align > 1 && (segment.p_vaddr - segment.p_offset) % segment.p_align != 0)) {
        return "has " + which + " whose address and offset do not align";
      }
      if (previous != nullptr && segment.p_vaddr < previous->p_vaddr + previous->p_memsz) {
        return "has " + which + " out of order or overlapping the one before";
      }
      previous = &segment;
      loads_.push_back(segment);
    }
    if (loads_.empty()) return "has no loaded segments";
    for (size_t i = 0; i < segments_.size(); ++i) {
      const ProgramHeader& segment = segments_[i];
      const char* name = segmentReadInMemory(segment.p_type);
      if (name == nullptr) continue;
      if (segment.p_filesz > segment.p_memsz) {
        return "has its " + std::string(name) + " (program header " + std::to_string(i) +
               ") larger in the file than in memory";
      }
      // TLS keeps only its initial image in the loaded segment; the rest is made per thread.
      uint64_t inMemory = segment.p_type == PT_TLS ? segment.p_filesz : segment.p_memsz;
      if (segment.p_type == PT_DYNAMIC) {
        if (dynamic_ != nullptr) return "has more than one dynamic section";
        dynamic_ = &segment;
        continue;  // checked on its own below
      }
      if (inMemory != 0 && loadHolding(segment.p_vaddr, inMemory, false) == nullptr) {
        return "has its " + std::string(name) + " (program header " + std::to_string(i) +
               ") outside its loaded segments";
      }
    }
    return "";
  }

  // The loaded segment that holds [address, address + size) in memory, or in what it
  // loads from the file, with the flags given; null when none does.
  const ProgramHeader* loadHolding(uint64_t address, uint64_t size, bool fromFile, uint32_t flags = 0) const {
    for (const ProgramHeader& load : loads_) {
      if (within(address, size, load.p_vaddr, fromFile ? load.p_filesz : load.p_memsz) &&
          (load.p_flags & flags) == flags) {
        return &load;
      }
    }
    return nullptr;
  }

  std::string dynamicProblem() {
    if (dynamic_ == nullptr) return "has no dynamic section";
    const ProgramHeader& dynamic = *dynamic_;
    if (!within(dynamic.p_offset, dynamic.p_filesz, 0, size_)) return "has its dynamic section outside the file";
    // The dynamic linker reads the section where it is loaded: it has to be the same
    // bytes as in the file.
    const ProgramHeader* load = loadHolding(dynamic.p_vaddr, dynamic.p_filesz, true);
    if (load == nullptr || dynamic.p_offset - load->p_offset != dynamic.p_vaddr - load->p_vaddr) {
      return "has its dynamic section outside its loaded segments";
    }
    if ((dynamic.p_flags & PF_W) != 0 && (load->p_flags & PF_W) == 0) {
      return "has its dynamic section marked writable in a segment that is not";
    }
    std::vector<Dynamic> entries(dynamic.p_filesz / sizeof(Dynamic));
    if (!read_(dynamic.p_offset, entries.data(), entries.size() * sizeof(Dynamic))) {
      return "has a dynamic section that cannot be read";
    }
    auto end = std::find_if(entries.begin(), entries.end(), [](const Dynamic& e) { return e.d_tag == DT_NULL; });
    if (end == entries.end()) return "has a dynamic section with no DT_NULL to end it";
    entries.erase(end, entries.end());

    // Of an entry given twice, the dynamic linker takes the last.
    std::map<int64_t, uint64_t> values;
    for (const Dynamic& entry : entries) values[entry.d_tag] = entry.d_un.d_val;
    auto has = [&](int64_t tag) { return values.count(tag) != 0; };
    auto value = [&](int64_t tag) { return has(tag) ? values.at(tag) : 0; };

    for (const AddressEntry& address : addressEntries) {
      if (!has(address.tag)) continue;
      uint64_t bytes = address.sizeTag == 0 ? 1 : has(address.sizeTag) ? value(address.sizeTag) : 0;
      if (address.entrySize != 0 && bytes % address.entrySize != 0) {
        return "has a " + std::string(address.sizeName) + " of " + std::to_string(bytes) + ", not a whole number of " +
               std::to_string(address.entrySize) + "-byte entries";
      }
      std::string size = address.sizeTag == 0 ? "" : ", " + std::to_string(bytes) + " bytes";
      if (bytes != 0 && loadHolding(value(address.tag), bytes, false, address.code ? PF_X : 0) == nullptr) {
        return "has its " + std::string(address.name) + " (" + hex(value(address.tag)) + size + ") outside its " +
               (address.code ? "executable" : "loaded") + " segments";
      }
    }
    for (const Companion& companion : companions) {
      if (has(companion.tag) && !has(companion.needs)) {
        return "has a " + std::string(companion.name) + " but no " + companion.needsName;
      }
    }
    if (has(DT_VERSYM) && !has(DT_VERNEED) && !has(DT_VERDEF)) return "has a DT_VERSYM but no DT_VERNEED or DT_VERDEF";
    for (const EntrySize& entrySize : entrySizes) {
      if (has(entrySize.tag) && value(entrySize.tag) != entrySize.size) {
        return "has a " + std::string(entrySize.name) + " of " + std::to_string(value(entrySize.tag)) + ", not " +
               std::to_string(entrySize.size);
      }
    }
    if (has(DT_PLTREL)) {
      uint64_t kind = value(DT_PLTREL);
      if (kind != DT_RELA && kind != DT_REL) {
        return "has a DT_PLTREL of " + std::to_string(kind) + ", neither DT_RELA nor DT_REL";
      }
      uint64_t entry = kind == DT_RELA ? sizeof(ElfW(Rela)) : sizeof(ElfW(Rel));
      if (value(DT_PLTRELSZ) % entry != 0) {
        return "has a DT_PLTRELSZ of " + std::to_string(value(DT_PLTRELSZ)) + ", not a whole number of " +
               std::to_string(entry) + "-byte entries";
      }
    }
    // The dynamic linker takes that many relocations at the front of the table as
    // relative ones, without looking at their size.
    if (has(DT_RELACOUNT) && value(DT_RELACOUNT) > value(DT_RELASZ) / sizeof(ElfW(Rela))) {
      return "has a DT_RELACOUNT of " + std::to_string(value(DT_RELACOUNT)) + ", more than its DT_RELA holds";
    }
    if (has(DT_RELCOUNT) && value(DT_RELCOUNT) > value(DT_RELSZ) / sizeof(ElfW(Rel))) {
      return "has a DT_RELCOUNT of " + std::to_string(value(DT_RELCOUNT)) + ", more than its DT_REL holds";
    }
    if (!has(DT_SYMTAB)) return "has no symbol table (DT_SYMTAB)";
    if (!has(DT_HASH) && !has(DT_GNU_HASH)) return "has no symbol hash table (DT_HASH or DT_GNU_HASH)";
    if (!has(DT_STRTAB) || !has(DT_STRSZ)) return "has no string table (DT_STRTAB and DT_STRSZ)";

    uint64_t stringsAt = value(DT_STRTAB);
    uint64_t stringsSize = value(DT_STRSZ);
    const ProgramHeader* stringsLoad = loadHolding(stringsAt, stringsSize, true);
    if (stringsLoad == nullptr) {
      return "has its string table (" + hex(stringsAt) + ", " + std::to_string(stringsSize) +
             " bytes) outside what it loads from the file";
    }
    std::string strings(stringsSize, '\0');
    if (!read_(stringsLoad->p_offset + (stringsAt - stringsLoad->p_vaddr), strings.data(), strings.size())) {
      return "has a string table that cannot be read";
    }
    for (const Dynamic& entry : entries) {
      for (const NameEntry& name : nameEntries) {
        if (entry.d_tag != name.tag) continue;
        uint64_t at = entry.d_un.d_val;
        if (at >= stringsSize) {
          return "has a " + std::string(name.name) + " name at " + std::to_string(at) + ", past its string table of " +
                 std::to_string(stringsSize) + " bytes";
        }
        if (strings.find('\0', at) == std::string::npos) {
          return "has a " + std::string(name.name) + " name at " + std::to_string(at) +
                 " that does not end inside its string table of " + std::to_string(stringsSize) + " bytes";
        }
      }
    }
    return "";
  }

  uint64_t size_;
  ReadBytes read_;
  Header header_{};
  uint64_t sections_ = 0;
  std::vector<ProgramHeader> segments_;
  std::vector<ProgramHeader> loads_;
  const ProgramHeader* dynamic_ = nullptr;
};

}  // namespace

std::string moduleFileProblem(const std::filesystem::path& path) {
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::strerror(errno);
  struct stat status {};
  std::string problem;
  if (::fstat(file, &status) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "is not a regular file";
  } else {
    problem = ElfCheck(uint64_t(status.st_size), [file](uint64_t offset, void* into, size_t count) {
                return readAt(file, offset, into, count);
              }).problem();
  }
  ::close(file);
  return problem;
}

std::string moduleBytesProblem(std::string_view bytes) {
  return ElfCheck(bytes.size(),
                  [bytes](uint64_t offset, void* into, size_t count) {
                    if (offset > bytes.size() || count > bytes.size() - offset) return false;
                    if (count != 0) std::memcpy(into, bytes.data() + offset, count);
                    return true;
                  })
      .problem();
}

}  // namespace pc
