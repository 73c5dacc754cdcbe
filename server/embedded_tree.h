#pragma once

// The client tree compiled into the executable at build time.

#include <span>

#include "server/file_tree.h"

namespace zelvora::server {

struct EmbeddedBlob {
  const char* name;
  const char* begin;
  const char* end;
};

// Generated at build time from the client's build output.
std::span<const EmbeddedBlob> embeddedBlobs();

FileTree embeddedFileTree();

}  // namespace zelvora::server
