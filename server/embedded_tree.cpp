/*
 * Wraps the linked-in blobs as a file tree; names are copied, while the file bytes are only
 * viewed.
 */
#include "server/embedded_tree.h"

namespace zelvora::server {

FileTree embeddedFileTree() {
  std::vector<FileTree::File> files;
  for (const auto& blob : embeddedBlobs()) {
    files.push_back(
        {blob.name, std::string_view(blob.begin, static_cast<std::size_t>(blob.end - blob.begin))});
  }
  return FileTree(std::move(files));
}

}  // namespace zelvora::server
