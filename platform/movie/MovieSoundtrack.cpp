// The soundtrack is decoded completely when a movie opens, resampled to 16-bit samples in
// one or two channels at the stream's own rate, and held in memory (within a limit, so a
// damaged file cannot ask for hours); it is then padded to the video's length.
#include "platform/movie/MovieImpl.h"

#include <cerrno>

namespace platform {

namespace {

// Owners of the decoding libraries' objects, so that an allocation failure thrown midway
// leaves nothing behind.
struct FrameFree {
    void operator()(AVFrame* frame) const { ffmpeg().av_frame_free(&frame); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { ffmpeg().swr_free(&resampler); }
};
struct ChannelLayout {
    AVChannelLayout layout{};
    ~ChannelLayout() { ffmpeg().av_channel_layout_uninit(&layout); }
};

} // namespace

void Movie::Impl::decodeAllAudio(AVCodecContext* audio, int index) {
    std::unique_ptr<AVFrame, FrameFree> owned(ffmpeg().av_frame_alloc());
    AVFrame* frame = owned.get();
    std::unique_ptr<SwrContext, ResamplerFree> resampling;
    int inFormat = -1;
    int inRate = 0;
    ChannelLayout in;
    AVChannelLayout& inLayout = in.layout;
    int64_t limit = 0;
    bool draining = false;
    while (frame) {
        int result = ffmpeg().avcodec_receive_frame(audio, frame);
        if (result == AVERROR(EAGAIN) && !draining) {
            result = ffmpeg().av_read_frame(format, packet);
            if (result < 0) {
                ffmpeg().avcodec_send_packet(audio, nullptr);
                draining = true;
            } else {
                if (packet->stream_index == index)
                    ffmpeg().avcodec_send_packet(audio, packet); // a damaged packet is skipped
                ffmpeg().av_packet_unref(packet);
            }
            continue;
        }
        if (result < 0)
            break;
        if (!resampling) {
            if (frame->sample_rate <= 0 || frame->sample_rate > 384000 ||
                frame->ch_layout.nb_channels <= 0)
                continue;
            inFormat = frame->format;
            inRate = frame->sample_rate;
            ffmpeg().av_channel_layout_copy(&inLayout, &frame->ch_layout);
            channels = inLayout.nb_channels == 1 ? 1 : 2;
            rate = inRate;
            limit = kMaxAudioSeconds * rate;
            AVChannelLayout outLayout{};
            ffmpeg().av_channel_layout_default(&outLayout, channels);
            SwrContext* made = nullptr;
            int opened =
                ffmpeg().swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                             AVSampleFormat(inFormat), inRate, 0, nullptr);
            resampling.reset(made);
            if (opened < 0 || ffmpeg().swr_init(made) < 0)
                break;
        }
        SwrContext* resampler = resampling.get();
        // A stream whose shape changes midway keeps only its first shape.
        if (frame->format != inFormat || frame->sample_rate != inRate ||
            ffmpeg().av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0)
            continue;
        int64_t have = int64_t(pcm.size()) / channels;
        if (have >= limit)
            break;
        int room = int(std::min<int64_t>(ffmpeg().swr_get_out_samples(resampler, frame->nb_samples),
                                         limit - have));
        if (room <= 0)
            continue;
        pcm.resize(size_t(have + room) * size_t(channels));
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + have * channels);
        int made = ffmpeg().swr_convert(resampler, &out, room,
                                        const_cast<const uint8_t**>(frame->extended_data),
                                        frame->nb_samples);
        pcm.resize(size_t(have + std::max(made, 0)) * size_t(channels));
    }
    pcm.shrink_to_fit();
}

// Pad the soundtrack with silence to the end of the video frames, so that looped
// passes of sound and picture line up. Only the frames the file holds count: a
// track may declare a length far beyond them (a day, in a damaged file of a few
// kilobytes), and the clock alone plays that out.
bool Movie::Impl::padSoundtrack(int64_t audioDuration) {
    int64_t padTo = std::min(duration, std::max(audioDuration, videoFramesEnd()));
    int64_t wanted = ffmpeg().av_rescale(padTo, rate, kMicros);
    if (wanted > kMaxAudioSeconds * rate)
        return false;
    if (int64_t(pcm.size()) < wanted * channels)
        pcm.resize(size_t(wanted) * size_t(channels), 0);
    voice.load(pcm.data(), int64_t(pcm.size() / size_t(channels)), channels, rate);
    return true;
}

} // namespace platform
