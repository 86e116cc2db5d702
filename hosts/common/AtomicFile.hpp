#pragma once
// A file that the hosts write (snapshots, screenshots, recordings) appears whole or not
// at all, and only inside its folder. It is written as a file with no name in its
// folder (O_TMPFILE) and linked under its own name once complete, so a kill, even
// SIGKILL, a full disk or a write error leaves nothing behind and an earlier file of
// that name intact. Where the folder's file system cannot make a file with no name,
// the file is written under a hidden temporary name beside it (".NAME.XXXXXXXXXXXX.tmp")
// and renamed; only a kill that cannot be caught leaves that one behind.
// Nothing is followed through a symbolic link: the file is created afresh in the
// folder, and a link already standing at the target's name is an error that names it,
// never written through or replaced.
//
// Errors read "FOLDER/NAME: reason".

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pc {

class AtomicFile {
 public:
  enum class Replace { existing, never };

  // Opens a temporary file for `name` in the folder; check ok() and error().
  AtomicFile(const std::filesystem::path& folder, const std::string& name);
  // Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The folder and name of the file, as errors name it.
  const std::filesystem::path& path() const { return path_; }

  // Appends bytes; after a failure (kept in error()) further writes do nothing.
  bool write(const void* data, size_t size);
  // Gives the complete file its name. With Replace::never an existing file of that
  // name is left alone, the error is "File exists" and nameTaken() is true.
  bool commit(Replace replace = Replace::existing);
  // The same under another name in the folder. After a failure because the name was
  // taken (nameTaken()), the file can still be given another.
  bool commitAs(const std::string& name, Replace replace = Replace::existing);
  bool nameTaken() const { return nameTaken_; }
  // Whether commit may give the file its name: no link stands there (and, with
  // Replace::never, nothing at all); false with the reason in error() otherwise.
  bool nameFree(Replace replace = Replace::existing);
  // Marks the file failed for a reason of the writer's (the first reason is kept); it
  // will not be committed.
  void fail(const std::string& reason);

 private:
  void fail(int errorNumber);
  bool openTemporaryName();
  // Links the file with no name into the folder under the name.
  bool link(const std::string& name);
  bool linkIntoPlace(Replace replace);
  bool renameIntoPlace(Replace replace);

  std::filesystem::path path_;
  std::string name_;
  std::string temporaryName_;
  int folder_ = -1;
  int file_ = -1;
  bool unnamed_ = false;  // made with O_TMPFILE: no temporaryName_
  bool committed_ = false;
  bool nameTaken_ = false;
  std::string error_;
};

// Writes the whole file at once; false with the reason in error.
bool writeFileAtomically(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                         std::string& error, AtomicFile::Replace replace = AtomicFile::Replace::existing);

}  // namespace pc
