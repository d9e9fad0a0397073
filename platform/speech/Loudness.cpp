/*
 * Measures the loudness and true peak of mono float clips and brings them to one level.
 * integratedLoudness runs the clip through the two K-weighting biquads built for its rate, takes
 * mean squares of overlapping blocks from a running sum, and gates them. truePeakDb takes the
 * largest value that oversampledPeaks finds. levelSpeech alternates the two: it scales to the
 * target loudness, and when the peak then passes the ceiling it runs the look-ahead limiter, which
 * also uses oversampledPeaks, and measures again, because limiting lowers the loudness.
 */
#include "platform/speech/Loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr int kOversample = 4;
constexpr int kTapsPerPhase = 32; // 16 samples either side of the point wanted
constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;

// One second-order section in direct form I, with a0 taken as 1. run filters in place and starts
// from zero state on every call, so each pass covers one whole clip.
struct Biquad {
    double b0, b1, b2, a1, a2;
    void run(std::vector<double>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
};

// The two filters of K-weighting for any sample rate, from their analogue definitions.
std::array<Biquad, 2> kWeighting(int rate) {
    const double pi = std::numbers::pi;
    double gain = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
    // Bilinear transform with the corner prewarped through tan, so the digital corner stays at fc
    // whatever the rate; gain is in dB and is turned into a linear factor next.
    double k = std::tan(pi * fc / rate);
    const double vh = std::pow(10.0, gain / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                       (1 - k / q + k * k) / a0};
    q = 0.5003270373238773;
    fc = 38.13547087602444;
    k = std::tan(pi * fc / rate);
    a0 = 1 + k / q + k * k;
    const Biquad highpass{1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    return {shelf, highpass};
}

// Power is clamped so that a silent block gives about -200.7 rather than minus infinity.
double toLufs(double power) {
    return -0.691 + 10 * std::log10(std::max(power, 1e-20));
}

// The interpolator's taps, phase by phase: a sinc under a Kaiser-like (Blackman) window.
const std::array<std::array<double, kTapsPerPhase>, kOversample>& interpolator() {
    static const auto taps = [] {
        std::array<std::array<double, kTapsPerPhase>, kOversample> t{};
        const double pi = std::numbers::pi;
        const int half = kTapsPerPhase / 2;
        for (int phase = 0; phase < kOversample; ++phase) {
            for (int i = 0; i < kTapsPerPhase; ++i) {
                // Tap i of a phase weighs sample at + i - 15 for the point at + phase/4. With
                // phase 0 every x is a whole number, so the taps reproduce the sample itself,
                // which is why oversampledPeaks skips that phase.
                const double x = (i - half + 1) - double(phase) / kOversample;
                const double sinc = x == 0 ? 1 : std::sin(pi * x) / (pi * x);
                const double w = (x + half) / (2.0 * half);
                const double window =
                    0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
                t[size_t(phase)][size_t(i)] = sinc * window;
            }
        }
        return t;
    }();
    return taps;
}

// The highest absolute value of the oversampled signal around each sample.
std::vector<double> oversampledPeaks(const std::vector<float>& samples) {
    const auto& taps = interpolator();
    const int half = kTapsPerPhase / 2;
    const auto n = int64_t(samples.size());
    std::vector<double> peaks(samples.size());
    for (int64_t at = 0; at < n; ++at) {
        // Phase 0 is the sample itself, so only the three points between samples are computed;
        // samples beyond either end count as zero.
        double peak = std::fabs(samples[size_t(at)]);
        for (int phase = 1; phase < kOversample; ++phase) {
            double sum = 0;
            for (int i = 0; i < kTapsPerPhase; ++i) {
                const int64_t from = at + i - half + 1;
                if (from >= 0 && from < n)
                    sum += taps[size_t(phase)][size_t(i)] * samples[size_t(from)];
            }
            peak = std::max(peak, std::fabs(sum));
        }
        peaks[size_t(at)] = peak;
    }
    return peaks;
}

void scale(std::vector<float>& samples, double gain) {
    for (float& v : samples)
        v = float(v * gain);
}

// Turns down the neighbourhood of every peak above the linear ceiling: 2 ms ahead of it,
// released over 20 ms, so that speech keeps its shape.
void limit(std::vector<float>& samples, int rate, double ceiling) {
    const std::vector<double> peaks = oversampledPeaks(samples);
    // The window looks 2 ms ahead and covers at least one sample: 32 samples at 16000 Hz.
    const size_t ahead = std::max<size_t>(1, size_t(rate * 0.002));
    std::vector<double> need(peaks.size());
    for (size_t i = 0; i < peaks.size(); ++i)
        need[i] = std::min(1.0, ceiling / std::max(peaks[i], 1e-12));
    const double release = std::exp(-1.0 / (rate * 0.02));
    double level = 1.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double gain = 1.0;
        for (size_t j = i; j < std::min(need.size(), i + ahead + 1); ++j)
            gain = std::min(gain, need[j]);
        // Gain drops at once to the least need in the window, so it is already down when the peak
        // arrives, and it climbs back with a 20 ms time constant: at 16000 Hz release is
        // exp(-1/320), about 0.9969 per sample.
        level = gain < level ? gain : gain + (level - gain) * release;
        samples[i] = float(samples[i] * level);
    }
}

} // namespace

double integratedLoudness(const std::vector<float>& samples, int rate) {
    std::vector<double> y(samples.begin(), samples.end());
    for (const Biquad& filter : kWeighting(rate))
        filter.run(y);
    // At 16000 Hz a block is 6400 samples and a step 1600, so blocks overlap by three quarters;
    // the running sums give each block's mean square without summing it again. Samples after the
    // last whole block are not measured.
    const auto block = size_t(std::lround(kBlockSeconds * rate));
    const auto step = size_t(std::lround(kStepSeconds * rate));
    std::vector<double> sums(y.size() + 1, 0.0);
    for (size_t i = 0; i < y.size(); ++i)
        sums[i + 1] = sums[i] + y[i] * y[i];
    std::vector<double> powers;
    if (y.size() <= block) {
        // The max keeps an empty clip from dividing by zero; its power is 0, and it falls under
        // the absolute gate.
        powers.push_back(sums.back() / double(std::max<size_t>(1, y.size())));
    } else {
        for (size_t start = 0; start + block <= y.size(); start += step)
            powers.push_back((sums[start + block] - sums[start]) / double(block));
    }
    const auto gatedMean = [&](double gate) {
        double total = 0;
        size_t count = 0;
        for (const double p : powers) {
            if (toLufs(p) > gate) {
                total += p;
                ++count;
            }
        }
        // Block powers are never negative, so -1 marks that no block passed the gate.
        return count == 0 ? -1.0 : total / double(count);
    };
    const double ungated = gatedMean(-70);
    if (ungated < 0)
        return -70;
    // Relative gate: blocks more than 10 LU under the mean of those above -70 are dropped. The
    // loudest block is never under that mean, so at least one block remains.
    return toLufs(gatedMean(toLufs(ungated) - 10));
}

double truePeakDb(const std::vector<float>& samples) {
    double peak = 0;
    for (const double p : oversampledPeaks(samples))
        peak = std::max(peak, p);
    // Clamped to -180 dB for an empty or silent clip.
    return 20 * std::log10(std::max(peak, 1e-9));
}

void levelSpeech(std::vector<float>& samples, int rate, double target, double ceiling) {
    if (samples.empty())
        return;
    const double linearCeiling = std::pow(10.0, ceiling / 20);
    for (int round = 0; round < 6; ++round) {
        const double loudness = integratedLoudness(samples, rate);
        if (loudness <= -70)
            return; // silence stays silence
        // Example: a clip at -22 LUFS with a target of -16 is multiplied by 10^(6/20), about 2.0.
        scale(samples, std::pow(10.0, (target - loudness) / 20));
        // 0.05 dB of margin. Otherwise the limiter aims 0.3 dB under the ceiling, and the next
        // round raises the loudness it took away, for up to six rounds.
        if (truePeakDb(samples) <= ceiling - 0.05)
            return;
        limit(samples, rate, linearCeiling * std::pow(10.0, -0.3 / 20));
    }
    // The last gain stays under the ceiling even if the loudness then falls a little short.
    const double peak = truePeakDb(samples);
    if (peak > ceiling)
        scale(samples, std::pow(10.0, (ceiling - 0.05 - peak) / 20));
}

} // namespace platform
