#pragma once
// Turns a folder name and a resource name into a media file. Up to three roots are searched in
// order: the application's folder, the configured resource folder, and the mounted volume
// labelled like the product disc (looked for once, at init). Inside a root the file lives at
// resource/<folder>/<name>; the name is tried as given, then with each extension of its kind.
// The search is root-major: every candidate in one root before any in the next. Letter case
// in folder and file names does not matter (the FileSpec child step ignores it when no exact
// name exists). Nothing is cached: every lookup probes the file system afresh.

#include "foundation/FileSpec.h"
#include "foundation/String.h"

#include <cstdint>

class ResourceLocator {
  public:
    void init(const char* resourcePath, const char* cdLabel, const char* subFolder);

    // ---- Lookups. folder may be null: directly inside the sub-folder. True: file designates
    // the file; false: file is left on the last folder visited.
    bool findGraphic(FileSpec& file, const char* folder, const char* name) const;
    bool findAudio(FileSpec& file, const char* folder, const char* name) const;
    bool findMovie(FileSpec& file, const char* folder, const char* name) const;

    // As the find forms, but a missing resource throws an ErrorDescriptor with code 0.
    void requireGraphic(FileSpec& file, const char* folder, const char* name) const;
    void requireAudio(FileSpec& file, const char* folder, const char* name) const;
    void requireMovie(FileSpec& file, const char* folder, const char* name) const;

    int32_t rootCount() const { return rootCount_; }
    const String& cdRoot() const { return cdRoot_; }

  private:
    bool find(FileSpec& file, const char* folder, const char* name,
              const char* const* extensions) const;
    bool openRoot(FileSpec& file, int32_t index, const char* folder) const;

    int32_t rootCount_ = 0;
    String configuredRoot_;
    String cdRoot_;
    String subFolder_;
};

extern ResourceLocator gResourceLocator;
