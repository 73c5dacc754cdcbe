/*
 * Checks that compression is repeatable and reversible, and that decompression refuses cut,
 * foreign and empty input.
 */
#include "mapdata/io/gzip.h"

#include <gtest/gtest.h>

namespace zelvora::mapdata {
namespace {

TEST(Gzip, RoundTripsAndGivesTheSameBytesForTheSameInput) {
  const std::string text(100'000, 'z');
  auto once = gzipCompress(text), twice = gzipCompress(text);
  ASSERT_TRUE(once.ok() && twice.ok());
  EXPECT_EQ(once.value(), twice.value());
  ASSERT_GE(once.value().size(), 10u);
  // Two gzip magic bytes, then method 8 for deflate.
  EXPECT_EQ(once.value().substr(0, 3), "\x1f\x8b\x08");
  EXPECT_EQ(once.value().substr(4, 4), std::string(4, '\0'));  // no modification time
  auto back = gzipDecompress(once.value());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), text);
}

TEST(Gzip, RejectsCutAndForeignStreams) {
  auto packed = gzipCompress("some map bytes");
  ASSERT_TRUE(packed.ok());
  // A gzip stream ends in 8 bytes of checksum and length, so this cut spares the compressed data
  // and shortens the trailer.
  EXPECT_FALSE(gzipDecompress(packed.value().substr(0, packed.value().size() - 4)).ok());
  EXPECT_FALSE(gzipDecompress("RGF1 not compressed").ok());
  EXPECT_FALSE(gzipDecompress("").ok());
}

}  // namespace
}  // namespace zelvora::mapdata
