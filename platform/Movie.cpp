/*
 * Opens a sound or movie from a file or a caller's buffer and plays it against the media clock for
 * a number of passes. Uncompressed sounds are read directly; everything else goes through FFmpeg,
 * reading the bytes through ByteSource callbacks. The whole soundtrack is decoded up front into
 * 16-bit PCM, padded with silence to the end of the video, and handed to a Voice. Video stays
 * streamed, one decoded frame ahead, and is converted into a natural-size pixel buffer. After open
 * and start, task() is called each step: it tops up the voice, reports passes and the end, shows
 * the frame due and draws it into the attached pixmap.
 */
#include "platform/Movie.h"

#include "platform/AudioSystem.h"
#include "platform/MediaClock.h"
#include "platform/MediaLibraries.h"
#include "platform/PlainPcm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace platform {
namespace {

// Only the containers our media come in are probed: mp3, aif and wav sounds and QuickTime
// movies. Everything else is refused before a demuxer looks at it.
constexpr const char* kFormats = "mp3,aiff,wav,mov";
// Frames wider or taller than this are refused in prepareVideo, which bounds the pixel buffer at
// 4096 × 4096 words.
constexpr int32_t kMaxVideoSide = 4096;
// The longest soundtrack held in memory, silence included; more is taken as damage.
constexpr int64_t kMaxAudioSeconds = 600;
// Microseconds per second; every time in this file is held in microseconds.
constexpr int64_t kMicros = 1000000;
// A voice still sounding this long after the clock says it should have ended is not waited for.
constexpr int64_t kVoiceGraceMicros = 1000000;
// Size of the buffer given to the FFmpeg I/O context; it is freed through io->buffer in closeFile.
constexpr int kIoBufferSize = 32768;

// Process-wide: when true, every later open first tries readPlainPcm before loading FFmpeg.
bool gReadPlainSounds = true;

// The bytes of the open file: read from disk, or from memory once loaded.
struct ByteSource final : ByteReader {
    // Open only while reading from disk; loadIntoMemory closes it once the bytes are held.
    std::FILE* file = nullptr;
    // Holds the bytes after loadIntoMemory; memory then points into it, while for openMemory
    // memory points at the caller's buffer and this stays empty.
    std::vector<uint8_t> owned;
    const uint8_t* memory = nullptr;
    // Total byte count; position is the cursor of the FFmpeg callbacks only, and readAt never
    // moves it.
    int64_t size = 0;
    int64_t position = 0;

    ~ByteSource() {
        if (file)
            std::fclose(file);
    }

    // All or nothing: the range is checked without computing at + count, so it cannot overflow.
    // Example: size 100, at 90, count 20 gives 20 > 10, false; a short fread also fails.
    bool readAt(int64_t at, void* buffer, int64_t count) override {
        if (at < 0 || count < 0 || at > size || count > size - at)
            return false;
        if (memory) {
            std::memcpy(buffer, memory + at, size_t(count));
            return true;
        }
        return fseeko(file, at, SEEK_SET) == 0 &&
               std::fread(buffer, 1, size_t(count), file) == size_t(count);
    }

    // FFmpeg read callback: bytes read, or AVERROR_EOF once the cursor is at or past the end.
    // Example: size 100, position 90, count 32768 reads 10 bytes.
    int read(uint8_t* buffer, int count) {
        if (position >= size)
            return AVERROR_EOF;
        int64_t n = std::min<int64_t>(count, size - position);
        if (!readAt(position, buffer, n))
            return AVERROR(EIO);
        position += n;
        return int(n);
    }

    // FFmpeg seek callback: AVSEEK_SIZE asks for the size, the AVSEEK_FORCE bit is ignored. A
    // position beyond the end is allowed; the next read then reports end of file.
    int64_t seek(int64_t offset, int whence) {
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = position;
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // Refuses a sum that would overflow or fall below zero. Example: SEEK_END with size 100
        // and offset -150 gives -50, EINVAL.
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
            return AVERROR(EINVAL);
        position = base + offset;
        return position;
    }

    // The cursor is untouched, so FFmpeg's reading carries on at the same offset, now from memory.
    // On a failed read the file stays the source.
    void loadIntoMemory() {
        if (!file)
            return;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!readAt(0, bytes.data(), size))
            return; // keep reading from the file
        owned = std::move(bytes);
        memory = owned.data();
        std::fclose(file);
        file = nullptr;
    }
};

// C callbacks for avio_alloc_context; opaque is the ByteSource passed there.
int readPacket(void* opaque, uint8_t* buffer, int count) {
    return static_cast<ByteSource*>(opaque)->read(buffer, count);
}

int64_t seekSource(void* opaque, int64_t offset, int whence) {
    return static_cast<ByteSource*>(opaque)->seek(offset, whence);
}

// Big-endian reads, the byte order of QuickTime box headers.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

// The drawing mode a QuickTime movie's video carries in its 'vmhd' box (graphics mode and
// colour), which FFmpeg does not report. Looks at the first enabled track that has one.
struct BoxWalker {
    ByteSource& source;
    // One walker is shared by all nested walks, so the budget bounds the boxes looked at across
    // the whole tree, not per level.
    int budget = 4096; // boxes looked at, so a hostile file cannot keep us walking

    // Calls visit(type, payloadStart, end) for each box in [start, end); stops when it
    // returns true.
    template <typename Visit> bool each(int64_t start, int64_t end, Visit visit) {
        int64_t at = start;
        while (at + 8 <= end && budget-- > 0) {
            uint8_t head[16];
            if (!source.readAt(at, head, 8))
                return false;
            // A 32-bit size of 1 means a 64-bit size follows the type; 0 means the box runs to the
            // end of the enclosing range. Example: at 0, end 100, size 1 with 64-bit size 50:
            // payload starts at 16 and the box is [0, 50).
            int64_t size = be32(head);
            uint32_t type = be32(head + 4);
            int64_t payload = at + 8;
            if (size == 1) {
                if (!source.readAt(at + 8, head + 8, 8))
                    return false;
                size = int64_t((uint64_t(be32(head + 8)) << 32) | be32(head + 12));
                payload = at + 16;
            } else if (size == 0) {
                size = end - at;
            }
            // A size at least the header length always moves `at` forward, so the loop cannot
            // stall on one box.
            if (size < payload - at || size > end - at)
                return false;
            if (visit(type, payload, at + size))
                return true;
            at += size;
        }
        return false;
    }
};

// Packs four characters in the same big-endian order be32 reads a box type.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Walks moov, then each trak, then its tkhd and mdia, minf and vmhd; the answer is true at the
// first enabled track holding a vmhd. The caller ignores the result and keeps mode and key as
// written.
bool readVideoMode(ByteSource& source, int32_t& mode, uint32_t& key) {
    BoxWalker walker{source};
    return walker.each(0, source.size, [&](uint32_t type, int64_t start, int64_t end) {
        if (type != fourcc("moov"))
            return false;
        return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
            if (type != fourcc("trak"))
                return false;
            // A track counts as enabled unless a tkhd says otherwise; the tkhd must come before
            // the mdia, since the walk stops at the first vmhd.
            bool enabled = true;
            bool found = false;
            walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
                if (type == fourcc("tkhd")) {
                    uint8_t head[4];
                    // tkhd starts with a version byte and three flag bytes; bit 0 of the last is
                    // the track-enabled flag.
                    if (source.readAt(start, head, 4))
                        enabled = (head[3] & 1) != 0;
                    return false;
                }
                if (type != fourcc("mdia"))
                    return false;
                return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t end) {
                    if (type != fourcc("minf"))
                        return false;
                    return walker.each(start, end, [&](uint32_t type, int64_t start, int64_t) {
                        uint8_t box[12];
                        // vmhd payload: version and flags (4 bytes), graphics mode at offset 4,
                        // then three 16-bit colour values at 6, 8 and 10.
                        if (type != fourcc("vmhd") || !source.readAt(start, box, 12))
                            return false;
                        // Only the keyed mode changes what reaches the stage; every other
                        // mode (copy, dither copy, blends) is shown as a plain copy.
                        mode = be16(box + 4) == 36 ? 36 : 0;
                        // 16-bit channels: the high byte is the 8-bit value.
                        key = (uint32_t(box[6]) << 16) | (uint32_t(box[8]) << 8) | box[10];
                        found = true;
                        return true;
                    });
                });
            });
            return found && enabled;
        });
    });
}

// Rescales to microseconds, rounding to nearest. Example: 3000 in time base 1/600 gives 5,000,000.
int64_t toMicros(int64_t value, AVRational base) {
    return ffmpeg().av_rescale_q(value, base, AVRational{1, int(kMicros)});
}

// Differences of times read from a file, held at the ends of the range instead of overflowing.
int64_t timeBetween(int64_t from, int64_t to) {
    // Uses the GCC/Clang overflow builtin; an overflowing difference saturates in its direction.
    int64_t difference = 0;
    if (__builtin_sub_overflow(to, from, &difference))
        return to > from ? INT64_MAX : INT64_MIN;
    return difference;
}

// Owners of the decoding libraries' objects, so that an allocation failure thrown midway
// leaves nothing behind.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { ffmpeg().avcodec_free_context(&context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
struct FrameFree {
    void operator()(AVFrame* frame) const { ffmpeg().av_frame_free(&frame); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { ffmpeg().swr_free(&resampler); }
};
struct ChannelLayout {
    AVChannelLayout layout{};
    // Uninit on scope exit frees whatever av_channel_layout_copy allocated, even when decoding
    // stops early.
    ~ChannelLayout() { ffmpeg().av_channel_layout_uninit(&layout); }
};

} // namespace

// One open file's state. Sound and video share the format context and packet; video alone uses the
// decoder, the frames and the scaler. The time fields are independent of the voice.
struct Movie::Impl {
    // ---- The open file
    std::unique_ptr<ByteSource> source;
    AVFormatContext* format = nullptr;
    // Set as format->pb with AVFMT_FLAG_CUSTOM_IO, so closing the format does not free it;
    // closeFile does.
    AVIOContext* io = nullptr;
    // Reused by the audio decoding at open and by the video decoding afterwards.
    AVPacket* packet = nullptr;

    // ---- Sound
    bool hasAudio = false;
    // Interleaved samples, channels per frame, including any silence padding; the voice is loaded
    // from it.
    std::vector<int16_t> pcm;
    int32_t channels = 0;
    int32_t rate = 0;
    Voice voice;

    // ---- Video
    int videoIndex = -1;
    // Null for a sound; videoIndex is then -1.
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* decoded = nullptr; // scratch for the decoder
    // Holds the one frame decoded ahead; nextValid says whether it holds one, nextTime is its time
    // in the pass.
    AVFrame* next = nullptr;    // decoded, not yet due
    bool nextValid = false;
    int64_t nextTime = 0;
    // Set once the end-of-stream packet has gone to the decoder; videoEnded stays set until
    // rewind.
    bool draining = false;
    bool videoEnded = false;
    // Time of the last decoded frame, -1 after a rewind; frames without timestamps follow it by
    // frameStep.
    int64_t lastTime = -1;
    // 40000 µs (25 frames a second) until prepareVideo finds a frame rate.
    int64_t frameStep = 40000;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> shown; // the current frame, 0xFFRRGGBB, natural size
    int64_t shownTime = -1;      // -1: the first frame after a rewind, shown from time 0
    // 0 draws a plain copy, 36 the keyed mode; key is 0x00RRGGBB.
    int32_t mode = 0;
    uint32_t key = 0;
    // Stored for videoLayer only; nothing here draws by it.
    int32_t layer = 0;
    // Where the frame lands on the target, always of natural size.
    Rect box;
    // Not owned; set by attach.
    Pixmap* target = nullptr;
    bool needsRedraw = true;

    // ---- Time
    int64_t duration = 1;
    // 0 is turned into 1 by start; a negative count plays without end, since total() is then
    // INT64_MAX.
    int32_t passes = 1;
    int64_t passesReported = 0;
    // active: started and neither stopped nor ended; running: active and not paused.
    bool active = false;
    bool running = false;
    int64_t accumulated = 0; // elapsed time up to the last pause or stop
    // Media-clock reading at the last start or resume.
    int64_t resumedAt = 0;

    ~Impl() { release(); }

    // A plain sound never touches FFmpeg, which may not even be loaded: only what was made
    // with it is freed with it.
    void closeFile() {
        // The format reads through io and io's opaque is the source, so they are freed in that
        // order.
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

    // The voice goes first, stopping its source before the samples go away. sws_freeContext takes
    // the pointer itself, hence the explicit reset.
    void release() {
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

    // Frees everything and always reports a negative code. Example: fail(0) reports
    // AVERROR_INVALIDDATA.
    Movie::OpenResult fail(int32_t code) {
        release();
        return {Movie::Failure::cannotCreate, code < 0 ? code : AVERROR_INVALIDDATA};
    }

    // Allocation failures (a damaged file may ask for any amount) refuse the file like any other
    // damage.
    Movie::OpenResult open() {
        // Plain PCM is tried before the libraries load, so such sounds open even where FFmpeg is
        // missing; loadMediaLibraries failing gives noMediaLayer.
        try {
            if (gReadPlainSounds && openPlainSound())
                return {};
            if (int32_t code = loadMediaLibraries()) {
                release();
                return {Movie::Failure::noMediaLayer, code};
            }
            return openStreams();
        } catch (const std::bad_alloc&) {
            return fail(AVERROR(ENOMEM));
        }
    }

    // An uncompressed sound is read as it is, without loading FFmpeg.
    bool openPlainSound() {
        // Example: 44100 frames at 22050 Hz give a duration of 2,000,000 µs. A failed voice load
        // is ignored: the sound still opens and keeps time by the clock, with hasVoice false.
        PlainPcm sound;
        if (!readPlainPcm(*source, source->size, kMaxAudioSeconds, sound))
            return false;
        pcm = std::move(sound.samples);
        channels = sound.channels;
        rate = sound.rate;
        hasAudio = true;
        const int64_t frames = int64_t(pcm.size()) / channels;
        duration = std::max<int64_t>(frames * kMicros / rate, 1);
        source.reset();
        voice.load(pcm.data(), frames, channels, rate);
        return true;
    }

    Movie::OpenResult openStreams() {
        packet = ffmpeg().av_packet_alloc();
        format = ffmpeg().avformat_alloc_context();
        // If the I/O context cannot be made the buffer is freed here; otherwise the context owns
        // it.
        auto* buffer = static_cast<uint8_t*>(ffmpeg().av_malloc(kIoBufferSize));
        if (buffer)
            io = ffmpeg().avio_alloc_context(buffer, kIoBufferSize, 0, source.get(), readPacket,
                                             nullptr, seekSource);
        if (!io)
            ffmpeg().av_free(buffer);
        if (!packet || !format || !io)
            return fail(AVERROR(ENOMEM));
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        // format_whitelist keeps probing to the demuxers in kFormats.
        ffmpeg().av_dict_set(&options, "format_whitelist", kFormats, 0);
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
        // Every stream is discarded at first, so av_read_frame skips them; only the stream being
        // decoded is enabled, one at a time.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = AVDISCARD_ALL;
        int best = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // An attached picture, such as an mp3's cover art, is not taken as video.
        if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            video = openDecoder(format->streams[best], &missing);
            if (video)
                videoIndex = best;
        }
        best = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (best >= 0) {
            // Held by unique_ptr so a bad_alloc thrown while decoding frees it.
            audio.reset(openDecoder(format->streams[best], &missing));
            if (audio)
                audioIndex = best;
        }
        // missing counts decoders absent or failing to open, which picks the code:
        // DECODER_NOT_FOUND rather than STREAM_NOT_FOUND.
        if (!video && !audio)
            return fail(missing ? AVERROR_DECODER_NOT_FOUND : AVERROR_STREAM_NOT_FOUND);

        int64_t audioDuration = 0;
        if (audio) {
            // The audio stream is read to the end of the file here and disabled again, so later
            // video reading after rewind meets no audio packets.
            format->streams[audioIndex]->discard = AVDISCARD_DEFAULT;
            decodeAllAudio(audio.get(), audioIndex);
            audio.reset();
            format->streams[audioIndex]->discard = AVDISCARD_ALL;
            hasAudio = !pcm.empty();
            // Example: 88200 stereo samples at 44100 Hz are 44100 frames, 1,000,000 µs.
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
            duration = std::max(audioDuration, videoDuration());
        }
        if (hasAudio) {
            // Pad the soundtrack with silence to the end of the video frames, so that looped
            // passes of sound and picture line up. Only the frames the file holds count: a
            // track may declare a length far beyond them (a day, in a damaged file of a few
            // kilobytes), and the clock alone plays that out.
            int64_t padTo = std::min(duration, std::max(audioDuration, videoFramesEnd()));
            int64_t wanted = ffmpeg().av_rescale(padTo, rate, kMicros);
            // More than kMaxAudioSeconds of padded sound refuses the file as an allocation
            // failure.
            if (wanted > kMaxAudioSeconds * rate)
                return fail(AVERROR(ENOMEM));
            if (int64_t(pcm.size()) < wanted * channels)
                pcm.resize(size_t(wanted) * size_t(channels), 0);
            voice.load(pcm.data(), int64_t(pcm.size() / size_t(channels)), channels, rate);
        }
        return {};
    }

    // Returns an opened context the caller owns, or null; missing is counted for an absent codec
    // or a failed open, not for a failed allocation.
    AVCodecContext* openDecoder(AVStream* stream, int* missing) {
        const AVCodec* codec = ffmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            ++*missing;
            return nullptr;
        }
        AVCodecContext* context = ffmpeg().avcodec_alloc_context3(codec);
        if (!context)
            return nullptr;
        // One thread: decoding runs on the calling thread only.
        context->thread_count = 1;
        if (ffmpeg().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
            ffmpeg().avcodec_open2(context, codec, nullptr) < 0) {
            ffmpeg().avcodec_free_context(&context);
            ++*missing;
            return nullptr;
        }
        return context;
    }

    // Send/receive loop: on EAGAIN the next packet is read and, if it is this stream's, sent; at
    // end of file a null packet drains the decoder; any other error ends the loop. The resampler
    // is made from the first usable frame: 16-bit interleaved output at the input rate, mono kept
    // mono and any other layout mixed to two channels (6 in, 2 out).
    void decodeAllAudio(AVCodecContext* audio, int index) {
        std::unique_ptr<AVFrame, FrameFree> owned(ffmpeg().av_frame_alloc());
        AVFrame* frame = owned.get();
        std::unique_ptr<SwrContext, ResamplerFree> resampling;
        int inFormat = -1;
        int inRate = 0;
        ChannelLayout in;
        AVChannelLayout& inLayout = in.layout;
        int64_t limit = 0;
        bool draining = false;
        // If the frame cannot be allocated nothing is decoded, pcm stays empty and the file counts
        // as having no audio.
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
                // Frames with no usable rate or channels are skipped until one can set up the
                // resampler.
                if (frame->sample_rate <= 0 || frame->sample_rate > 384000 ||
                    frame->ch_layout.nb_channels <= 0)
                    continue;
                inFormat = frame->format;
                inRate = frame->sample_rate;
                ffmpeg().av_channel_layout_copy(&inLayout, &frame->ch_layout);
                channels = inLayout.nb_channels == 1 ? 1 : 2;
                rate = inRate;
                // Frames of output allowed: kMaxAudioSeconds at the chosen rate; decoding stops
                // once reached.
                limit = kMaxAudioSeconds * rate;
                AVChannelLayout outLayout{};
                ffmpeg().av_channel_layout_default(&outLayout, channels);
                SwrContext* made = nullptr;
                int opened = ffmpeg().swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16,
                                                          rate, &inLayout, AVSampleFormat(inFormat),
                                                          inRate, 0, nullptr);
                resampling.reset(made);
                // A resampler that cannot be set up ends decoding with whatever pcm holds.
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
            // The buffer grows by the resampler's upper bound, clipped to the limit, then shrinks
            // to what was made. Example: have 1000, bound 1152, made 1100: pcm ends at 2100
            // frames.
            int room = int(std::min<int64_t>(
                ffmpeg().swr_get_out_samples(resampler, frame->nb_samples), limit - have));
            if (room <= 0)
                continue;
            pcm.resize(size_t(have + room) * size_t(channels));
            uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + have * channels);
            int made = ffmpeg().swr_convert(resampler, &out, room,
                                            const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
            pcm.resize(size_t(have + std::max(made, 0)) * size_t(channels));
        }
        // Drops the slack left by the repeated resizes.
        pcm.shrink_to_fit();
    }

    // ---- Video

    int prepareVideo() {
        AVStream* stream = format->streams[videoIndex];
        // Re-enables only the video stream; audio stays discarded from here on.
        stream->discard = AVDISCARD_DEFAULT;
        width = video->width;
        height = video->height;
        if (width <= 0 || height <= 0 || width > kMaxVideoSide || height > kMaxVideoSide)
            return AVERROR_INVALIDDATA;
        AVRational rate = ffmpeg().av_guess_frame_rate(format, stream, nullptr);
        // Example: 30000/1001 frames a second gives 1,000,000 × 1001 / 30000, rounded to 33367 µs.
        if (rate.num > 0 && rate.den > 0)
            frameStep = std::max<int64_t>(ffmpeg().av_rescale(kMicros, rate.den, rate.num), 1);
        decoded = ffmpeg().av_frame_alloc();
        next = ffmpeg().av_frame_alloc();
        if (!decoded || !next)
            return AVERROR(ENOMEM);
        // Opaque until the first frame is converted into it.
        shown.assign(size_t(width) * size_t(height), kOpaque);
        box = {0, 0, width, height};
        // Only the QuickTime demuxer, whose name contains "mov", gets the box walk for the drawing
        // mode.
        if (std::strstr(format->iformat->name, "mov"))
            readVideoMode(*source, mode, key);
        // Decoding the first frame here refuses a file in which no frame decodes at open time.
        if (!rewind())
            return AVERROR_INVALIDDATA; // not one frame decodes
        return 0;
    }

    // Stream duration in its time base first, then the container's in AV_TIME_BASE, never less
    // than one frame step. Example: no durations, 25 fps: 40000 µs.
    int64_t videoDuration() const {
        AVStream* stream = format->streams[videoIndex];
        int64_t length = 0;
        if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
            length = toMicros(stream->duration, stream->time_base);
        else if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
            length = toMicros(format->duration, AV_TIME_BASE_Q);
        return std::max(length, frameStep);
    }

    // End of the video frames the file holds, by the demuxer's sample index: the start of the
    // last frame plus one frame step, taken no longer than the frames' average spacing (a rate
    // guessed from a damaged duration can be a day per frame). A single frame is a still picture
    // with nothing to keep in step with: it ends where it starts. Without an index: the declared
    // length. 0 for a sound.
    int64_t videoFramesEnd() const {
        if (videoIndex < 0)
            return 0;
        AVStream* stream = format->streams[videoIndex];
        int count = ffmpeg().avformat_index_get_entries_count(stream);
        if (count <= 0)
            return videoDuration();
        int64_t first = INT64_MAX;
        int64_t last = INT64_MIN;
        int64_t held = 0;
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = ffmpeg().avformat_index_get_entry(stream, i);
            // Skips entries whose bytes lie outside the file; the check subtracts instead of
            // adding, so it cannot overflow.
            if (!entry || entry->timestamp == AV_NOPTS_VALUE || entry->pos < 0 ||
                entry->pos > source->size - entry->size)
                continue; // a frame whose bytes are not in the file
            first = std::min(first, entry->timestamp);
            last = std::max(last, entry->timestamp);
            ++held;
        }
        if (held == 0)
            return 0;
        int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        int64_t lastStart = toMicros(timeBetween(start, last), stream->time_base);
        // Held to half the range, so adding a spacing no larger than frameStep cannot overflow.
        lastStart = std::clamp<int64_t>(lastStart, 0, INT64_MAX / 2);
        if (held == 1)
            return lastStart;
        int64_t spacing = toMicros(timeBetween(first, last), stream->time_base) / (held - 1);
        // Example: start 0, two entries at 0 and 600 in time base 1/600, frameStep 40000:
        // lastStart 1,000,000, spacing 1,000,000 clamped to 40000, end 1,040,000.
        return lastStart + std::clamp<int64_t>(spacing, 0, frameStep);
    }

    // Times are relative to the stream start; a frame without a timestamp follows the previous one
    // by frameStep, the first takes 0, and negatives become 0. Example: lastTime 80000, step
    // 40000, no timestamp: 120000.
    int64_t frameTime(const AVFrame* frame) {
        AVStream* stream = format->streams[videoIndex];
        int64_t time = lastTime < 0 ? 0 : lastTime + frameStep;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
            time = toMicros(timeBetween(start, frame->best_effort_timestamp), stream->time_base);
        }
        lastTime = std::max<int64_t>(time, 0);
        return lastTime;
    }

    // Decodes the next frame into `next`; false at the end of the video or on damage.
    bool decodeNext() {
        while (!videoEnded) {
            int result = ffmpeg().avcodec_receive_frame(video, next);
            if (result == 0) {
                // Frames without a size are dropped and decoding continues.
                if (next->width <= 0 || next->height <= 0) {
                    ffmpeg().av_frame_unref(next);
                    continue;
                }
                nextTime = frameTime(next);
                return true;
            }
            // Any error but EAGAIN, or EAGAIN after draining, ends the video until the next
            // rewind.
            if (result != AVERROR(EAGAIN) || draining) {
                videoEnded = true;
                break;
            }
            result = ffmpeg().av_read_frame(format, packet);
            if (result < 0) {
                ffmpeg().avcodec_send_packet(video, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == videoIndex)
                ffmpeg().avcodec_send_packet(video, packet); // a damaged packet is skipped
            ffmpeg().av_packet_unref(packet);
        }
        return false;
    }

    // Back to the first frame; false when not one frame can be had.
    bool rewind() {
        AVStream* stream = format->streams[videoIndex];
        int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        // Seeks back to the key frame at the stream start; failing that, to time 0 of the whole
        // file.
        if (ffmpeg().av_seek_frame(format, videoIndex, start, AVSEEK_FLAG_BACKWARD) < 0 &&
            ffmpeg().avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        // Flushing drops frames decoded before the seek; the draining and end flags are cleared to
        // match.
        ffmpeg().avcodec_flush_buffers(video);
        draining = videoEnded = false;
        lastTime = -1;
        nextValid = decodeNext();
        if (!nextValid)
            return false;
        promote();
        // -1 marks the first frame as shown from time 0, so showFrameAt does not rewind again for
        // a time before its timestamp.
        shownTime = -1;
        return true;
    }

    // Converts the frame ahead into shown, then decodes the one after it into next.
    void promote() {
        convert(next);
        shownTime = nextTime;
        ffmpeg().av_frame_unref(next);
        nextValid = decodeNext();
        needsRedraw = true;
    }

    void convert(const AVFrame* frame) {
        // Reuses the scaler unless the input changes; frames of another size are scaled to the
        // size found at open, point-sampled. RGB32 is one native-endian word per pixel, the layout
        // of shown.
        scaler = ffmpeg().sws_getCachedContext(
            scaler, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
            AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler)
            return; // a frame we cannot convert leaves the previous one in place
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(shown.data()), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        ffmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        // The movie paints every pixel of its frames; the sprite applies any transparency.
        for (uint32_t& pixel : shown)
            pixel |= kOpaque;
    }

    // Shows the frame due at time `at` of the pass.
    void showFrameAt(int64_t at) {
        if (videoIndex < 0)
            return;
        // Time went back behind a later frame, as at the start of a new pass: back to the first
        // frame. Example: pass 5 s, shown frame 4.96 s, position 0.02 s: rewind. A first frame
        // (shownTime -1 or 0) never triggers it.
        if (shownTime > 0 && at < shownTime && !rewind())
            return;
        if (!nextValid || nextTime > at)
            return;
        // Frames overtaken before being shown are decoded but never converted.
        while (nextValid && nextTime <= at) {
            // A clone, because decodeNext reuses next for the following frame.
            AVFrame* due = ffmpeg().av_frame_clone(next);
            int64_t dueTime = nextTime;
            ffmpeg().av_frame_unref(next);
            nextValid = decodeNext();
            if (!nextValid || nextTime > at) {
                if (due) {
                    convert(due);
                    shownTime = dueTime;
                    needsRedraw = true;
                }
            }
            ffmpeg().av_frame_free(&due);
        }
    }

    // Draws only after something changed, clipped to the target's bounds. The keyed mode leaves
    // target pixels whose colour equals the key; other modes copy whole rows. True when it drew.
    bool draw() {
        if (!target || videoIndex < 0 || !needsRedraw)
            return false;
        needsRedraw = false;
        Rect area = box.intersected(target->bounds());
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint32_t* from = shown.data() + size_t(y - box.top) * size_t(width);
            uint32_t* to = target->row(y);
            if (mode == 36) {
                for (int32_t x = area.left; x < area.right; ++x) {
                    uint32_t pixel = from[x - box.left];
                    if (rgbOf(pixel) != key)
                        to[x] = pixel;
                }
            } else {
                std::copy(from + (area.left - box.left), from + (area.right - box.left),
                          to + area.left);
            }
        }
        return true;
    }

    // ---- Time

    int64_t elapsed() const { return accumulated + (running ? mediaClockMicros() - resumedAt : 0); }

    // passes × duration, or INT64_MAX for endless play or an overflowing product. Example: 3
    // passes of 2 s: 6 s.
    int64_t total() const {
        return passes > 0 && duration <= INT64_MAX / passes ? passes * duration : INT64_MAX;
    }

    // Place in the current pass, held at the last pass's final microsecond after the end. Example:
    // 2 s, 3 passes, elapsed 7 s: e 6 s, pass 3 held to 2, gives 1,999,999. Endless: 7 s gives 1
    // s.
    int64_t position() const {
        int64_t e = std::min(elapsed(), total());
        int64_t pass = e / duration;
        if (passes > 0)
            pass = std::min<int64_t>(pass, passes - 1);
        return std::min(e - pass * duration, duration - 1);
    }
};

void Movie::readPlainSounds(bool on) {
    gReadPlainSounds = on;
}

Movie::Movie() = default;
Movie::~Movie() = default;

// Closes any previous movie first, so it is gone even when this open fails. A null path gives
// EINVAL, a failed fopen its errno; the size comes from seeking to the end.
Movie::OpenResult Movie::open(const char* path) {
    close();
    auto source = std::make_unique<ByteSource>();
    source->file = path ? std::fopen(path, "rb") : nullptr;
    if (!source->file)
        return {Failure::cannotOpen, path ? AVERROR(errno) : AVERROR(EINVAL)};
    if (fseeko(source->file, 0, SEEK_END) != 0 || (source->size = ftello(source->file)) < 0)
        return {Failure::cannotOpen, AVERROR(EIO)};
    impl_ = std::make_unique<Impl>();
    impl_->source = std::move(source);
    OpenResult result = impl_->open();
    // A failed open leaves no Impl, so isOpen is false.
    if (result.failure != Failure::none)
        impl_.reset();
    return result;
}

// The caller's bytes are read in place, not copied, and must stay valid while the movie reads from
// them. Null data gives an empty source, refused as damaged.
Movie::OpenResult Movie::openMemory(const uint8_t* data, size_t size) {
    close();
    impl_ = std::make_unique<Impl>();
    impl_->source = std::make_unique<ByteSource>();
    static const uint8_t kNothing = 0;
    impl_->source->memory = data ? data : &kNothing;
    impl_->source->size = data ? int64_t(size) : 0;
    OpenResult result = impl_->open();
    if (result.failure != Failure::none)
        impl_.reset();
    return result;
}

void Movie::close() {
    impl_.reset();
}
bool Movie::isOpen() const {
    return impl_ != nullptr;
}

// Does nothing once the source is gone (sounds release it at open) or when it already reads from
// memory.
void Movie::loadIntoMemory() {
    if (impl_ && impl_->source)
        impl_->source->loadIntoMemory();
}

int32_t Movie::width() const {
    return impl_ ? impl_->width : 0;
}
int32_t Movie::height() const {
    return impl_ ? impl_->height : 0;
}
bool Movie::hasVideo() const {
    return impl_ && impl_->videoIndex >= 0;
}
bool Movie::hasAudio() const {
    return impl_ && impl_->hasAudio;
}
bool Movie::hasVoice() const {
    return impl_ && impl_->voice.live();
}
int64_t Movie::durationMicros() const {
    return impl_ ? impl_->duration : 0;
}
// Counts the silence padding too.
int64_t Movie::soundtrackFrames() const {
    return impl_ && impl_->hasAudio ? int64_t(impl_->pcm.size()) / impl_->channels : 0;
}
int32_t Movie::soundtrackChannels() const {
    return impl_ && impl_->hasAudio ? impl_->channels : 0;
}

// kNone gives callers a reference to an empty vector when nothing is open.
const std::vector<int16_t>& Movie::soundtrackSamples() const {
    static const std::vector<int16_t> kNone;
    return impl_ ? impl_->pcm : kNone;
}

int32_t Movie::soundtrackRate() const {
    return impl_ && impl_->hasAudio ? impl_->rate : 0;
}

// Keeps the natural size; only the place moves.
void Movie::setOrigin(int32_t x, int32_t y) {
    if (!impl_)
        return;
    impl_->box = {x, y, x + impl_->width, y + impl_->height};
    impl_->needsRedraw = true;
}

Rect Movie::box() const {
    return impl_ ? impl_->box : Rect{};
}

void Movie::setVideoLayer(int32_t layer) {
    if (hasVideo())
        impl_->layer = layer;
}

int32_t Movie::videoLayer() const {
    return hasVideo() ? impl_->layer : 0;
}
int32_t Movie::videoMode() const {
    return hasVideo() ? impl_->mode : 0;
}
uint32_t Movie::videoKeyColour() const {
    return hasVideo() ? impl_->key : 0;
}

// The top byte is masked off so the key compares like the 0x00RRGGBB colours read from vmhd.
void Movie::setVideoMode(int32_t mode, uint32_t keyColour) {
    if (!hasVideo())
        return;
    impl_->mode = mode;
    impl_->key = keyColour & 0x00FFFFFFu;
    impl_->needsRedraw = true;
}

// Not owned: the pixmap must outlive the movie or be replaced, with nullptr to draw nowhere.
void Movie::attach(Pixmap* target) {
    if (!impl_)
        return;
    impl_->target = target;
    impl_->needsRedraw = true;
}

// Restarts from 0 with the voice on the same pass count. The picture is not rewound here:
// showFrameAt rewinds when the position falls behind the shown frame.
void Movie::start(int32_t passes) {
    if (!impl_)
        return;
    Impl& m = *impl_;
    m.passes = passes == 0 ? 1 : passes;
    m.passesReported = 0;
    m.accumulated = 0;
    m.resumedAt = mediaClockMicros();
    m.active = m.running = true;
    m.voice.start(m.passes);
}

void Movie::pause() {
    if (!impl_ || !impl_->running)
        return;
    // Elapsed must be folded in before running is cleared, since elapsed() reads running.
    impl_->accumulated = impl_->elapsed();
    impl_->running = false;
    impl_->voice.pause();
}

void Movie::resume() {
    if (!impl_ || !impl_->active || impl_->running)
        return;
    impl_->resumedAt = mediaClockMicros();
    impl_->running = true;
    impl_->voice.resume();
}

// Keeps the position reached; resume refuses afterwards, so only start plays again.
void Movie::stop() {
    if (!impl_ || !impl_->active)
        return;
    impl_->accumulated = impl_->elapsed();
    impl_->active = impl_->running = false;
    impl_->voice.halt();
}

bool Movie::active() const {
    return impl_ && impl_->active;
}
bool Movie::running() const {
    return impl_ && impl_->running;
}
int64_t Movie::positionMicros() const {
    return impl_ ? impl_->position() : 0;
}
int64_t Movie::playedAudioFrames() const {
    return impl_ ? impl_->voice.playedFrames() : 0;
}

// The per-step driver; without an Impl the result is all defaults.
Movie::TaskResult Movie::task() {
    TaskResult result;
    if (!impl_)
        return result;
    Impl& m = *impl_;
    if (m.active) {
        // Queues more passes before the clock is read, so the voice has sound ahead of the coming
        // step.
        m.voice.topUp();
        int64_t e = m.elapsed();
        int64_t passesNow = e / m.duration;
        if (m.passes > 0) {
            bool clockDone = e >= m.total();
            // The end waits for the voice, but at most a grace second. Example: total 6 s: at 6.5
            // s a voice still sounding holds it off; at 7 s it ends regardless.
            bool voiceDone = m.voice.finished() || e >= m.total() + kVoiceGraceMicros;
            if (clockDone && voiceDone) {
                result.ended = true;
                // Pins the clock to the end so the position stays on the last frame.
                m.accumulated = m.total();
                m.active = m.running = false;
                m.voice.halt();
                passesNow = m.passes;
            } else {
                // The boundary of the final pass is reported only together with the end.
                passesNow = std::min<int64_t>(passesNow, m.passes - 1);
            }
        }
        // Passes completed since the last call. Example: pass 2 s, 5 passes, 1 reported, elapsed
        // 6.1 s: passesNow 3, passesEnded 2.
        result.passesEnded = int32_t(std::min<int64_t>(passesNow - m.passesReported, INT32_MAX));
        m.passesReported = passesNow;
    }
    // Runs even when not active, so a paused or stopped movie still redraws after setOrigin,
    // attach or setVideoMode.
    m.showFrameAt(m.position());
    result.drew = m.draw();
    return result;
}

} // namespace platform
