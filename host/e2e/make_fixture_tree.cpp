// Writes the fixture tree into the folder named by the first argument.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host/e2e/fixture_tree.h"

namespace {

// Creates missing parent folders and replaces an existing file. Binary mode keeps line feeds and
// the image bytes as given on Windows too.
bool writeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for a wrong call and with 1 when a file cannot be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fixture_tree <folder>\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::string archive(zelvora::fixture::kArchiveSize, '\0');
  // Offset 0 gives 0 and offset 512 gives (67072 + 1) & 0xFF = 1, so neighbouring blocks of 512
  // bytes differ although the multiplied part repeats.
  for (std::uint64_t i = 0; i < archive.size(); ++i) archive[i] = zelvora::fixture::archiveByte(i);
  // Grows in steps of 17 characters from a start of 23, so 120 steps reach 2063 and the closing
  // line makes it 2066 bytes.
  std::string asset = "export const routes = [";
  while (asset.size() < 2048) asset += "\"/driver/route\", ";
  asset += "];\n";

  // The chain stops at the first file that fails, leaving the earlier ones in place.
  const bool ok =
      writeFile(
          root / "index.html",
          "<!doctype html>\n<html lang=\"ar\" dir=\"rtl\">\n<HEAD data-x=\"1\">\n"
          "<title>Zelvora</title>\n</HEAD>\n<body><div id=\"root\"></div></body>\n</html>\n") &&
      writeFile(root / "404.html", "<!doctype html><title>fixture not found</title>\n") &&
      writeFile(root / "sw.js", "self.addEventListener('install', () => self.skipWaiting());\n") &&
      writeFile(root / "manifest.webmanifest", "{\"name\":\"Zelvora\"}\n") &&
      writeFile(root / "icons/icon-192.png", std::string("\x89PNG\r\n\x1a\n", 8) + "fixture") &&
      writeFile(root / "downloads/setup.exe", "MZ fixture") &&
      writeFile(root / "notes.xml", "<?xml version=\"1.0\"?><notes/>\n") &&
      writeFile(root / zelvora::fixture::kAssetName, asset) &&
      writeFile(root / zelvora::fixture::kArchiveName, archive);
  if (!ok) {
    std::cerr << "make_fixture_tree: cannot write below " << root << "\n";
    return 1;
  }
  return 0;
}
