#pragma once
// A file that the hosts write (saved runs, snapshots, screenshots, recordings). What it
// does depends on what stands at its name when it is made:
//
// - Nothing, or a regular file: the file appears whole or not at all. It is written as
//   a file with no name in its folder (O_TMPFILE) and linked under its own name once
//   complete, so a kill, even SIGKILL, a full disk or a write error leaves nothing
//   behind and an earlier file of that name intact. Where the folder's file system
//   cannot make a file with no name, the file is written under a hidden temporary name
//   beside it (".NAME.XXXXXXXXXXXX.tmp") and renamed; only a kill that cannot be caught
//   leaves that one behind.
// - A character device or a FIFO (/dev/null, /dev/stdout, a named pipe): it is opened
//   and written in place, never replaced. A FIFO that no program is reading is an
//   error at once rather than a wait; one whose reader goes away is a write error
//   ("Broken pipe"), not a SIGPIPE.
// - Anything else (a folder, a socket, a block device): refused with what it is.
//
// A symbolic link is followed to what it names: a link to a device is written in place,
// a link to a regular file (or to nothing) has that file made or replaced in the
// folder it is in, the link itself kept.
//
// With Replace::never (numbered names) nothing is looked at when the file is made: it
// is always written anew and takes its name only if nothing at all, in any form, stands
// there when it is complete.
//
// Errors read "FOLDER/NAME: reason", the name as it was given.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pc {

class AtomicFile {
 public:
  enum class Replace { existing, never };

  // Opens the file for `name` in the folder; check ok() and error().
  AtomicFile(const std::filesystem::path& folder, const std::string& name, Replace replace = Replace::existing);
  // Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The folder and name of the file, as errors name it.
  const std::filesystem::path& path() const { return path_; }
  // Whether the bytes go straight to a device or a FIFO rather than to a new file.
  bool inPlace() const { return inPlace_; }

  // Appends bytes; after a failure (kept in error()) further writes do nothing.
  bool write(const void* data, size_t size);
  // Gives the complete file its name (a file written in place is closed). With
  // Replace::never a name at which anything exists is left alone, the error is "File
  // exists" and nameTaken() is true.
  bool commit();
  // The same under another name in the folder, for a file made with Replace::never:
  // after a failure because the name was taken (nameTaken()), it can be given another.
  bool commitAs(const std::string& name);
  bool nameTaken() const { return nameTaken_; }
  // Whether commit may give the file its name as things stand now; false with the
  // reason in error() otherwise.
  bool nameFree();
  // Marks the file failed for a reason of the writer's (the first reason is kept); it
  // will not be committed.
  void fail(const std::string& reason);

 private:
  void fail(int errorNumber);
  // Follows symbolic links at the name to what they name; the folder and name of the
  // file to make or replace, or an error.
  bool resolveLinks(std::filesystem::path& folder, std::string& name);
  bool openFolder(const std::filesystem::path& folder);
  void openInPlace(bool fifo);
  bool openUnnamed();
  bool openTemporaryName();
  // Links the file with no name into the folder under the name.
  bool link(const std::string& name);
  bool linkIntoPlace();
  bool renameIntoPlace();
  bool closeInPlace();

  std::filesystem::path path_;  // as given
  std::string name_;            // the name the file takes in folder_
  std::string temporaryName_;
  Replace replace_;
  int folder_ = -1;
  int file_ = -1;
  bool unnamed_ = false;  // made with O_TMPFILE: no temporaryName_
  bool inPlace_ = false;
  bool fifo_ = false;  // written in place to a FIFO
  bool committed_ = false;
  bool nameTaken_ = false;
  std::string error_;
};

// Writes the whole file at once; false with the reason in error.
bool writeFileAtomically(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                         std::string& error, AtomicFile::Replace replace = AtomicFile::Replace::existing);

}  // namespace pc
