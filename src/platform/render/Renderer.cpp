/*
 * Keeps renderers registered with the scene's RenderWorld while they are enabled and gives it what
 * it needs to decide visibility: world-space bounds and a stored visible flag. OnEnable and
 * OnDisable add to and remove from the world's lists, so each enable needs its matching disable.
 * Meshes transform a cached local box, while lines and trails box their points and pad by the
 * ribbon's width. Trails also keep a timed history that Sample maintains and that the position,
 * age and bounds queries read.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderWorld.h"

namespace scrap {

namespace {
// Leaves min and max untouched when there are no points, so callers must check the result. The pad
// widens the box on every side: points at x 1 and 3 with pad 0.5 give 0.5 to 3.5.
bool PointsBounds(const std::vector<Vector3>& points, float pad, Vector3& min, Vector3& max) {
  if (points.empty()) return false;
  min = max = points.front();
  for (const Vector3& p : points) math::Encapsulate(min, max, p);
  min -= Vector3(pad);
  max += Vector3(pad);
  return true;
}
}  // namespace

bool Renderer::IsVisible() const {
  Scene* scene = gameObject()->GetScene();
  RenderWorld* world = scene ? scene->GetSubsystem<RenderWorld>() : nullptr;
  // A world that draws no frames has no fresh pass result in visible_, so the test runs on the
  // spot, and a disabled renderer answers false before it. Without a scene or a world the stored
  // flag is returned.
  if (world && !world->DrawsFrames()) return IsActiveAndEnabled() && world->ComputeVisible(*this);
  return visible_;
}

void Renderer::Load(ContentReader& reader) {
  std::shared_ptr<Material> single;
  // The single form replaces the whole list with one entry. The list form is read afterwards into
  // the same vector.
  if (reader.Read("material", single)) sharedMaterials = {single};
  reader.Read("materials", sharedMaterials);
}

void Renderer::OnEnable() {
  RenderWorld::AddTo(RenderWorld::Of(gameObject()->GetScene())->renderers, this);
}

void Renderer::OnDisable() {
  // Cleared so that VisibleInLastPass does not keep reporting an old result while the renderer is
  // off.
  visible_ = false;
  if (auto* w = gameObject()->GetScene()->GetSubsystem<RenderWorld>())
    RenderWorld::RemoveFrom(w->renderers, this);
}

const std::shared_ptr<Material>& Renderer::SharedMaterial() const {
  // The function returns a reference, so the empty case needs an object that outlives the call. A
  // reference to a real entry lasts only until the vector is resized.
  static const std::shared_ptr<Material> none;
  return sharedMaterials.empty() ? none : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material, int index) {
  if (index < 0) return;
  size_t i = static_cast<size_t>(index);
  // Gaps are filled with null materials: setting index 2 on an empty list gives three entries, the
  // first two null.
  if (sharedMaterials.size() <= i) sharedMaterials.resize(i + 1);
  if (ownCopy_.size() <= i) ownCopy_.resize(i + 1, false);
  sharedMaterials[i] = std::move(material);
  // The new material counts as shared again, so the next GetMaterial copies it instead of handing
  // it out for editing.
  ownCopy_[i] = false;
}

Material* Renderer::GetMaterial(int index) {
  if (index < 0) return nullptr;
  size_t i = static_cast<size_t>(index);
  if (sharedMaterials.size() <= i) sharedMaterials.resize(i + 1);
  // sharedMaterials is public and can grow without this class noticing, so the flags catch up here
  // before they are indexed.
  if (ownCopy_.size() < sharedMaterials.size()) ownCopy_.resize(sharedMaterials.size(), false);
  // Only the first call for an entry makes a copy; later calls return the same pointer. The entry
  // owns the material, so the raw pointer is good only while the entry, or another shared_ptr,
  // holds it. An empty entry gets a default material without the name suffix.
  if (!ownCopy_[i]) {
    auto copy = sharedMaterials[i] ? std::make_shared<Material>(*sharedMaterials[i])
                                   : std::make_shared<Material>();
    if (sharedMaterials[i]) copy->name = sharedMaterials[i]->name + " (Instance)";
    sharedMaterials[i] = std::move(copy);
    ownCopy_[i] = true;
  }
  return sharedMaterials[i].get();
}

void MeshRenderer::Load(ContentReader& reader) {
  Renderer::Load(reader);
  reader.Read("mesh", mesh);
}

bool MeshRenderer::WorldBounds(Vector3& min, Vector3& max) const {
  if (!mesh || mesh->positions.empty()) return false;
  // The local box is recomputed only when the mesh pointer or its version changes, so code that
  // edits positions in place must raise the version or the old box stays in use.
  if (boundsMesh_ != mesh.get() || boundsVersion_ != mesh->version) {
    mesh->Bounds(localMin_, localMax_);
    boundsMesh_ = mesh.get();
    boundsVersion_ = mesh->version;
  }
  const Matrix4& m = transform()->LocalToWorldMatrix();
  // The bits of i pick the corner: 5 is binary 101, so it takes max x, min y and max z. All eight
  // are transformed because a rotation can make any of them the extreme one.
  for (int i = 0; i < 8; ++i) {
    Vector3 p((i & 1) ? localMax_.x : localMin_.x, (i & 2) ? localMax_.y : localMin_.y,
              (i & 4) ? localMax_.z : localMin_.z);
    Vector3 w = Vector3(m * Vector4(p, 1));
    // The first corner seeds the box; starting from zero would always pull in the world origin.
    if (i == 0) {
      min = max = w;
    } else {
      math::Encapsulate(min, max, w);
    }
  }
  return true;
}

void RibbonStyle::Load(ContentReader& reader) {
  reader.Read("startWidth", startWidth);
  reader.Read("endWidth", endWidth);
  reader.Read("widthMultiplier", widthMultiplier);
  reader.Read("startColor", startColor);
  reader.Read("endColor", endColor);
}

void LineRenderer::Load(ContentReader& reader) {
  Renderer::Load(reader);
  style.Load(reader);
  reader.Read("useWorldSpace", useWorldSpace);
  reader.Read("positions", positions_);
}

void LineRenderer::SetPositionCount(int count) {
  positions_.resize(static_cast<size_t>(std::max(0, count)), Vector3(0));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index >= 0 && index < PositionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < PositionCount() ? positions_[static_cast<size_t>(index)]
                                               : Vector3(0);
}

void LineRenderer::WorldPositions(std::vector<Vector3>& out) const {
  if (useWorldSpace) {
    out.insert(out.end(), positions_.begin(), positions_.end());
    return;
  }
  const Matrix4& m = transform()->LocalToWorldMatrix();
  for (const Vector3& p : positions_) out.push_back(Vector3(m * Vector4(p, 1)));
}

bool LineRenderer::WorldBounds(Vector3& min, Vector3& max) const {
  if (positions_.empty()) return false;
  // Half of the wider end's width reaches out to each side of the line: widths 0.2 and 0.6 with
  // multiplier 2 give a pad of 0.6.
  float pad = std::max(style.startWidth, style.endWidth) * style.widthMultiplier * 0.5f;
  if (useWorldSpace) return PointsBounds(positions_, pad, min, max);
  std::vector<Vector3> world;
  WorldPositions(world);
  return PointsBounds(world, pad, min, max);
}

void TrailRenderer::Load(ContentReader& reader) {
  Renderer::Load(reader);
  style.Load(reader);
  reader.Read("time", time);
  reader.Read("minVertexDistance", minVertexDistance);
  reader.Read("emitting", emitting);
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  RenderWorld::AddTo(RenderWorld::Of(gameObject()->GetScene())->trails, this);
  // A pooled object comes back somewhere else: never draw a streak from where it last was.
  Clear();
}

void TrailRenderer::OnDisable() {
  Renderer::OnDisable();
  if (auto* w = gameObject()->GetScene()->GetSubsystem<RenderWorld>())
    RenderWorld::RemoveFrom(w->trails, this);
}

void TrailRenderer::Clear() {
  points_.clear();
}

int TrailRenderer::PositionCount() const {
  // The extra one is the live head at the object's current position, so the count is never 0.
  return static_cast<int>(points_.size()) + 1;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index >= 0 && index < static_cast<int>(points_.size()))
    return points_[static_cast<size_t>(index)].position;
  return transform()->Position();
}

float TrailRenderer::GetAge(int index) const {
  if (index >= 0 && index < static_cast<int>(points_.size())) {
    // Ages are measured against the time of the last Sample call, so they stand still between
    // samples.
    return static_cast<float>(now_ - points_[static_cast<size_t>(index)].time);
  }
  return 0.0f;
}

void TrailRenderer::Sample(double now) {
  now_ = now;
  size_t expired = 0;
  // Points are stored oldest first, so the scan can stop at the first one still young enough. The
  // limit itself is kept: with time 5 and now 10, a point from 5 stays and one from 4.9 goes.
  while (expired < points_.size() && now - points_[expired].time > static_cast<double>(time))
    ++expired;
  if (expired > 0)
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(expired));
  // This check follows the expiry on purpose: a trail that stopped emitting still loses its old
  // points.
  if (!emitting || !IsActiveAndEnabled()) return;
  Vector3 p = transform()->Position();
  // The distance is taken from the last recorded point, not from the last frame's position, so
  // slow movement adds up until it reaches the threshold.
  if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) {
    points_.push_back({p, now});
  }
}

bool TrailRenderer::WorldBounds(Vector3& min, Vector3& max) const {
  // Starting from the current position gives a valid box even with an empty history, which is why
  // this never returns false.
  min = max = transform()->Position();
  for (const Point& p : points_) math::Encapsulate(min, max, p.position);
  float pad = std::max(style.startWidth, style.endWidth) * style.widthMultiplier * 0.5f;
  min -= Vector3(pad);
  max += Vector3(pad);
  return true;
}

SCRAP_REGISTER_COMPONENT(MeshRenderer);
SCRAP_REGISTER_COMPONENT(LineRenderer);
SCRAP_REGISTER_COMPONENT(TrailRenderer);

}  // namespace scrap
