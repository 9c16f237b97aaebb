#if FLAGTABLE_HAS_SDL

#include <gtest/gtest.h>

#include <algorithm>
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

// The pixels the runs fill, once each: -1 where two overlap.
std::vector<int> covered(const std::vector<SDL_Rect>& runs, int width, int height) {
    std::vector<int> pixels(static_cast<std::size_t>(width) * height, 0);
    for (const SDL_Rect& r : runs)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                int& p = pixels[static_cast<std::size_t>(y) * width + x];
                p = p == 0 ? 1 : -1;
            }
    return pixels;
}

// The map found ahead on the workers, its groups of triangles shared out,
// fills the pixels it fills found at once, each once.
TEST(ShapeRuns, FoundAheadOnTheWorkersAsOneByOne) {
    std::string error;
    const auto map =
        readWorldMap(std::string(FLAGTABLE_SOURCE_ASSET_DIR) + "/map/world.map", error);
    ASSERT_TRUE(map) << error;
    // The countries one by one, and a continent's worth of them as one shape.
    std::vector<Mesh2D> meshes(1);
    for (const MapCountry& country : map->countries) {
        Mesh2D mesh;
        for (std::size_t k = 0; k + 1 < country.vertices.size(); k += 2)
            mesh.vertices.push_back({country.vertices[k], country.vertices[k + 1]});
        mesh.indices.assign(country.indices.begin(), country.indices.end());
        if (country.continent == Continent::Asia) {
            const auto first = static_cast<std::uint32_t>(meshes[0].vertices.size());
            meshes[0].vertices.insert(meshes[0].vertices.end(), mesh.vertices.begin(),
                                      mesh.vertices.end());
            for (const std::uint32_t i : mesh.indices) meshes[0].indices.push_back(first + i);
        }
        meshes.push_back(std::move(mesh));
    }
    constexpr int kHeight = 360;
    std::vector<ShapeRuns::Shape> shapes;
    for (std::size_t i = 0; i < meshes.size(); ++i)
        shapes.push_back({i,
                          &meshes[i],
                          meshes[i].indices,
                          {1.2f, 0, 0, 1.2f, 320, 180},
                          kHeight,
                          {0, 0, 640, kHeight}});
    ShapeRuns ahead, oneByOne;
    for (int frame = 0; frame < 3; ++frame) {
        // The second frame moves every shape, and the third zooms in on one
        // place, where most groups are off the screen: all are found again.
        for (auto& s : shapes) {
            if (frame == 1) s.toScreen.tx += 3.5f;
            if (frame == 2) s.toScreen = {9.6f, 0, 0, 9.6f, 120, 40};
        }
        ahead.findAhead(shapes);
        std::ptrdiff_t filled = 0;
        for (const auto& shape : shapes) {
            const std::vector<int> found = covered(ahead.of(shape), 640, kHeight);
            filled += std::count(found.begin(), found.end(), 1);
            EXPECT_EQ(std::count(found.begin(), found.end(), -1), 0) << "shape " << shape.key;
            EXPECT_EQ(found, covered(oneByOne.of(shape), 640, kHeight)) << "shape " << shape.key;
        }
        EXPECT_GT(filled, 640 * kHeight / 4) << "frame " << frame << ": too little drawn to tell";
    }
}

}  // namespace
}  // namespace flagtable

#endif
