#pragma once
// The generated media set the scene tests run on: the folder VT_RESOURCE_DIR names, which ctest
// sets to build/bin/resource. A test binary that includes this and is run by hand without it
// stops before its first test with a message saying what to set, instead of crashing on a
// folder that is not there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The media set's folder; empty when VT_RESOURCE_DIR is not set.
inline std::string generatedMediaSet() {
    const char* dir = std::getenv("VT_RESOURCE_DIR");
    return dir != nullptr ? dir : "";
}

class GeneratedMediaCheck : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string dir = generatedMediaSet();
        std::error_code ignored;
        if (dir.empty())
            GTEST_FAIL() << "VT_RESOURCE_DIR is not set. These tests need the generated media "
                            "set: set VT_RESOURCE_DIR to its folder (build/bin/resource after "
                            "`cmake --build build --target media`), or run them through ctest.";
        if (!std::filesystem::is_directory(dir, ignored))
            GTEST_FAIL() << "VT_RESOURCE_DIR names \"" << dir
                         << "\", which is not a folder. Set it to the generated media set "
                            "(build/bin/resource).";
    }
};

// Registered once per test binary, before its first test runs; gtest owns it.
inline ::testing::Environment* const kGeneratedMediaCheck =
    ::testing::AddGlobalTestEnvironment(new GeneratedMediaCheck);
