// Video is decoded on demand: the frame whose time has come is converted to 0xAARRGGBB in
// the movie's natural size and drawn into the attached pixmap at the box's origin; frames
// overtaken before they are shown are decoded but never converted.
#include "platform/movie/MovieImpl.h"

#include "platform/movie/QuickTimeMode.h"

#include <cstring>

namespace platform {

namespace {

// Rescales a count in the stream's time base to microseconds. For example, 3600 units at 1/600
// give 6000000.
int64_t toMicros(int64_t value, AVRational base) {
    return ffmpeg().av_rescale_q(value, base, AVRational{1, int(kMicros)});
}

// Differences of times read from a file, held at the ends of the range instead of overflowing.
int64_t timeBetween(int64_t from, int64_t to) {
    int64_t difference = 0;
    // When to - from overflows, the result saturates by sign. For example, INT64_MAX - INT64_MIN
    // gives INT64_MAX.
    if (__builtin_sub_overflow(to, from, &difference))
        return to > from ? INT64_MAX : INT64_MIN;
    return difference;
}

} // namespace

// Sets up the chosen video stream: it checks the size, derives the frame step, allocates the two
// frames and decodes the first frame. It returns 0, or a negative FFmpeg error for fail().
int Movie::Impl::prepareVideo() {
    AVStream* stream = format->streams[videoIndex];
    stream->discard = AVDISCARD_DEFAULT;
    width = video->width;
    height = video->height;
    if (width <= 0 || height <= 0 || width > kMaxVideoSide || height > kMaxVideoSide)
        return AVERROR_INVALIDDATA;
    AVRational rate = ffmpeg().av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        frameStep = std::max<int64_t>(ffmpeg().av_rescale(kMicros, rate.den, rate.num), 1);
    decoded = ffmpeg().av_frame_alloc();
    next = ffmpeg().av_frame_alloc();
    if (!decoded || !next)
        return AVERROR(ENOMEM);
    // The picture holds defined pixels before any frame converts into it.
    shown.assign(size_t(width) * size_t(height), kOpaque);
    box = {0, 0, width, height};
    // The drawing mode is read only for containers whose demuxer name contains mov.
    if (std::strstr(format->iformat->name, "mov"))
        readVideoMode(*source, mode, key);
    if (!rewind())
        return AVERROR_INVALIDDATA; // not one frame decodes
    return 0;
}

int64_t Movie::Impl::animationMicros(int64_t time) const {
    // Rounded to the nearest, as FFmpeg's rescaling does; times are at most 2^53 units.
    const auto scale = int64_t(animation->timeScale);
    // time × kMicros can exceed 64 bits, so the product is taken in 128 bits. Adding half the
    // scale rounds to the nearest: 1 unit at scale 600 gives (1000000 + 300) / 600 = 1667.
    return int64_t((static_cast<__int128>(time) * kMicros + scale / 2) / scale);
}

// Decodes the sample over the decoder's current picture. The result reaches shown only through
// showAnimationPicture.
void Movie::Impl::decodeSample(size_t index) {
    const AnimationSample& sample = animation->samples[index];
    sampleBytes.resize(sample.size);
    // A sample that cannot be read leaves the picture as it is.
    if (source->readAt(sample.offset, sampleBytes.data(), sample.size))
        animationDecoder.decode(sampleBytes.data(), sampleBytes.size());
}

void Movie::Impl::showAnimationPicture() {
    animationDecoder.picture(shown.data());
    needsRedraw = true;
}

int64_t Movie::Impl::videoDuration() const {
    if (animation)
        return std::max(animation->duration > 0 ? animationMicros(animation->duration) : 0,
                        frameStep);
    AVStream* stream = format->streams[videoIndex];
    int64_t length = 0;
    // Prefers the stream's own length, then the whole file's, and falls back to one frame step.
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        length = toMicros(stream->duration, stream->time_base);
    else if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
        length = toMicros(format->duration, AV_TIME_BASE_Q);
    return std::max(length, frameStep);
}

int64_t Movie::Impl::videoFramesEnd() const {
    if (videoIndex < 0)
        return 0;
    if (animation) {
        const auto& samples = animation->samples;
        const int64_t lastStart = animationMicros(samples.back().time);
        if (samples.size() == 1)
            return lastStart;
        const int64_t spacing = animationMicros(samples.back().time - samples.front().time) /
                                int64_t(samples.size() - 1);
        return lastStart + std::clamp<int64_t>(spacing, 0, frameStep);
    }
    AVStream* stream = format->streams[videoIndex];
    int count = ffmpeg().avformat_index_get_entries_count(stream);
    if (count <= 0)
        return videoDuration();
    int64_t first = INT64_MAX;
    int64_t last = INT64_MIN;
    int64_t held = 0;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = ffmpeg().avformat_index_get_entry(stream, i);
        // Entries with no time, or whose bytes would lie outside the file, are not counted.
        // Writing pos > size - entry->size keeps pos + size from overflowing.
        if (!entry || entry->timestamp == AV_NOPTS_VALUE || entry->pos < 0 ||
            entry->pos > source->size - entry->size)
            continue; // a frame whose bytes are not in the file
        first = std::min(first, entry->timestamp);
        last = std::max(last, entry->timestamp);
        ++held;
    }
    // No entry points at bytes the file holds, so there are no frames to pad to.
    if (held == 0)
        return 0;
    int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    int64_t lastStart = toMicros(timeBetween(start, last), stream->time_base);
    // Capping at half the range leaves room for the spacing added below.
    lastStart = std::clamp<int64_t>(lastStart, 0, INT64_MAX / 2);
    if (held == 1)
        return lastStart;
    // For example, 5 held frames from 0 to 160000 µs give a spacing of 160000 / 4 = 40000. The end
    // is then 200000 when frameStep is at least 40000.
    int64_t spacing = toMicros(timeBetween(first, last), stream->time_base) / (held - 1);
    return lastStart + std::clamp<int64_t>(spacing, 0, frameStep);
}

// Gives a frame's time from the stream start in microseconds. A frame without a timestamp follows
// the previous one by frameStep, and the first such frame gets 0. Negative times become 0.
// lastTime keeps the result for the next guess.
int64_t Movie::Impl::frameTime(const AVFrame* frame) {
    AVStream* stream = format->streams[videoIndex];
    int64_t time = lastTime < 0 ? 0 : lastTime + frameStep;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        time = toMicros(timeBetween(start, frame->best_effort_timestamp), stream->time_base);
    }
    lastTime = std::max<int64_t>(time, 0);
    return lastTime;
}

bool Movie::Impl::decodeNext() {
    if (animation) {
        // For an animation, only the sample's index and time are taken now. decodeSample runs when
        // the sample is due.
        if (nextSample >= animation->samples.size()) {
            videoEnded = true;
            return false;
        }
        pendingSample = nextSample++;
        nextTime = animationMicros(animation->samples[pendingSample].time);
        return true;
    }
    while (!videoEnded) {
        int result = ffmpeg().avcodec_receive_frame(video, next);
        if (result == 0) {
            // A frame without a picture is dropped, and the loop asks for the next.
            if (next->width <= 0 || next->height <= 0) {
                ffmpeg().av_frame_unref(next);
                continue;
            }
            nextTime = frameTime(next);
            return true;
        }
        // Any error other than EAGAIN ends the video, and so does EAGAIN after the flush, since no
        // packet can be sent once draining.
        if (result != AVERROR(EAGAIN) || draining) {
            videoEnded = true;
            break;
        }
        result = ffmpeg().av_read_frame(format, packet);
        if (result < 0) {
            // At the end of the file, a null packet flushes the decoder, which then hands out the
            // frames it still holds.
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

// Seeks the demuxer to the stream's start, or else the whole file to time 0. It then flushes the
// decoder, clears the end state, and promotes the first frame to shown.
bool Movie::Impl::rewind() {
    if (animation) {
        // Back to the first sample, drawn over the last picture, as FFmpeg's decoder does (a
        // first frame that skips pixels shows the end of the pass there).
        nextSample = 0;
    } else {
        AVStream* stream = format->streams[videoIndex];
        int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        if (ffmpeg().av_seek_frame(format, videoIndex, start, AVSEEK_FLAG_BACKWARD) < 0 &&
            ffmpeg().avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        // Drops frames the decoder still held from before the seek.
        ffmpeg().avcodec_flush_buffers(video);
    }
    draining = videoEnded = false;
    lastTime = -1;
    nextValid = decodeNext();
    if (!nextValid)
        return false;
    promote();
    // promote set shownTime to the first frame's time. -1 means it is shown from time 0, so
    // showFrameAt does not rewind again for an early time.
    shownTime = -1;
    return true;
}

// Makes the pending frame the shown one, then decodes the next. For an animation, the sample is
// decoded only now.
void Movie::Impl::promote() {
    if (animation) {
        decodeSample(pendingSample);
        showAnimationPicture();
        shownTime = nextTime;
        nextValid = decodeNext();
        return;
    }
    convert(next);
    shownTime = nextTime;
    ffmpeg().av_frame_unref(next);
    nextValid = decodeNext();
    needsRedraw = true;
}

void Movie::Impl::convert(const AVFrame* frame) {
    // Reuses scaler while the frame's size and format stay the same, and makes a new one
    // otherwise. Output is always the natural size, in RGB32, with point sampling.
    scaler = ffmpeg().sws_getCachedContext(scaler, frame->width, frame->height,
                                           AVPixelFormat(frame->format), width, height,
                                           AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler)
        return; // a frame we cannot convert leaves the previous one in place
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(shown.data()), nullptr, nullptr, nullptr};
    // One packed plane, with each row being width pixels of 4 bytes.
    int strides[4] = {width * 4, 0, 0, 0};
    ffmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // The movie paints every pixel of its frames; the sprite applies any transparency.
    for (uint32_t& pixel : shown)
        pixel |= kOpaque;
}

void Movie::Impl::showFrameAt(int64_t at) {
    if (videoIndex < 0)
        return;
    // A time before the shown frame means the pass has restarted, so decoding starts over.
    // shownTime of -1 or 0 never triggers this.
    if (shownTime > 0 && at < shownTime && !rewind())
        return;
    // If nothing new is due yet, or the video has ended, the shown frame stays.
    if (!nextValid || nextTime > at)
        return;
    if (animation) {
        // Every frame changes the picture the ones before left, so none is passed over.
        int64_t dueTime = nextTime;
        // Every due sample is decoded in order, but the picture is copied out once, for the last
        // one.
        while (nextValid && nextTime <= at) {
            decodeSample(pendingSample);
            dueTime = nextTime;
            nextValid = decodeNext();
        }
        showAnimationPicture();
        shownTime = dueTime;
        return;
    }
    // Frames overtaken before being shown are decoded but never converted.
    while (nextValid && nextTime <= at) {
        // The due frame is cloned because decodeNext reuses next. It is converted only when the
        // frame after it is not due or there is none. For example, at 120000 with frames every
        // 40000 after 0, the frames at 40000 and 80000 are skipped and the one at 120000 is shown.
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

// Copies the picture into the target where the box overlaps the pixmap's bounds. It returns false
// when there is no target, no video, or nothing new to draw.
bool Movie::Impl::draw() {
    if (!target || videoIndex < 0 || !needsRedraw)
        return false;
    needsRedraw = false;
    // Rows and columns are clipped to the overlap, so box may lie partly outside the target.
    Rect area = box.intersected(target->bounds());
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint32_t* from = shown.data() + size_t(y - box.top) * size_t(width);
        uint32_t* to = target->row(y);
        // In mode 36, pixels whose colour equals key are left out and the target shows through
        // there. Other modes copy whole rows.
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

} // namespace platform
