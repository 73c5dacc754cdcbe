/*
 * Checks the secret loader against real files. The fixture gives each case an empty temporary
 * folder, and the case calls the loader on a path that is absent, already filled or impossible to
 * create. The returned string, the file mode and the error text show which way the loader went.
 */
#include "backend/auth/secret_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace zelvora::backend::auth {
namespace {

class SecretFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and cases out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-secret-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left behind under the same name could hold an old secret and turn the creation
    // under test into a read.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(SecretFileTest, MakesAPrivateSecretOnceAndReadsItBack) {
  const auto path = (dir_ / "jwt-secret").string();
  auto made = loadOrCreateSecret(path);
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made.value().size(), 64U);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // st_mode also carries the file type, which the mask removes.
  EXPECT_EQ(info.st_mode & 0777, 0600);

  // The file exists now, so this call reads, and must strip the newline the first call wrote.
  auto again = loadOrCreateSecret(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), made.value());
}

TEST_F(SecretFileTest, TakesAGivenSecretWithoutItsLineEnd) {
  const auto path = (dir_ / "given").string();
  std::ofstream(path) << "a-secret-that-an-operator-wrote-by-hand\r\n";
  auto read = loadOrCreateSecret(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), "a-secret-that-an-operator-wrote-by-hand");
}

TEST_F(SecretFileTest, RefusesShortSecretsAndUnwritablePlaces) {
  const auto shortPath = (dir_ / "short").string();
  std::ofstream(shortPath) << "tooshort\n";
  EXPECT_FALSE(loadOrCreateSecret(shortPath).ok());
  // The open fails with an error other than EEXIST, so the message comes from the creation step.
  auto missingFolder = loadOrCreateSecret((dir_ / "no" / "such" / "folder").string());
  ASSERT_FALSE(missingFolder.ok());
  EXPECT_NE(missingFolder.error().message.find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace zelvora::backend::auth
