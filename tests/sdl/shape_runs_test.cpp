#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/sdl/shape_runs.h"
#include "platform/sdl/worker_pool.h"
#include "platform/ui.h"
#include "scenes/world_map.h"

namespace flagtable {
namespace {

TEST(WorkerPool, RunsEveryJobOnceABatchAndReturnsWhenAllAreDone) {
    WorkerPool pool(3);
    constexpr std::size_t kJobs = 500;
    std::vector<std::atomic<int>> calls(kJobs);
    std::atomic<bool> workerInRange = true;
    for (int batch = 1; batch <= 3; ++batch) {
        pool.run(kJobs, [&](std::size_t job, std::size_t worker) {
            if (worker >= pool.workers()) workerInRange = false;
            ++calls[job];
        });
        for (std::size_t job = 0; job < kJobs; ++job)
            ASSERT_EQ(calls[job].load(), batch) << "job " << job << ", batch " << batch;
    }
    EXPECT_TRUE(workerInRange);
}

bool sameRuns(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SDL_Rect& x, const SDL_Rect& y) {
                          return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h;
                      });
}

// The map's countries found ahead on the workers are the runs found one by one.
TEST(ShapeRuns, FoundAheadOnTheWorkersAsOneByOne) {
    std::string error;
    const auto map =
        readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    ASSERT_TRUE(map) << error;
    std::vector<Mesh2D> meshes;
    for (const MapCountry& country : map->countries) {
        Mesh2D mesh;
        for (std::size_t k = 0; k + 1 < country.vertices.size(); k += 2)
            mesh.vertices.push_back({country.vertices[k], country.vertices[k + 1]});
        mesh.indices.assign(country.indices.begin(), country.indices.end());
        meshes.push_back(std::move(mesh));
    }
    constexpr int kHeight = 360;
    std::vector<ShapeRuns::Shape> shapes;
    for (std::size_t i = 0; i < meshes.size(); ++i)
        shapes.push_back(
            {i, &meshes[i], {1.2f, 0, 0, 1.2f, 320, 180}, kHeight, {0, 0, 640, kHeight}});
    ShapeRuns ahead, oneByOne;
    for (int frame = 0; frame < 2; ++frame) {
        // The second frame moves every shape: all are found again.
        if (frame == 1)
            for (auto& s : shapes) s.toScreen.tx += 3.5f;
        ahead.findAhead(shapes);
        for (const auto& shape : shapes) {
            const std::vector<SDL_Rect> found = ahead.of(shape);
            EXPECT_TRUE(sameRuns(found, oneByOne.of(shape))) << "shape " << shape.key;
        }
    }
}

}  // namespace
}  // namespace flagtable

#endif
