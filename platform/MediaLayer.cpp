/*
 * Thin entry points of the media layer: initialising starts the audio output, entering succeeds
 * only when every demuxer and decoder our media use is registered, terminating stops the audio,
 * and exiting does nothing.
 */
#include "platform/MediaLayer.h"

#include "platform/AudioSystem.h"

#include <initializer_list>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {

int32_t initializeMediaLayer() {
    return AudioSystem::start();
}

int32_t enterMediaLayer() {
    for (const char* demuxer : {"mov", "mp3", "aiff", "wav"}) {
        if (!av_find_input_format(demuxer))
            return AVERROR_DEMUXER_NOT_FOUND;
    }
    for (AVCodecID codec : {AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S16LE}) {
        if (!avcodec_find_decoder(codec))
            return AVERROR_DECODER_NOT_FOUND;
    }
    return 0;
}

int32_t mediaLayerVersion(int32_t* version) {
    *version = AudioSystem::kVersion;
    return 0;
}

void exitMediaLayer() {}

void terminateMediaLayer() {
    AudioSystem::stop();
}

} // namespace platform
