// The rendering seam the game talks to: materials, meshes and renderers (skinned ones too),
// cameras and the light, render settings (fog, ambient, sky), line and trail ribbons and
// particle effects. None of it needs a GPU: headless runs keep the same state, and the window
// layer (Window.h) draws it.
#pragma once

#include "platform/render/Camera.h"
#include "platform/render/ItemIcon.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialTweens.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/Ray.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
