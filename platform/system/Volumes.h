#pragma once
// The mounted volumes and their labels, the stand-in for drive letters with volume labels.

#include <string>
#include <vector>

namespace platform {

struct Volume {
    std::string root;  // mount point, e.g. "/media/cdrom"
    std::string label; // "" when the volume has none or it cannot be read
};

// Every mounted volume that is ready, in the order the system reports them.
std::vector<Volume> mountedVolumes();

// Tests supply the volumes; null restores the system's list. The pointer is borrowed and must
// outlive its use.
void setVolumesForTesting(const std::vector<Volume>* volumes);

} // namespace platform
