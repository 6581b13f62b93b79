// A copy of the preference store kept beside its file: every value, including those still in the
// write-ahead log, under the first free name, never over an existing file, and itself a store that opens
// like any other.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

class StoreCopyTest : public ::testing::Test {
  protected:
    StoreCopyTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("salvo-copy-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~StoreCopyTest() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
    Log log_{nullptr};
};

TEST_F(StoreCopyTest, TheCopyHoldsEveryValueUnderTheFirstFreeNameAndOpensAsAStore) {
    PreferenceStore store(file("prefs.sqlite"), log_);
    store.setInt("Cash", 1234);
    store.setFloat("Sensitivity", 3.25f);
    ASSERT_GT(fs::file_size(file("prefs.sqlite-wal")), 0u) << "the values are still in the log";
    std::ofstream(file("prefs.sqlite.kept-1")) << "someone else's";
    std::ofstream(file("prefs.sqlite.kept-2-journal")) << "a stray journal";

    const KeptCopy copy = store.keepCopy("kept");
    ASSERT_TRUE(copy.kept()) << copy.error;
    EXPECT_EQ(copy.path, file("prefs.sqlite.kept-3"));
    {
        std::ifstream taken(file("prefs.sqlite.kept-1"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "someone else's");
    }
    store.setInt("Cash", 0);  // the copy is a snapshot, not a view

    Log copyLog(nullptr);
    const PreferenceStore kept(copy.path, copyLog);
    EXPECT_TRUE(kept.isPersistent());
    EXPECT_EQ(copyLog.count(LogLevel::Error), 0u);
    EXPECT_EQ(kept.entries().size(), 2u);
    EXPECT_EQ(kept.getInt("Cash", -1), 1234);
    EXPECT_EQ(kept.getFloat("Sensitivity", -1.f), 3.25f);
    EXPECT_EQ(store.getInt("Cash", -1), 0);
    EXPECT_EQ(log_.count(LogLevel::Error), 0u);
}

TEST_F(StoreCopyTest, AStoreInMemoryHasNoFileToKeepACopyBeside) {
    PreferenceStore store({}, log_);
    store.setInt("Cash", 5);
    const KeptCopy copy = store.keepCopy("kept");
    EXPECT_FALSE(copy.kept());
    EXPECT_TRUE(copy.path.empty());
    EXPECT_EQ(store.getInt("Cash", -1), 5);
}

}  // namespace
}  // namespace salvo
