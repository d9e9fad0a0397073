// The sprite world at the stage's size: a full recomposition with 40 sprites (what a scene
// switch or a paint of the whole window costs), one moving sprite per frame, and an idle step
// with nothing dirty (what a still screen costs every frame).

#include "platform/window/SpriteWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using platform::Pixmap;
using platform::SpriteWorld;

struct Scene {
    SpriteWorld world{800, 600};
    std::vector<std::unique_ptr<Pixmap>> images;
    std::vector<platform::SpriteEntry*> entries;

    Scene() {
        for (int i = 0; i < 40; ++i) {
            // Button-sized pictures with a transparent corner, half of them colour-keyed.
            auto image = std::make_unique<Pixmap>(120, 90, platform::kOpaque | (0x010203u * i));
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    image->setPixel(x, y, 0);
            auto* e = world.newSprite(image.get(), (i % 8) * 95, (i / 8) * 110, i % 5, true);
            if (i % 2)
                e->setTransferMode(platform::kTransferKeyColour, 0x010203u * i);
            images.push_back(std::move(image));
            entries.push_back(e);
        }
        world.idle();
    }
};

void FullStageWith40Sprites(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.world.invalidate();
        benchmark::DoNotOptimize(scene.world.idle());
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(FullStageWith40Sprites)->Unit(benchmark::kMicrosecond);

void OneSpriteMovesPerFrame(benchmark::State& state) {
    Scene scene;
    int x = 0;
    for (auto _ : state) {
        scene.entries[7]->setPosition(x++ % 600, 300);
        benchmark::DoNotOptimize(scene.world.idle());
    }
}
BENCHMARK(OneSpriteMovesPerFrame)->Unit(benchmark::kMicrosecond);

void IdleWithNothingDirty(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.world.idle());
}
BENCHMARK(IdleWithNothingDirty);

} // namespace
