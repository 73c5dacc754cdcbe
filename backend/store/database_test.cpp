/*
 * Checks on a real file system that opening a database leaves the file, its write-ahead log and
 * its shared memory with mode 0600. Each test gets its own temporary directory, removed
 * afterwards.
 */
#include "backend/store/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zelvora::backend::store {
namespace {

class DatabaseFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; what a broken-off run left behind is
    // removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-db-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps only the permission bits, dropping the file type that st_mode also holds.
    return info.st_mode & 0777;
  }

  std::filesystem::path dir_;
};

// The file holds password hashes: neither it nor its log and shared memory may be readable
// by anyone but its owner, whether the server makes it or finds it made world-readable.
TEST_F(DatabaseFileTest, TheFileAndItsCompanionsAreTheOwnersOnly) {
  const std::pair<const char*, bool> cases[] = {{"made here", false}, {"found readable", true}};
  for (const auto& [name, existing] : cases) {
    const auto path = (dir_ / (std::string(existing ? "old" : "new") + ".db")).string();
    if (existing) {
      std::ofstream(path).flush();
      ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
    // Under this mask a file created with SQLite's default mode would be 0644, so the check cannot
    // pass just because of a strict environment. The mask is process-wide and is restored before
    // any assertion can return.
    const auto previous = ::umask(022);
    auto db = Database::open(path);
    ::umask(previous);
    ASSERT_TRUE(db.ok()) << name << ": " << db.error().message;
    ASSERT_TRUE(db.value().exec("CREATE TABLE t (x); INSERT INTO t VALUES (1);").ok()) << name;
    EXPECT_EQ(modeOf(path), 0600U) << name;
    // Both companions exist only while the connection is open: closing the last one normally
    // deletes them, so db must still be alive here.
    for (const char* suffix : {"-wal", "-shm"}) {
      ASSERT_TRUE(std::filesystem::exists(path + suffix)) << name << suffix;
      EXPECT_EQ(modeOf(path + suffix), 0600U) << name << suffix;
    }
  }
}

}  // namespace
}  // namespace zelvora::backend::store
