#include "platform/system/Volumes.h"

#include <QStorageInfo>

namespace platform {

namespace {
const std::vector<Volume>* testVolumes = nullptr;
}

std::vector<Volume> mountedVolumes() {
    if (testVolumes)
        return *testVolumes;
    std::vector<Volume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        // A drive without a disc is not ready: its label cannot be read, so it is left out.
        if (!info.isValid() || !info.isReady())
            continue;
        volumes.push_back({info.rootPath().toStdString(), info.name().toStdString()});
    }
    return volumes;
}

void setVolumesForTesting(const std::vector<Volume>* volumes) {
    testVolumes = volumes;
}

} // namespace platform
