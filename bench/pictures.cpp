// Picture and text figures: selecting and decoding a GIF frame, loading a 95-glyph character
// set (measure and strip), laying out and drawing a 30-character line, and one frame of caret
// blink with the area it leaves to recompose.

#include "media/CharacterSet.h"
#include "media/ImageSet.h"
#include "platform/window/SpriteWorld.h"
#include "sprites/TextSprite.h"
#include "tests/support/PictureFixtures.h"

#include <benchmark/benchmark.h>

namespace {

// `frames` full frames of a width x height picture, each a pattern of its own.
std::vector<uint8_t> patternGif(int width, int height, int frames) {
    fixtures::Gif gif;
    gif.width = width;
    gif.height = height;
    gif.colours.clear();
    for (uint32_t i = 0; i < 256; ++i)
        gif.colours.push_back(i * 0x010203u);
    for (int k = 0; k < frames; ++k) {
        fixtures::GifFrame f = fixtures::solidFrame(width, height, 0);
        for (size_t i = 0; i < f.pixels.size(); ++i)
            f.pixels[i] = uint8_t((i / 7 + size_t(k) * 31) & 0xFF);
        f.transparent = k == 0 ? -1 : 5;
        gif.frames.push_back(f);
    }
    return gif.encode();
}

void selectGifFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    ImageSet set;
    set.loadData("Frames", patternGif(width, height, 4));
    int32_t i = 0;
    for (auto _ : state) {
        i = (i + 1) % set.count();
        benchmark::DoNotOptimize(set.select(i));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = double(width) * height;
}
BENCHMARK(selectGifFrame)->Args({120, 60})->Args({800, 600})->Unit(benchmark::kMicrosecond);

void loadCharacterSet(benchmark::State& state) {
    const std::vector<uint8_t> bytes = fixtures::characterSet(95).encode();
    for (auto _ : state) {
        CharacterSet font;
        font.loadData("Arial 18", bytes, true);
        benchmark::DoNotOptimize(font.height());
    }
}
BENCHMARK(loadCharacterSet)->Unit(benchmark::kMicrosecond);

struct Field {
    CharacterSet font;
    platform::SpriteWorld world{800, 600};
    TextSprite text;
    Field() {
        font.loadData("Arial 18", fixtures::characterSet(95).encode(), true);
        text.create(&world, &font, "", 400, 0);
        text.setPosition(100, 200);
        world.idle();
    }
};

void layoutAndDrawLine(benchmark::State& state) {
    Field f;
    const char* lines[] = {"The quick brown fox jumps over", "a lazy dog; pack my box with 5!"};
    int n = 0;
    for (auto _ : state) {
        f.text.setText(lines[n++ & 1]);
        benchmark::DoNotOptimize(f.world.idle());
    }
}
BENCHMARK(layoutAndDrawLine)->Unit(benchmark::kMicrosecond);

void caretBlinkFrame(benchmark::State& state) {
    Field f;
    f.text.setText("The quick brown fox jumps over");
    platform::Rect changed;
    int64_t recomposed = 0;
    for (auto _ : state) {
        // Tick until the caret changes, so every iteration measures one blink step.
        do
            f.text.frameTick();
        while (!f.world.isDirty());
        changed = f.world.idle();
        recomposed += int64_t(changed.width()) * changed.height();
    }
    state.counters["dirtyWidth"] = changed.width();
    state.counters["dirtyHeight"] = changed.height();
    state.counters["pixelsPerBlink"] = double(recomposed) / double(state.iterations());
}
BENCHMARK(caretBlinkFrame)->Unit(benchmark::kMicrosecond);

} // namespace
