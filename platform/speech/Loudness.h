#pragma once
// Loudness (ITU-R BS.1770, as EBU R128 uses it) and true peak of mono clips, and bringing a clip
// to one loudness under a true-peak ceiling: the speech made for a teacher's list is levelled
// exactly as the media set levels the built-in words (tools/media/loudness.py), so a made word
// is no louder or quieter than a built-in one.
//
// Loudness: K-weighting (a high shelf for the head, a high pass) designed for the clip's own
// sample rate, mean square over 400 ms blocks that overlap by 75 %, an absolute gate at -70 LUFS
// and a relative gate 10 LU under the ungated mean. A clip shorter than one block is measured as
// one block of its own length (many spoken words are shorter than 400 ms).
//
// True peak: the highest absolute value after four-times oversampling (a windowed-sinc
// interpolator). A clip whose peak would pass the ceiling at the target loudness goes through a
// look-ahead limiter that turns down only the few milliseconds round each peak.

#include <vector>

namespace platform {

constexpr double kSpeechLufs = -16.0;
constexpr double kSpeechCeilingDbtp = -1.0;

// Samples are mono, full scale 1.0.
double integratedLoudness(const std::vector<float>& samples, int rate);
double truePeakDb(const std::vector<float>& samples);
// Brings `samples` to `target` LUFS with the true peak at or under `ceiling` dBTP.
void levelSpeech(std::vector<float>& samples, int rate, double target = kSpeechLufs,
                 double ceiling = kSpeechCeilingDbtp);

} // namespace platform
