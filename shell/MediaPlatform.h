#pragma once
// Start and stop of the media layer, undoing at stop exactly the steps that succeeded.

#include <cstdint>

class MediaPlatform {
  public:
    // Throws ErrorDescriptor* when a step fails or the layer is older than `requiredVersion`
    // ("6.0").
    void start(const char* requiredVersion);
    // Safe after a failed or no start, and twice.
    void stop();

    bool qtmlInitialised() const { return qtmlInitialised_; }
    bool moviesEntered() const { return moviesEntered_; }

    // "6.0" -> 0x06000000: each digit in a 4-bit field from bit 24 down, "." moves one field
    // down, anything else is skipped; digits past the last field are ignored.
    static int32_t encodeVersion(const char* version);

    // The steps of the layer; tests replace them to see each failure. Null restores the real
    // ones.
    struct Steps {
        int32_t (*initialize)();
        int32_t (*enter)();
        int32_t (*version)(int32_t* version);
        void (*exit)();
        void (*terminate)();
    };
    static void setStepsForTesting(const Steps* steps);

  private:
    bool qtmlInitialised_ = false;
    bool moviesEntered_ = false;
};

extern MediaPlatform gMediaPlatform;
