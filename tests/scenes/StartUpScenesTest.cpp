// The whole run with the real scenes: a resource the introduction needs is missing.

#include "framework/ResourceLocator.h"
#include "framework/SceneManager.h"
#include "platform/window/Application.h"
#include "scenes/SceneFactory.h"
#include "shell/Stage.h"
#include "shell/StartUp.h"
#include "support/AlertRecorder.h"
#include "support/GeneratedMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// File-scope so the captureless hook lambdas below can reach the copied folder's root.
std::string gRoot;
}

TEST(StartUpWithScenes, AMissingIntroPictureEndsTheRunWithOneStopBox) {
    const std::string generated = generatedMediaSet();
    // A copy of the set without the title picture.
    gRoot = (fs::temp_directory_path() / ("vt-missing-title-" + std::to_string(getpid()))).string();
    fs::remove_all(gRoot);
    fs::create_directories(gRoot);
    fs::copy(generated, gRoot + "/resource", fs::copy_options::recursive);
    // Every file whose stem is "VT Title" goes, whatever its extension, so no form of the title
    // picture remains.
    for (const auto& entry : fs::directory_iterator(gRoot + "/resource/Intro"))
        if (entry.path().stem() == "VT Title")
            fs::remove(entry.path());

    StartUpHooks hooks;
    hooks.loadSettings = [] { return true; };
    hooks.prepareResources = [] {
        // The locator is rooted at the copy, so the introduction looks for its picture where it
        // was removed.
        gResourceLocator.init(gRoot.c_str(), "Vocky Tappit CD", "resource");
    };
    hooks.startScenes = [] {
        gSceneManager.setSceneFactory(createScene);
        gSceneManager.start();
    };
    hooks.stopScenes = [] { gSceneManager.stop(); };
    // The hooks keep only the c_str pointer, so `key` must outlive runApplication; it lives until
    // the test ends.
    const std::string key = "vocky-tappit-test-scenes-" + std::to_string(getpid());
    hooks.instanceKey = key.c_str();

    AlertRecorder alerts;
    // A missing resource still ends the run with status 0.
    EXPECT_EQ(runApplication(0, nullptr, hooks), 0);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].caption, "Stop");
    EXPECT_EQ(alerts.boxes()[0].text,
              "Graphic resource \"VT Title\" not found in folder \"Intro\".");
    // After the stop box, neither the stage nor a current scene is left.
    EXPECT_FALSE(gStage.exists());
    EXPECT_EQ(gSceneManager.current(), nullptr);
    fs::remove_all(gRoot);
}
