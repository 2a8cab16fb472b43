// Finding and loading the video module: real dlopen of the built module, of a
// file that is not one, and of nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/VideoModule.h"

namespace varna {
namespace {

namespace fs = std::filesystem;

class VideoModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test runs in a scratch folder of its own.
        root_ = fs::current_path() / "video_module";
        fs::remove_all(root_);
        fs::create_directories(root_ / "empty");
        fs::create_directories(root_ / "broken");
        std::ofstream(root_ / "broken" / VideoModule::kFileName) << "not a shared object\n";
        fs::create_directories(root_ / "installed");
        // A link resolves to the module the program already has, so that no
        // second copy of it stays loaded.
        fs::create_symlink(BuiltModule(), root_ / "installed" / VideoModule::kFileName);
    }

    static fs::path BuiltModule() {
        return fs::read_symlink("/proc/self/exe").parent_path() / VideoModule::kFileName;
    }

    fs::path root_;
};

TEST_F(VideoModuleTest, LoadsFromTheFirstFolderHoldingItAndMakesEngines) {
    const std::vector<std::vector<fs::path>> searches = {
        VideoModule::DefaultFolders(),  // beside this program
        {root_ / "empty", root_ / "installed"},
    };
    for (const std::vector<fs::path>& folders : searches) {
        testing::internal::CaptureStderr();
        VideoModule module(folders);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(module.Loaded()) << folders.front();
        EXPECT_EQ(module.Path().filename(), VideoModule::kFileName);
        EXPECT_TRUE(fs::equivalent(module.Path(), BuiltModule()));
        std::unique_ptr<VideoEngine> engine = module.CreateEngine();
        ASSERT_TRUE(engine);
        EXPECT_FALSE(engine->HasInstance());
        EXPECT_FALSE(engine->IsPlaying());
        EXPECT_EQ(engine->PendingWorkers(), 0);
    }
    const std::vector<fs::path> folders = VideoModule::DefaultFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[1].filename(), "varna");  // <bindir>/../<libdir>/varna
}

TEST_F(VideoModuleTest, NoModuleIsOneLineOnStderrNamingThePathAndTheReason) {
    struct Case {
        const char* what;
        std::vector<fs::path> folders;
        fs::path named;      // the path the line must name
        const char* reason;  // a part of the loader's reason
    };
    const Case cases[] = {
        {"nowhere", {root_ / "empty", root_ / "missing"}, root_ / "empty", "No such file"},
        {"not a module", {root_ / "broken"}, root_ / "broken", ""},
        // A broken module says more than a folder that has none.
        {"broken after none", {root_ / "empty", root_ / "broken"}, root_ / "broken", ""},
        {"no folders", {}, "", "unknown"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        VideoModule module(c.folders);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(module.Loaded()) << c.what;
        EXPECT_FALSE(module.CreateEngine()) << c.what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(err.back(), '\n') << c.what;
        const std::string path = (c.named / VideoModule::kFileName).string();
        EXPECT_NE(err.find(path), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    }
}

}  // namespace
}  // namespace varna
