#pragma once
// FFmpeg, loaded when the program first needs it rather than when the program starts.
//
// The decoding libraries bring about a hundred codec libraries of their own, which the
// dynamic loader would otherwise map, relocate and initialise before the first line of
// main(): longer than the toolkit takes to show the whole window. So the program is not
// linked with them; they are opened by name (the major versions we were built against) and
// their functions are looked up into one table, `ffmpeg()`, through which every call goes.
//
// The media the program ships with never need them: uncompressed sounds are read by
// platform/sound/PlainPcm.h and QuickTime Animation movies by platform/movie/QuickTimeAnimation.h,
// so a machine without the libraries still plays them and the process stays without them (the
// warm-up thread that opens the audio device once loaded them too, for the lesson map's movies).
// They are loaded once, at the first use (`loadMediaLibraries`): the first movie or sound in a
// form we do not read ourselves (a CD's movies, a compressed sound).
// Everything else stays on the message-loop thread: it waits for the part of the warm-up it needs.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>

namespace platform {

#define VT_FFMPEG_FUNCTIONS(X)                                                                     \
    X(avutil_version)                                                                              \
    X(avcodec_version)                                                                             \
    X(avformat_version)                                                                            \
    X(swresample_version)                                                                          \
    X(swscale_version)                                                                             \
    X(av_log_set_level)                                                                            \
    X(av_malloc)                                                                                   \
    X(av_free)                                                                                     \
    X(av_freep)                                                                                    \
    X(av_dict_set)                                                                                 \
    X(av_dict_free)                                                                                \
    X(av_rescale)                                                                                  \
    X(av_rescale_q)                                                                                \
    X(av_channel_layout_compare)                                                                   \
    X(av_channel_layout_copy)                                                                      \
    X(av_channel_layout_default)                                                                   \
    X(av_channel_layout_uninit)                                                                    \
    X(av_frame_alloc)                                                                              \
    X(av_frame_clone)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_unref)                                                                              \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_unref)                                                                             \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_find_decoder)                                                                        \
    X(avcodec_flush_buffers)                                                                       \
    X(avcodec_free_context)                                                                        \
    X(avcodec_open2)                                                                               \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_send_packet)                                                                         \
    X(av_find_best_stream)                                                                         \
    X(av_find_input_format)                                                                        \
    X(av_guess_frame_rate)                                                                         \
    X(av_read_frame)                                                                               \
    X(av_seek_frame)                                                                               \
    X(avformat_alloc_context)                                                                      \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(avformat_index_get_entries_count)                                                            \
    X(avformat_index_get_entry)                                                                    \
    X(avformat_open_input)                                                                         \
    X(avformat_seek_file)                                                                          \
    X(avio_alloc_context)                                                                          \
    X(avio_context_free)                                                                           \
    X(swr_alloc_set_opts2)                                                                         \
    X(swr_convert)                                                                                 \
    X(swr_free)                                                                                    \
    X(swr_get_out_samples)                                                                         \
    X(swr_init)                                                                                    \
    X(sws_freeContext)                                                                             \
    X(sws_getCachedContext)                                                                        \
    X(sws_scale)

struct FFmpeg {
#define VT_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    VT_FFMPEG_FUNCTIONS(VT_FFMPEG_POINTER)
#undef VT_FFMPEG_POINTER
};

// The loaded functions. Only valid once loadMediaLibraries() returned 0.
const FFmpeg& ffmpeg();

// Failure codes of the load besides FFmpeg's own (a missing demuxer or decoder).
constexpr int32_t kMediaLibrariesMissing = -2;
// The libraries found are not the versions the program was built against.
constexpr int32_t kMediaLibrariesMismatch = -1;

// Loads the libraries and checks that they are the
// versions we were built against and have the demuxers and decoders our media need. 0 when
// ready, else a failure code; the result of the first attempt stands for the whole run.
int32_t loadMediaLibraries();
// mediaLibrariesLoaded and loadMediaLibrariesFromForTesting: platform/sound/MediaLayer.h.

// Runs `first` on another thread; at most once per run; returns at once.
void warmUp(void (*first)());
// Waits until the `first` work of a warm-up started before has ended. Message-loop thread only.
void awaitWarmUp();
// Waits until the warm-up's thread has ended. The media layer's end calls it, and so does the
// process's end (registered when the warm-up starts): the thread never works on what is being
// torn down.
void finishWarmUp();

} // namespace platform
