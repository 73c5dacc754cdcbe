#pragma once

// A read-only tree of files whose bytes live in memory for the life of the process (the
// tree embedded in the executable, or a test's own). It stores no times.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvora::server {

struct TreeEntry {
  bool isFolder = false;
  std::string_view data;  // empty for folders
};

class FileTree {
 public:
  struct File {
    std::string name;  // slash-separated, relative to the tree root
    std::string_view data;
  };

  explicit FileTree(std::vector<File> files);

  // The entry of a valid name (no leading or trailing slash, no empty, "." or ".."
  // segment; "." is the root folder); none when missing or invalid.
  std::optional<TreeEntry> open(std::string_view name) const;

  // The files below a folder, named relative to it; none when the folder holds nothing.
  std::optional<FileTree> subTree(std::string_view folder) const;

  const std::vector<File>& files() const { return files_; }

 private:
  std::vector<File> files_;  // sorted by name
};

}  // namespace zelvora::server
