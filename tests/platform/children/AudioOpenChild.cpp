// Opens the audio output the way the program does, in a process of its own (OpenAL reads its
// backends from the environment once per process), and prints on standard output whether a
// device opened. Whatever the libraries or the audio system say goes to standard error, which
// the test reads. Run by tests/platform/sound/AudioSystemTest.cpp.

#include "platform/sound/AudioSystem.h"

#include <cstdio>

int main() {
    platform::AudioSystem::preferCommonBackends();
    platform::AudioSystem::start();
    std::printf("device=%d\n", platform::AudioSystem::hasDevice() ? 1 : 0);
    platform::AudioSystem::stop();
    return 0;
}
