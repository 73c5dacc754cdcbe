/*
 * Answers lookups in a sorted list of full file names; folders are not stored but inferred from
 * names that continue past a slash. The constructor sorts, and open relies on that order for its
 * binary searches. subTree filters by prefix and builds a new tree over the same bytes.
 */
#include "server/file_tree.h"

#include <algorithm>

namespace zelvora::server {

namespace {

bool isValidName(std::string_view name) {
  if (name == ".") return true;
  if (name.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const auto end = name.find('/', start);
    // On the last segment end is npos; the oversized count is cut to what remains.
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

FileTree::FileTree(std::vector<File> files) : files_(std::move(files)) {
  std::sort(files_.begin(), files_.end(),
            [](const File& a, const File& b) { return a.name < b.name; });
}

std::optional<TreeEntry> FileTree::open(std::string_view name) const {
  if (!isValidName(name)) return std::nullopt;
  if (name == ".") return TreeEntry{true, {}};
  const auto byName = [](const File& file, std::string_view key) { return file.name < key; };
  const auto exact = std::lower_bound(files_.begin(), files_.end(), name, byName);
  if (exact != files_.end() && exact->name == name) return TreeEntry{false, exact->data};
  // The slash is part of the key because "a.txt" sorts before "a/b": searching for "a" alone would
  // stop at "a.txt" and miss the folder.
  const std::string folder = std::string(name) + "/";
  const auto inside = std::lower_bound(files_.begin(), files_.end(), folder, byName);
  if (inside != files_.end() && inside->name.starts_with(folder)) return TreeEntry{true, {}};
  return std::nullopt;
}

std::optional<FileTree> FileTree::subTree(std::string_view folder) const {
  const std::string prefix = std::string(folder) + "/";
  std::vector<File> inside;
  for (const auto& file : files_) {
    if (file.name.starts_with(prefix))
      inside.push_back({file.name.substr(prefix.size()), file.data});
  }
  if (inside.empty()) return std::nullopt;
  return FileTree(std::move(inside));
}

}  // namespace zelvora::server
