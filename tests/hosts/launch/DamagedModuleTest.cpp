// A demo beside a copy of the built interactive module damaged one way each, run with
// no script: the module's file is checked whole before it is mapped, so the demo ends
// with one line that says what is wrong and status 2, as for any module it cannot
// load, never with a signal inside the dynamic linker; and nothing of the file reaches
// the terminal as it is (the dynamic linker's own error, which names what the file
// asks for, is printed with its control bytes and bytes that are not UTF-8 as \xNN).

#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hosts/interactive/InteractiveModule.hpp"
#include "tests/hosts/live/ChildProcess.hpp"
#include "tests/support/ScriptRun.hpp"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

using ProgramHeader = ElfW(Phdr);
using Dynamic = ElfW(Dyn);

// The built module's bytes, with the way to its tables.
class ModuleImage {
 public:
  explicit ModuleImage(std::string bytes) : bytes_(std::move(bytes)) {}

  std::string& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }

  template <typename T>
  T at(size_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }
  template <typename T>
  void put(size_t offset, const T& value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
  }

  // The file offsets of the program headers of a type, in order.
  std::vector<size_t> programHeaders(uint32_t type) const {
    auto header = at<ElfW(Ehdr)>(0);
    std::vector<size_t> found;
    for (size_t i = 0; i < header.e_phnum; ++i) {
      size_t offset = header.e_phoff + i * sizeof(ProgramHeader);
      if (at<ProgramHeader>(offset).p_type == type) found.push_back(offset);
    }
    return found;
  }
  ProgramHeader dynamicSegment() const { return at<ProgramHeader>(programHeaders(PT_DYNAMIC).at(0)); }

  // The file offsets of the dynamic section's entries of a tag, in order.
  std::vector<size_t> dynamicEntries(int64_t tag) const {
    ProgramHeader dynamic = dynamicSegment();
    std::vector<size_t> found;
    for (size_t offset = dynamic.p_offset; offset + sizeof(Dynamic) <= dynamic.p_offset + dynamic.p_filesz;
         offset += sizeof(Dynamic)) {
      if (at<Dynamic>(offset).d_tag == tag) found.push_back(offset);
    }
    return found;
  }
  uint64_t dynamicValue(int64_t tag) const { return at<Dynamic>(dynamicEntries(tag).at(0)).d_un.d_val; }
  void setDynamicValue(int64_t tag, uint64_t value) {
    size_t offset = dynamicEntries(tag).at(0);
    Dynamic entry = at<Dynamic>(offset);
    entry.d_un.d_val = value;
    put(offset, entry);
  }

  // The file offset of an address in a loaded segment.
  size_t fileOffsetOf(uint64_t address) const {
    for (size_t offset : programHeaders(PT_LOAD)) {
      auto load = at<ProgramHeader>(offset);
      if (address >= load.p_vaddr && address < load.p_vaddr + load.p_filesz) {
        return load.p_offset + (address - load.p_vaddr);
      }
    }
    ADD_FAILURE() << "no loaded segment holds " << address;
    return 0;
  }

  void fillRandomly(size_t offset, size_t count, unsigned seed) {
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i) bytes_[offset + i] = char(random() & 0xFF);
  }

 private:
  std::string bytes_;
};

// An address far from anything loaded.
constexpr uint64_t nowhere = 0x7000'0000'0000;

struct DamageCase {
  const char* name;
  // Damages the image and returns what the demo then prints after "NAME: cannot start
  // the window and terminal: "; module is the module's path.
  std::string (*damage)(ModuleImage& image, const std::string& module);
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const DamageCase damageCases[] = {
    {"EightBytesOfOnesOverTheFirstProgramHeader",
     [](ModuleImage& image, const std::string& module) {
       image.bytes().replace(64, 8, 8, '\xff');
       return module + " has program header 0 of no known type (0xffffffff)";
     }},
    {"ALoadedSegmentPastTheEnd",
     [](ModuleImage& image, const std::string& module) {
       size_t offset = image.programHeaders(PT_LOAD).back();
       auto load = image.at<ProgramHeader>(offset);
       load.p_filesz = image.size() - load.p_offset + 4096;
       load.p_memsz = std::max(load.p_memsz, load.p_filesz);
       image.put(offset, load);
       return module + " is cut short: " + std::to_string(image.size()) + " bytes, " +
              std::to_string(image.size() + 4096) + " needed";
     }},
    {"TheDynamicSectionOutsideTheFile",
     [](ModuleImage& image, const std::string& module) {
       size_t offset = image.programHeaders(PT_DYNAMIC).at(0);
       auto dynamic = image.at<ProgramHeader>(offset);
       dynamic.p_offset = image.size() + 64;
       image.put(offset, dynamic);
       return module + " has its dynamic section outside the file";
     }},
    {"TheDynamicSectionOutsideTheLoadedSegments",
     [](ModuleImage& image, const std::string& module) {
       size_t offset = image.programHeaders(PT_DYNAMIC).at(0);
       auto dynamic = image.at<ProgramHeader>(offset);
       dynamic.p_vaddr = nowhere;
       image.put(offset, dynamic);
       return module + " has its dynamic section outside its loaded segments";
     }},
    {"ADynamicSectionWithNoDtNull",
     [](ModuleImage& image, const std::string& module) {
       for (size_t offset : image.dynamicEntries(DT_NULL)) image.put(offset, Dynamic{DT_SYMBOLIC, {0}});
       return module + " has a dynamic section with no DT_NULL to end it";
     }},
    {"RandomBytesOverTheDynamicSection",
     [](ModuleImage& image, const std::string& module) {
       ProgramHeader dynamic = image.dynamicSegment();
       image.fillRandomly(dynamic.p_offset, dynamic.p_filesz, 1);
       return module + " has a dynamic section with no DT_NULL to end it";
     }},
    {"RandomEntriesEndedByDtNull",
     [](ModuleImage& image, const std::string& module) {
       ProgramHeader dynamic = image.dynamicSegment();
       image.fillRandomly(dynamic.p_offset, dynamic.p_filesz, 2);
       image.put(dynamic.p_offset + dynamic.p_filesz - sizeof(Dynamic), Dynamic{DT_NULL, {0}});
       return module + " has no symbol table (DT_SYMTAB)";
     }},
    {"ASymbolTableOutsideTheLoadedSegments",
     [](ModuleImage& image, const std::string& module) {
       image.setDynamicValue(DT_SYMTAB, nowhere);
       return module + " has its DT_SYMTAB (0x700000000000) outside its loaded segments";
     }},
    {"RelocationEntriesOfAnotherSize",
     [](ModuleImage& image, const std::string& module) {
       image.setDynamicValue(DT_RELAENT, 16);
       return module + " has a DT_RELAENT of 16, not " + std::to_string(sizeof(ElfW(Rela)));
     }},
    {"AStringTableOutsideTheFile",
     [](ModuleImage& image, const std::string& module) {
       uint64_t size = image.dynamicValue(DT_STRSZ);
       image.setDynamicValue(DT_STRTAB, nowhere);
       return module + " has its string table (0x700000000000, " + std::to_string(size) +
              " bytes) outside what it loads from the file";
     }},
    {"ANeededNamePastTheStringTable",
     [](ModuleImage& image, const std::string& module) {
       uint64_t size = image.dynamicValue(DT_STRSZ);
       image.setDynamicValue(DT_NEEDED, size + 64);
       return module + " has a DT_NEEDED name at " + std::to_string(size + 64) + ", past its string table of " +
              std::to_string(size) + " bytes";
     }},
    {"ANeededNameThatRunsPastTheStringTable",
     [](ModuleImage& image, const std::string& module) {
       // The first entry is a DT_NEEDED: its name is the first checked.
       uint64_t name = image.dynamicValue(DT_NEEDED);
       EXPECT_EQ(image.dynamicEntries(DT_NEEDED).at(0), image.dynamicSegment().p_offset);
       image.setDynamicValue(DT_STRSZ, name + 3);
       return module + " has a DT_NEEDED name at " + std::to_string(name) +
              " that does not end inside its string table of " + std::to_string(name + 3) + " bytes";
     }},
    {"ANeededNameOfControlAndBrokenBytes",
     [](ModuleImage& image, const std::string&) {
       // The file is whole; the dynamic linker cannot find the library it names. The
       // longest name is written over (the first may be shorter: a sanitizer's runtime).
       size_t strings = image.fileOffsetOf(image.dynamicValue(DT_STRTAB));
       size_t name = 0;
       for (size_t entry : image.dynamicEntries(DT_NEEDED)) {
         size_t at = strings + image.at<Dynamic>(entry).d_un.d_val;
         if (name == 0 || std::strlen(image.bytes().data() + at) > std::strlen(image.bytes().data() + name)) name = at;
       }
       std::string written = "lib\x1b[2J\xc3\xa9\x9b\x07.so";
       EXPECT_GT(std::strlen(image.bytes().data() + name), written.size());
       image.bytes().replace(name, written.size() + 1, written + '\0');
       return std::string(
           "lib\\x1B[2J\xc3\xa9\\x9B\\x07.so: cannot open shared object file: No such file or directory");
     }},
    {"CutShortByOneByte",
     [](ModuleImage& image, const std::string& module) {
       std::string whole = std::to_string(image.size());
       image.bytes().pop_back();
       return module + " is cut short: " + std::to_string(image.size()) + " bytes, " + whole + " needed";
     }},
};

class DamagedModuleTest : public testing::TestWithParam<DamageCase> {
 protected:
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "files of the run kept in " << root_ << "\n";
    } else if (!root_.empty()) {
      fs::remove_all(root_);
    }
  }
  fs::path root_;
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedModuleTest, testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedModuleTest, EndsTheRunWithOnePrintableLineAndStatus2) {
  const DamageCase& c = GetParam();
  root_ = pctest::freshFolder();
  fs::path program = root_ / "joysnap";
  fs::path module = root_ / pc::interactiveModuleName;
  fs::copy_file(pctest::demoPath("joysnap"), program);
  ModuleImage image(readWholeFile(BUILT_MODULE));
  ASSERT_FALSE(image.programHeaders(PT_DYNAMIC).empty());
  std::string expected = "joysnap: cannot start the window and terminal: " + c.damage(image, module.string()) + "\n";
  std::ofstream(module, std::ios::binary) << image.bytes();

  ProcessOptions options;
  options.arguments = {program.string()};
  options.workingFolder = root_;
  options.unsetVariables = {"PCSIM_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH"};
  options.setVariables = {{"PCSIM_DISPLAY", "none"}};
  CommandResult result = runCommand(options);

  EXPECT_EQ(result.exitStatus, 2) << result.errors;
  EXPECT_EQ(result.errors, expected);
  for (char byte : result.errors.substr(0, result.errors.size() - 1)) {
    EXPECT_TRUE(uint8_t(byte) >= 0x20 && uint8_t(byte) != 0x7F) << "a control byte " << int(byte);
  }
  EXPECT_EQ(result.output, "");
}

}  // namespace
}  // namespace hosttest
