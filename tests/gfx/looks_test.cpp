// The eight level looks (scenes/templates/LookN.json): each loads, stays within the frame's
// budget from the start point in every direction, keeps the deer's meadow open and gentle, and
// looks unlike the others. With BF_LOOK_SHOTS=DIR the views are written there as PNG files.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/game_types.h"
#include "content/register_content.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/drawables/mesh.h"
#include "platform/scene/registry.h"
#include "platform/drawables/drawables.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/window/window.h"
#include "tests/support/gl_context.h"

namespace bf {
namespace {

// Builds each numbered look from its template, one at a time in a shared engine, and judges it by
// sampled ground heights, by the slopes around its lake, and by rendered frames. loadLook attaches
// the look and hands back a plain pointer; each loop must end by destroying it and running a frame
// of no length, so that the next look is measured alone. The budget test opens a window and a
// renderer, while the other two fixture tests read heights straight from Terrain. The MeshLibrary
// tests use no fixture: they walk the meshes of the game's own registry.
constexpr int kLooks = 8;
constexpr int kW = 320, kH = 180;  // small: the budget counts do not depend on the size

struct Thumb {
  // Indexed by row, column and colour channel; the cells first gather sums and hold means from 0
  // to 1 once divided.
  float cell[6][8][3];  // mean colour of a coarse grid
};

class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    registerPlatformTypes(registry);
    registerContent(registry);
    log.setEcho(false);
    engine = std::make_unique<Engine>(registry, log);
    library =
        std::make_unique<SceneLibrary>(std::filesystem::path(BF_SOURCE_DIR) / "scenes", registry);
  }
  // Returns null when the template cannot be built. The pointer is read before the move, because
  // root is empty afterwards; the engine then owns the look, and the caller ends it with
  // engine->destroy.
  GameObject* loadLook(int n, std::string& error) {
    auto root = library->buildTemplate(*engine, "Look" + std::to_string(n), error);
    if (!root) return nullptr;
    GameObject* raw = root.get();
    engine->attachRoot(std::move(root), true);
    return raw;
  }
  // The engine and the library are built from the registry, so it is declared first and destroyed
  // last.
  Registry registry;
  Log log;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SceneLibrary> library;
};

TEST_F(LooksTest, GroundIsGentleWhereThePlayerStandsAndTheDeerGraze) {
  for (int n = 1; n <= kLooks; ++n) {
    SCOPED_TRACE("Look" + std::to_string(n));
    std::string error;
    GameObject* look = loadLook(n, error);
    ASSERT_NE(look, nullptr) << error;
    auto* ground = look->getComponentInChildren<Terrain>();
    ASSERT_NE(ground, nullptr);
    float start = ground->heightAt(0, 0);
    // waterLevel is measured from the terrain object's own height: an object at y = 2 with a
    // waterLevel of -1 has its water at 1.
    float level =
        (ground->gameObject() ? ground->object().position().y : 0.0f) + ground->waterLevel;
    // Twelve rows of seven points, 84 samples a look, reaching from the start point past the deer.
    for (float z = 0; z <= 55; z += 5) {
      for (float x = -15; x <= 15; x += 5) {
        float y = ground->heightAt(x, z);
        EXPECT_LT(std::abs(y - start), 6.0f) << "at " << x << "," << z;
        EXPECT_GT(y, level + 0.3f) << "the meadow is dry at " << x << "," << z;
      }
    }
    // The deer's meadow can be seen from the start: the ground between does not rise above the line
    // of sight.
    float eye = start + 1.7f, deer = ground->heightAt(0, 40) + 1.0f;
    // The limit runs straight from the eye to the deer. With the start at 0 and the deer's ground
    // at 2, the eye is at 1.7 and the deer at 3.0, so at z = 20 the ground must stay below 2.35.
    for (float z = 2; z < 38; z += 2)
      EXPECT_LT(ground->heightAt(0, z), eye + (deer - eye) * z / 40.0f);
    // No prop stands in the meadow.
    for (const auto& child : look->children()) {
      // Only the look's direct children are searched, so a PropScatter nested deeper would not be
      // checked.
      if (auto* scatter = child->getComponent<PropScatter>()) {
        if (scatter->kind == "bracken" || scatter->kind == "heather")
          continue;  // knee high at most
        for (const glm::mat4& m : scatter->placements()) {
          // The fourth column of a placement matrix is its position. A prop at (10, 30) is 12.8
          // from the meadow's centre at (0, 38) and fails the 14 limit.
          glm::vec2 p{m[3].x, m[3].z};
          EXPECT_GT(glm::length(p - glm::vec2(0, 38)), 14.0f) << scatter->kind << " in the meadow";
          EXPECT_GT(glm::length(p), 6.0f) << scatter->kind << " on the start point";
        }
      }
    }
    engine->destroy(look);
    engine->frame(0.0);
  }
}

// A lake dug into high ground has banks a deer could walk, not a cliff: seen from the start point,
// a sheer bank stood out as a flat slab behind the trees of Look1.
TEST_F(LooksTest, LakeBanksRiseGently) {
  // Looks without a lake are passed over, so the lakes are counted to keep the test from passing
  // with nothing measured.
  int lakes = 0;
  for (int n = 1; n <= kLooks; ++n) {
    SCOPED_TRACE("Look" + std::to_string(n));
    std::string error;
    GameObject* look = loadLook(n, error);
    ASSERT_NE(look, nullptr) << error;
    auto* ground = look->getComponentInChildren<Terrain>();
    ASSERT_NE(ground, nullptr);
    if (ground->lakeRadius > 0.0f) {
      ++lakes;
      const glm::vec2 c = ground->lakeCenter;
      const float r = ground->lakeRadius;
      // Walks rays about a twentieth of a radian apart, a little under a full turn in all.
      for (float a = 0.0f; a < 6.2832f; a += 0.05f) {
        const glm::vec2 out(std::cos(a), std::sin(a));
        // From well inside the lake to well outside it, so both sides of the shore are walked: a
        // radius of 20 gives 11 to 32.
        for (float d = 0.55f * r; d < 1.6f * r; d += 1.0f) {
          glm::vec2 p = c + out * d, q = c + out * (d + 2.0f);
          // Rise over a run of two units: a height difference of 1.6 gives 0.8, which is already
          // too steep. The first steep sample ends the test.
          float rise = std::abs(ground->heightAt(q.x, q.y) - ground->heightAt(p.x, p.y)) / 2.0f;
          ASSERT_LT(rise, 0.8f) << "bank at " << p.x << "," << p.y;
        }
      }
    }
    engine->destroy(look);
    engine->frame(0.0);
  }
  EXPECT_GE(lakes, 4);
}

TEST_F(LooksTest, EachLookStaysInBudgetAndLooksItsOwn) {
  const char* shots = std::getenv("BF_LOOK_SHOTS");
  WindowOptions opts;
  // All looks in one run share a size, so their coarse pictures stay comparable whichever size is
  // used.
  opts.width = shots ? 1280 : kW;
  opts.height = shots ? 720 : kH;
  opts.vsync = false;
  std::string error;
  auto window = Window::open(*engine, opts, error);
  if (!window && test::glRequired()) FAIL() << "no GL context under CI=true: " << error;
  if (!window) GTEST_SKIP() << "no GL context here: " << error;
  auto renderer = std::make_unique<Renderer>(*engine);
  ASSERT_TRUE(renderer->ok()) << renderer->error();

  std::vector<Thumb> thumbs;
  for (int n = 1; n <= kLooks; ++n) {
    SCOPED_TRACE("Look" + std::to_string(n));
    GameObject* look = loadLook(n, error);
    ASSERT_NE(look, nullptr) << error;
    auto* ground = look->getComponentInChildren<Terrain>();
    ASSERT_NE(ground, nullptr);
    GameObject* cam = engine->createObject("Camera");
    auto* camera = addComponent<Camera>(*cam);
    camera->fieldOfView = 50.0f;
    cam->setPosition({0, ground->heightAt(0, 0) + 1.7f, 0});
    std::vector<GameObject*> herd;
    for (int d = 0; d < 5; ++d) {
      // Spreads the five deer over x = -8, -4, 0, 4, 8 and z = 38, 41, 44, 38, 41, so the budget
      // is measured with a herd in the meadow.
      float x = -8.0f + 4.0f * d, z = 38.0f + 3.0f * ((d * 7) % 3);
      GameObject* deer = engine->createObject("Deer");
      deer->setPosition({x, ground->heightAt(x, z), z});
      deer->setEulerAngles({0, 40.0f + 55.0f * d, 0});
      addComponent<MeshRenderer>(*deer)->mesh = "deer";
      herd.push_back(deer);
    }
    for (int yaw = 0; yaw < 360; yaw += 90) {
      cam->setEulerAngles({yaw == 0 ? 3.0f : 0.0f, static_cast<float>(yaw), 0});
      renderer->drawFrame();
      Renderer::Stats s = renderer->lastFrameStats();
      EXPECT_LE(s.drawCalls, 100) << "yaw " << yaw;
      EXPECT_LE(s.triangles, 60000) << "yaw " << yaw;
      // The budget holds for all four headings, but the picture is taken only from the one that
      // faces the herd.
      if (yaw != 0) continue;
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      ASSERT_TRUE(renderer->readPixels(px, w, h));
      Thumb t{};
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Whole-number division picks the cell: at 320x180 the last pixel, x = 319 and y = 179,
          // lands in column 7 and row 5, never past the end.
          float* c = t.cell[y * 6 / h][x * 8 / w];
          for (int k = 0; k < 3; ++k) c[k] += px[(static_cast<size_t>(y) * w + x) * 4 + k] / 255.0f;
        }
      }
      // Both window sizes divide evenly by 8 and 6, so each cell has the same count: 40 x 30 =
      // 1200 pixels at 320x180.
      const float perCell = static_cast<float>(w / 8) * static_cast<float>(h / 6);
      for (auto& row : t.cell) {
        for (auto& c : row) {
          for (float& v : c) v /= perCell;
        }
      }
      thumbs.push_back(t);
      if (shots) {
        std::filesystem::create_directories(shots);
        std::string path = std::string(shots) + "/Look" + std::to_string(n) + ".png";
        EXPECT_TRUE(renderer->writeScreenshot(path, error)) << error;
      }
    }
    engine->destroy(look);
    engine->destroy(cam);
    for (GameObject* d : herd) engine->destroy(d);
    engine->frame(0.0);
  }
  // Told apart at a glance: the coarse pictures of any two looks differ clearly.
  for (int a = 0; a < kLooks; ++a) {
    // Starting at a + 1 compares each pair once, 28 pairs for eight looks.
    for (int b = a + 1; b < kLooks; ++b) {
      float diff = 0.0f;
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
          for (int k = 0; k < 3; ++k)
            diff += std::abs(thumbs[a].cell[y][x][k] - thumbs[b].cell[y][x][k]);
        }
      }
      // The mean difference over 144 values; 0.04 is about 10 steps of 255 in each channel.
      EXPECT_GT(diff / (6 * 8 * 3), 0.04f)
          << "Look" << a + 1 << " and Look" << b + 1 << " look alike";
    }
  }
  // The renderer goes first, while the window it draws in is still open.
  renderer.reset();
}

gfx::MeshLibrary& contentMeshes() { return gameRegistry().library<gfx::MeshLibrary>(); }

TEST(MeshLibrary, EveryMeshIsBuiltStandingOnTheGround) {
  for (const std::string& name : contentMeshes().names()) {
    SCOPED_TRACE(name);
    const gfx::MeshData* m = contentMeshes().mesh(name);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->triangles(), 4);
    EXPECT_LT(m->triangles(), 1500) << "low poly";
    float lowest = 1e9f;
    for (const auto& v : m->vertices) lowest = std::min(lowest, v.position.y);
    EXPECT_LT(lowest, 0.15f) << "stands on its origin";
    // Together with the check above, the lowest point must lie between -0.6 and 0.15: at 0.2 a
    // mesh would float, at -0.7 it would be sunk too deep.
    EXPECT_GT(lowest, -0.6f);
  }
  EXPECT_EQ(contentMeshes().mesh("no such mesh"), nullptr);
}

TEST(MeshLibrary, StandInsForFarCopiesAreSmallerButTakeTheSamePlace) {
  int standIns = 0;
  for (const std::string& name : contentMeshes().names()) {
    const gfx::MeshData* far = contentMeshes().far(name);
    if (!far) continue;
    SCOPED_TRACE(name);
    ++standIns;
    const gfx::MeshData* full = contentMeshes().mesh(name);
    ASSERT_NE(full, nullptr);
    EXPECT_GT(far->triangles(), 4);
    EXPECT_LE(far->triangles() * 2, full->triangles()) << "at most half the faces";
    // The same place and size, so that swapping one for the other does not jump.
    EXPECT_LT(glm::length(far->boundsCenter - full->boundsCenter), 0.2f * full->boundsRadius);
    EXPECT_NEAR(far->boundsRadius, full->boundsRadius, 0.25f * full->boundsRadius);
    float lowest = 1e9f;
    for (const auto& v : far->vertices) lowest = std::min(lowest, v.position.y);
    EXPECT_LT(lowest, 0.15f) << "stands on its origin";
  }
  EXPECT_GE(standIns, 4) << "the props scattered in hundreds have stand-ins";
  EXPECT_EQ(contentMeshes().far("no such mesh"), nullptr);
}

}  // namespace
}  // namespace bf
