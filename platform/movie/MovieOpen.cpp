// Opening a movie or sound: an uncompressed sound is read as it is; anything else goes
// through FFmpeg's demuxer (over our own byte source) and its decoders. Opening decodes
// the whole soundtrack and the first video frame, so that playback can start at once.
#include "platform/movie/MovieImpl.h"

#include "platform/movie/QuickTimeMode.h"
#include "platform/sound/PlainPcm.h"

#include <cerrno>

namespace platform {

namespace {

// These switches are read by open(). While one is off, plain sounds or QuickTime Animation movies
// go through FFmpeg like any other file.
bool gReadPlainSounds = true;
bool gReadOwnMovies = true;

// Owners of the decoding libraries' objects, so that an allocation failure thrown midway
// leaves nothing behind.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { ffmpeg().avcodec_free_context(&context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

} // namespace

// Frees only what the demuxer made, so a plain sound never calls into FFmpeg. The format context
// is closed while its pb still points at a live io. The AVIO buffer is freed by hand, since io
// does not own it.
void Movie::Impl::closeFile() {
    if (format)
        ffmpeg().avformat_close_input(&format);
    if (io) {
        ffmpeg().av_freep(&io->buffer);
        ffmpeg().avio_context_free(&io);
    }
    if (packet)
        ffmpeg().av_packet_free(&packet);
    source.reset();
}

// Runs from the destructor and after any failure partway through opening. Its null checks let it
// run after a partial open.
void Movie::Impl::release() {
    voice.unload();
    if (decoded)
        ffmpeg().av_frame_free(&decoded);
    if (next)
        ffmpeg().av_frame_free(&next);
    if (video)
        ffmpeg().avcodec_free_context(&video);
    if (scaler)
        ffmpeg().sws_freeContext(scaler);
    scaler = nullptr;
    closeFile();
}

// Frees everything and reports cannotCreate. A code that is not a negative FFmpeg error, such as
// 0, becomes AVERROR_INVALIDDATA.
Movie::OpenResult Movie::Impl::fail(int32_t code) {
    release();
    return {Movie::Failure::cannotCreate, code < 0 ? code : AVERROR_INVALIDDATA};
}

// Tries the readers that need no FFmpeg first, plain sound and then QuickTime Animation. Only
// after both does it load the media libraries. A bad_alloc thrown anywhere in opening becomes an
// ENOMEM failure, after release().
Movie::OpenResult Movie::Impl::open() {
    try {
        if (gReadPlainSounds && openPlainSound())
            return {};
        Movie::OpenResult result;
        // openAnimation returns true both when the file was read and when it was damaged, with
        // result telling which. False passes the file on to FFmpeg.
        if (gReadOwnMovies && openAnimation(result))
            return result;
        if (int32_t code = loadMediaLibraries()) {
            release();
            return {Movie::Failure::noMediaLayer, code};
        }
        return openStreams();
    } catch (const std::bad_alloc&) {
        return fail(AVERROR(ENOMEM));
    }
}

bool Movie::Impl::openPlainSound() {
    PlainPcm sound;
    if (!readPlainPcm(*source, source->size, kMaxAudioSeconds, sound))
        return false;
    pcm = std::move(sound.samples);
    channels = sound.channels;
    rate = sound.rate;
    hasAudio = true;
    // Frames are samples per channel. For example, 88200 samples in 2 channels at 44100 Hz give
    // 44100 frames, which is 1000000 µs.
    const int64_t frames = int64_t(pcm.size()) / channels;
    duration = std::max<int64_t>(frames * kMicros / rate, 1);
    // The samples now live in pcm, so the file is closed at once.
    source.reset();
    voice.load(pcm.data(), frames, channels, rate);
    return true;
}

bool Movie::Impl::openAnimation(Movie::OpenResult& result) {
    auto track = std::make_unique<AnimationTrack>();
    switch (readAnimationTrack(*source, source->size, *track)) {
    case AnimationRead::notOurs:
        return false;
    case AnimationRead::damaged:
        result = fail(AVERROR_INVALIDDATA);
        return true;
    case AnimationRead::read:
        break;
    }
    if (!animationDecoder.reset(track->width, track->height, track->depth, track->colours)) {
        result = fail(AVERROR_INVALIDDATA);
        return true;
    }
    animation = std::move(track);
    width = animation->width;
    height = animation->height;
    // Index 0 only marks that there is video; no FFmpeg stream exists here.
    videoIndex = 0;
    frameStep = std::max<int64_t>(animationMicros(animation->frameDuration), 1);
    shown.assign(size_t(width) * size_t(height), kOpaque);
    box = {0, 0, width, height};
    // Reads the drawing mode and key colour that draw() uses.
    readVideoMode(*source, mode, key);
    // rewind decodes and shows the first sample; a track where that fails is refused as damaged.
    if (!rewind()) {
        result = fail(AVERROR_INVALIDDATA);
        return true;
    }
    duration = videoDuration();
    result = {};
    return true;
}

Movie::OpenResult Movie::Impl::openStreams() {
    packet = ffmpeg().av_packet_alloc();
    format = ffmpeg().avformat_alloc_context();
    // The buffer comes from av_malloc because closeFile frees it with av_freep. If no context can
    // be made around it, nothing else owns the buffer, so it is freed here.
    auto* buffer = static_cast<uint8_t*>(ffmpeg().av_malloc(kIoBufferSize));
    if (buffer)
        io = ffmpeg().avio_alloc_context(buffer, kIoBufferSize, 0, source.get(), readPacket,
                                         nullptr, seekSource);
    if (!io)
        ffmpeg().av_free(buffer);
    if (!packet || !format || !io)
        return fail(AVERROR(ENOMEM));
    format->pb = io;
    // Marks the I/O as ours, so that closing the input leaves io for closeFile to free.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    ffmpeg().av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    int result = ffmpeg().avformat_open_input(&format, nullptr, nullptr, &options);
    ffmpeg().av_dict_free(&options);
    if (result < 0)
        return fail(result); // the context is already freed
    result = ffmpeg().avformat_find_stream_info(format, nullptr);
    if (result < 0)
        return fail(result);

    int audioIndex = -1;
    CodecContextPtr audio;
    int missing = 0;
    // Every stream is discarded until it is chosen, so av_read_frame returns only packets of the
    // streams being decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = AVDISCARD_ALL;
    int best = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover picture attached to a sound does not count as video.
    if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        video = openDecoder(format->streams[best], &missing);
        if (video)
            videoIndex = best;
    }
    best = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (best >= 0) {
        // missing counts each chosen stream whose decoder is absent or will not open. It picks the
        // error reported when neither stream opens.
        audio.reset(openDecoder(format->streams[best], &missing));
        if (audio)
            audioIndex = best;
    }
    if (!video && !audio)
        return fail(missing ? AVERROR_DECODER_NOT_FOUND : AVERROR_STREAM_NOT_FOUND);

    int64_t audioDuration = 0;
    if (audio) {
        // Only the audio stream is read while the whole soundtrack is decoded, which reads to the
        // end of the file. It is discarded again afterwards so that video decoding sees only its
        // own packets. prepareVideo's rewind then seeks back to the start.
        format->streams[audioIndex]->discard = AVDISCARD_DEFAULT;
        decodeAllAudio(audio.get(), audioIndex);
        audio.reset();
        format->streams[audioIndex]->discard = AVDISCARD_ALL;
        hasAudio = !pcm.empty();
        if (hasAudio)
            audioDuration = int64_t(pcm.size() / size_t(channels)) * kMicros / rate;
    }
    if (!video) {
        if (!hasAudio)
            return fail(AVERROR_INVALIDDATA);
        duration = std::max<int64_t>(audioDuration, 1);
        closeFile(); // a sound needs nothing more from its file
    } else {
        result = prepareVideo();
        if (result < 0)
            return fail(result);
        // The longer of sound and picture sets the length of one pass.
        duration = std::max(audioDuration, videoDuration());
    }
    // padSoundtrack fails only when the padded track would exceed kMaxAudioSeconds; this is
    // reported as ENOMEM.
    if (hasAudio && !padSoundtrack(audioDuration))
        return fail(AVERROR(ENOMEM));
    return {};
}

// Returns an opened decoder that the caller owns, or null. missing is counted when no decoder
// exists or it will not open, but not when the allocation fails.
AVCodecContext* Movie::Impl::openDecoder(AVStream* stream, int* missing) {
    const AVCodec* codec = ffmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        ++*missing;
        return nullptr;
    }
    AVCodecContext* context = ffmpeg().avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    // Decodes on the calling thread only.
    context->thread_count = 1;
    if (ffmpeg().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        ffmpeg().avcodec_open2(context, codec, nullptr) < 0) {
        ffmpeg().avcodec_free_context(&context);
        ++*missing;
        return nullptr;
    }
    return context;
}

// Only movies opened after the call see the change, since open() reads the switch.
void Movie::readPlainSounds(bool on) {
    gReadPlainSounds = on;
}

void Movie::readOwnMovies(bool on) {
    gReadOwnMovies = on;
}

} // namespace platform
