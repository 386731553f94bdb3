// Helpers shared by the render tests: an offscreen window per test and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Window.h"

namespace scrap::test {

/// One RGBA pixel of a frame read back from the window (x, y from the bottom left).
struct Pixel {
  int r, g, b, a;
};

/// A frame read back from the window.
struct Frame {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  Pixel At(int x, int y) const {
    size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                static_cast<size_t>(x)) *
               4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

inline std::unique_ptr<GameWindow> OpenTestWindow(Scene& scene, int w, int h) {
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.offscreen = true;
  o.vsync = false;
  o.resizable = false;
  return CreateWindowRenderer(scene, o);
}

inline Frame ReadFrame(GameWindow& window) {
  Frame f;
  EXPECT_TRUE(window.ReadPixels(f.rgba, f.width, f.height));
  return f;
}

/// Colour channels within tolerance of an expected colour in [0, 1].
inline ::testing::AssertionResult Near(const Pixel& p, const Color& c, int tolerance = 6) {
  int er = static_cast<int>(c.r * 255.0f + 0.5f), eg = static_cast<int>(c.g * 255.0f + 0.5f),
      eb = static_cast<int>(c.b * 255.0f + 0.5f);
  if (std::abs(p.r - er) <= tolerance && std::abs(p.g - eg) <= tolerance &&
      std::abs(p.b - eb) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << p.r << ", " << p.g << ", " << p.b
                                       << ") expected (" << er << ", " << eg << ", " << eb << ")";
}

inline GameObject* AddMesh(Scene& scene, const char* name, const char* shape,
                           std::shared_ptr<Material> m, const Vector3& position,
                           float scale = 1.0f) {
  GameObject* go = scene.CreateObject(name);
  go->transform()->SetPosition(position);
  go->transform()->SetLocalScale(Vector3(scale));
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = primitives::Shared(shape);
  r->SetSharedMaterial(std::move(m));
  return go;
}

inline std::shared_ptr<Material> MakeMaterial(ShaderKind shader, const Color& color) {
  auto m = std::make_shared<Material>(shader);
  m->SetMainColor(color);
  return m;
}

}  // namespace scrap::test
