// Every test of this suite runs with its own, empty settings folder: a window
// that a test shows or closes never reads or writes the real Setting.ini, nor
// what another test left behind.

#include "SettingsFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmora {
namespace {

class SettingsSandbox : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        dir_ = std::make_unique<testing::TempDir>();
        SetSettingsFileForTesting((dir_->path() / "Setting.ini").string());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        SetSettingsFileForTesting({});
        dir_.reset();
    }

    std::unique_ptr<testing::TempDir> dir_;
};

const bool Installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsSandbox);
    return true;
}();

} // namespace
} // namespace zelmora
