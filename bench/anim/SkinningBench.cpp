// The CPU side of skinned characters per frame: animators evaluating their clips and the
// renderers' bone matrices and skinned bounds (what culling and the vertex shader need).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Goal.h"
#include "platform/Anim.h"
#include "platform/Engine.h"
#include "platform/Render.h"

namespace {

using namespace scrap;
using nlohmann::json;

// A zombie-sized skeleton: hips, spine, chest, neck, head, two arms and two legs of three
// bones each (17 bones), and a mesh of about 700 vertices spread over them.
const char* const kBones[] = {
    "Hips",
    "Hips/Spine",
    "Hips/Spine/Chest",
    "Hips/Spine/Chest/Neck",
    "Hips/Spine/Chest/Neck/Head",
    "Hips/Spine/Chest/ArmL",
    "Hips/Spine/Chest/ArmL/ForeL",
    "Hips/Spine/Chest/ArmL/ForeL/HandL",
    "Hips/Spine/Chest/ArmR",
    "Hips/Spine/Chest/ArmR/ForeR",
    "Hips/Spine/Chest/ArmR/ForeR/HandR",
    "Hips/LegL",
    "Hips/LegL/ShinL",
    "Hips/LegL/ShinL/FootL",
    "Hips/LegR",
    "Hips/LegR/ShinR",
    "Hips/LegR/ShinR/FootR",
};
// Positions in kBones serve as bone indices: Mesh() writes them into the vertices and the
// renderer's "bones" list is filled in the same order. A renamed or moved bone must change in
// Skeleton() too, since the clips find bones by these paths.
constexpr int kBoneCount = sizeof(kBones) / sizeof(kBones[0]);

json Node(const std::string& name, const Vector3& at) {
  return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"children", json::array()}};
}

// Builds from the leaves up, because push_back copies the json value: a child added to spine after
// spine has gone into hips would not appear in the result.
json Skeleton() {
  json hips = Node("Hips", {0, 1, 0});
  json spine = Node("Spine", {0, 0.2f, 0}), chest = Node("Chest", {0, 0.25f, 0}),
       neck = Node("Neck", {0, 0.25f, 0}), head = Node("Head", {0, 0.1f, 0});
  auto limb = [](const char* a, const char* b, const char* c, const Vector3& at, float down) {
    json x = Node(a, at), y = Node(b, {0, down, 0}), z = Node(c, {0, down, 0});
    y["children"].push_back(z);
    x["children"].push_back(y);
    return x;
  };
  neck["children"].push_back(head);
  chest["children"].push_back(neck);
  chest["children"].push_back(limb("ArmL", "ForeL", "HandL", {-0.25f, 0.2f, 0}, -0.3f));
  chest["children"].push_back(limb("ArmR", "ForeR", "HandR", {0.25f, 0.2f, 0}, -0.3f));
  spine["children"].push_back(chest);
  hips["children"].push_back(spine);
  hips["children"].push_back(limb("LegL", "ShinL", "FootL", {-0.12f, -0.05f, 0}, -0.45f));
  hips["children"].push_back(limb("LegR", "ShinR", "FootR", {0.12f, -0.05f, 0}, -0.45f));
  return hips;
}

// Yields 17 * 5 * 8 = 680 vertices and 17 * 4 * 8 * 6 = 3264 indices. Each bone gets its own open
// tube; no triangles join one bone's rings to the next bone's.
json Mesh() {
  json positions = json::array(), indices = json::array(), bones = json::array(),
       weights = json::array();
  // A ring of 8 vertices every 5 cm up each bone, each weighted to its bone and the next.
  int v = 0;
  for (int b = 0; b < kBoneCount; ++b) {
    for (int ring = 0; ring < 5; ++ring) {
      for (int k = 0; k < 8; ++k) {
        float a = 6.2831853f * static_cast<float>(k) / 8.0f;
        positions.push_back(
            {0.05f * std::cos(a) + 0.01f * b, 0.1f * b + 0.02f * ring, 0.05f * std::sin(a)});
        // "Next" means next in kBones, not a child: Head (4) is paired with ArmL (5). The modulo
        // keeps the last bone in range by pairing 16 with 0.
        bones.push_back({b, (b + 1) % kBoneCount});
        weights.push_back({0.7f, 0.3f});
        // The first ring has no ring below it to join to. At k == 7 the neighbour is the ring's
        // first vertex, so n steps back 7: v = 15 gives p = 7 and the triangles 7, 15, 8 and 7, 8,
        // 0.
        if (ring > 0) {
          int p = v - 8, n = k == 7 ? -7 : 1;
          indices.insert(indices.end(), {p, v, v + n, p, v + n, p + n});
        }
        ++v;
      }
    }
  }
  return {{"positions", positions},
          {"indices", indices},
          {"boneIndices", bones},
          {"boneWeights", weights}};
}

// Each key is a time followed by x, y, z. The first and last keys are equal, so the loop closes
// without a jump, and every bone has a curve, so no bone is left out of the evaluation.
json Clip(float sway) {
  json curves = json::array();
  for (int b = 0; b < kBoneCount; ++b) {
    curves.push_back({{"path", kBones[b]},
                      {"property", "rotation"},
                      {"keys", {{0, 0, 0, -sway}, {0.4, sway, 0, sway}, {0.8, 0, 0, -sway}}}});
  }
  // Starts and ends at height 1, where Skeleton() places the hips, and rises by 0.05 at mid-clip.
  curves.push_back({{"path", "Hips"},
                    {"property", "position"},
                    {"keys", {{0, 0, 1, 0}, {0.4, 0, 1.05, 0}, {0.8, 0, 1, 0}}}});
  return {{"length", 0.8},
          {"loop", true},
          {"curves", curves},
          {"events", {{{"time", 0.4}, {"function", "Attack"}}}}};
}

// 100 walking zombies, a third of them cross-fading at any time; one frame is the animation
// phase plus every renderer's bone matrices and skinned bounds.
void BM_SkinnedZombiesCpuFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  ContentLibrary library("/nonexistent-content");
  library.AddData("anim/walk.json", Clip(10));
  library.AddData("anim/attack.json", Clip(25));
  // One bool drives both directions: setting it fades Walk to Attack, clearing it fades back.
  library.AddData("anim/zombie.json",
                  {{"parameters", {{{"name", "Attack"}, {"type", "bool"}}}},
                   {"defaultState", "Walk"},
                   {"states",
                    {{{"name", "Walk"}, {"clip", "anim/walk.json"}},
                     {{"name", "Attack"}, {"clip", "anim/attack.json"}}}},
                   {"transitions",
                    {{{"from", "Walk"},
                      {"to", "Attack"},
                      {"duration", 0.3},
                      {"conditions", {{{"parameter", "Attack"}, {"mode", "if"}}}}},
                     {{"from", "Attack"},
                      {"to", "Walk"},
                      {"duration", 0.3},
                      {"conditions", {{{"parameter", "Attack"}, {"mode", "ifNot"}}}}}}}});
  json bones = json::array();
  for (const char* b : kBones) bones.push_back(b);
  // The skeleton and Body are siblings under the animated root, so the "Hips/..." paths start just
  // below the object that holds the Animator.
  const Template& zombie = library.AddTemplate(
      "templates/zombie.json",
      {{"name", "Zombie"},
       {"components", {{{"type", "Animator"}, {"controller", "anim/zombie.json"}}}},
       {"children",
        {Skeleton(),
         {{"name", "Body"},
          {"components",
           {{{"type", "SkinnedMeshRenderer"},
             {"mesh", Mesh()},
             {"bones", bones},
             {"rootBone", "Hips"}}}}}}}});
  Scene scene;
  std::vector<Animator*> animators;
  std::vector<SkinnedMeshRenderer*> renderers;
  for (int i = 0; i < 100; ++i) {
    // Ten per row; i / 10 is an integer division done before the scaling, so zombie 37 stands at x
    // = 7, z = 6.
    GameObject* z = zombie.Instantiate(scene, Vector3(static_cast<float>(i % 10), 0, i / 10 * 2.0f),
                                       Quaternion(1, 0, 0, 0));
    animators.push_back(z->GetComponent<Animator>());
    // Speeds run from 0.9 to 1.098, so the zombies drift out of step instead of all sampling the
    // same clip time.
    animators.back()->speed = 0.9f + 0.002f * static_cast<float>(i);
    renderers.push_back(
        z->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>());
  }
  AnimatorSystem* system = AnimatorSystem::Of(&scene);
  const float dt = 1.0f / 60.0f;
  int frame = 0;
  // Captures frame by reference, so the timed loop carries on the switching pattern where the
  // warm-up left it.
  auto step = [&] {
    // Every 20 frames a different third of them starts or stops attacking.
    if (frame % 20 == 0) {
      // Frame 0 picks zombies 0, 3, 6 and so on, frame 20 picks 2, 5, 8, and frame 40 picks 1, 4,
      // 7. Each switch therefore starts one group and stops another.
      for (size_t i = 0; i < animators.size(); ++i)
        animators[i]->SetBool("Attack", (i + static_cast<size_t>(frame / 20)) % 3 == 0);
    }
    ++frame;
    // Runs before the bounds are read, so that they are taken from this frame's pose.
    system->OnAnimate(dt);
    Vector3 min, max, sum(0);
    for (SkinnedMeshRenderer* r : renderers) {
      r->WorldBounds(min, max);  // bone matrices and skinned bounds
      sum += min + max;
    }
    // Keeps the compiler from dropping the bounds work as unused.
    benchmark::DoNotOptimize(sum);
  };
  // 120 steps hold six switches, enough for each third to have faded both into and out of Attack.
  for (int i = 0; i < 120; ++i) step();  // warm: every path has run once
  // Read after the warm-up, so building the scene and first-use allocations are not charged to the
  // frames.
  uint64_t allocations = bench::AllocationCount();
  int frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  // Taken before the results are reported, so that allocations made by reporting stay out of the
  // count. The max avoids a division by zero when no frame ran.
  const double allocs =
      static_cast<double>(bench::AllocationCount() - allocations) / std::max(frames, 1);
  bench::Goal(state, "frame_ms", 1e3 * seconds / std::max(frames, 1), 1.0);
  bench::Goal(state, "allocs_per_frame", allocs, 0.0);
  state.counters["zombies"] = 100;
}
BENCHMARK(BM_SkinnedZombiesCpuFrame)->Unit(benchmark::kMillisecond);

}  // namespace
