/*
 * Pins how a file name or its leading bytes turn into a content type. The first two tests work on
 * names alone: one splits off the extension, the other looks it up in the narrow table and, for
 * two names, in the wider one. The last test ignores names and hands over raw bytes.
 */
#include "server/content_type.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

TEST(ContentType, ExtensionIsAfterTheLastSlash) {
  EXPECT_EQ(fileExtension("map/as_suwayda.pmtiles"), ".pmtiles");
  // The only dot belongs to the folder part, before the last slash, so it does not count.
  EXPECT_EQ(fileExtension("a.b/c"), "");
  EXPECT_EQ(fileExtension("archive.tar.gz"), ".gz");
  EXPECT_EQ(fileExtension("noext"), "");
  EXPECT_EQ(fileExtension(".hidden"), ".hidden");
}

TEST(ContentType, ExplicitTableIgnoresLetterCase) {
  // Expected types are exact strings, charset included. The two empty ones at the end stand for an
  // extension missing from this table and for a name with no extension.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"PAGE.HTM", "text/html; charset=utf-8"},
      {"assets/app.js", "application/javascript; charset=utf-8"},
      {"assets/m.mjs", "application/javascript; charset=utf-8"},
      {"manifest.webmanifest", "application/manifest+json; charset=utf-8"},
      {"map/as_suwayda.pmtiles", "application/vnd.pmtiles"},
      {"map/as_suwayda_roads.rgf", "application/octet-stream"},
      {"map/fonts/Noto Sans Regular/0-255.pbf", "application/x-protobuf"},
      {"fonts/tajawal.WOFF2", "font/woff2"},
      {"icons/icon.ico", "image/x-icon"},
      {"notes.xml", ""},
      {"README", ""},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(explicitContentType(name), type) << name;
  // The same name gave an empty answer in the narrow table, so the two lookups must stay distinct.
  EXPECT_EQ(contentTypeByExtension("notes.xml"), "text/xml; charset=utf-8");
  EXPECT_EQ(contentTypeByExtension("a.js"), "application/javascript; charset=utf-8");
}

TEST(ContentType, SniffsTheFirstBytes) {
  using namespace std::string_literals;
  // The s suffix matters for the samples with a NUL: a plain literal would end there, leaving
  // "\0asm" empty and RIFF cut after five bytes.
  const std::pair<std::string, const char*> cases[] = {
      {"  <!DOCTYPE html><p>x", "text/html; charset=utf-8"},
      {"<html>", "text/html; charset=utf-8"},
      {"<htmlx", "text/plain; charset=utf-8"},
      {"<?xml version=\"1.0\"?>", "text/xml; charset=utf-8"},
      {"%PDF-1.7", "application/pdf"},
      {"\x89PNG\r\n\x1a\n....", "image/png"},
      {"GIF89a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"wOF2xxxx", "font/woff2"},
      {"\x1f\x8b\x08\0"s, "application/x-gzip"},
      {"\0asm\x01\0\0\0"s, "application/wasm"},
      {"plain words\n", "text/plain; charset=utf-8"},
      {"", "text/plain; charset=utf-8"},
      {"bin\x01ary"s, "application/octet-stream"},
  };
  for (const auto& [head, type] : cases) EXPECT_EQ(sniffContentType(head), type) << head;
  // Only the first 512 bytes count.
  EXPECT_EQ(sniffContentType(std::string(512, 'a') + "\x01"), "text/plain; charset=utf-8");
}

}  // namespace
}  // namespace zelvora::server
