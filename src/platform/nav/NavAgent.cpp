/*
 * Ties an agent component to the Detour crowd of the surface it stands on. Enabling it registers
 * with the scene's NavWorld, and the crowd calls below need both surface_ and crowdIndex_, which
 * IsOnNavMesh checks. Targets are kept in the mesh's own space and shifted by the surface's
 * WorldOffset, so a destination moves along with its surface.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavSurfaceData.h"
#include "platform/nav/NavWorld.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(NavAgent);

NavAgent::~NavAgent() = default;

void NavAgent::Load(ContentReader& reader) {
  auto nonNegative = [&](const char* field, float& v) {
    if (reader.Read(field, v) && v < 0) reader.Fail(std::string(field) + " must not be negative");
  };
  nonNegative("speed", speed);
  nonNegative("acceleration", acceleration);
  nonNegative("angularSpeed", angularSpeed);
  // Written as a negated comparison so that NaN is rejected too.
  if (reader.Read("radius", radius) && !(radius > 0)) reader.Fail("radius must be positive");
  if (reader.Read("height", height) && !(height > 0)) reader.Fail("height must be positive");
  nonNegative("stoppingDistance", stoppingDistance);
  reader.Read("baseOffset", baseOffset);
  if (reader.Read("avoidanceQuality", avoidanceQuality) &&
      (avoidanceQuality < 0 || avoidanceQuality > 3)) {
    reader.Fail("avoidanceQuality must be 0 to 3");
  }
  reader.Read("updatePosition", updatePosition);
  reader.Read("updateRotation", updateRotation);
}

void NavAgent::OnEnable() {
  registered_ = true;
  NavWorld::Get(*gameObject()->GetScene()).AddAgent(this);
}

void NavAgent::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  if (NavWorld* w = gameObject()->GetScene()->GetSubsystem<NavWorld>()) w->RemoveAgent(this);
  // An agent that is enabled again starts without a destination.
  hasTarget_ = false;
}

bool NavAgent::SetDestination(const Vector3& target) {
  if (!IsOnNavMesh()) return false;
  NavSurface* s = surface_.Get();
  NavSurfaceData* d = s->Data();
  NavWorld* world = gameObject()->GetScene()->GetSubsystem<NavWorld>();
  Vector3 ext = world ? world->destinationExtents : Vector3(5, 10, 5);
  Vector3 offset = s->WorldOffset();
  // The mesh stays where it was built: if the surface has since moved 10 along x, a target at x =
  // 25 is looked up at 15.
  Vector3 local = target - offset;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(d->query->findNearestPoly(&local.x, &ext.x, &d->filter, &ref, nearest)) ||
      !ref) {
    // Beyond this surface (the car already on the next stage): head for the nearest place on
    // it within a wider reach, as a partial path would.
    Vector3 wide = ext * 8.0f;
    if (dtStatusFailed(d->query->findNearestPoly(&local.x, &wide.x, &d->filter, &ref, nearest)) ||
        !ref) {
      return false;
    }
  }
  // The polygons only approximate the ground, so the stored height comes from the source
  // triangles. The crowd still gets the unadjusted point, which belongs to ref.
  destinationLocal_ =
      Vector3(nearest[0], d->SurfaceHeight(nearest[0], nearest[2], nearest[1]), nearest[2]);
  destination_ = destinationLocal_ + offset;
  hasTarget_ = true;
  // A stopped agent only remembers the target; SetStopped(false) requests it later.
  if (!stopped_) d->crowd->requestMoveTarget(crowdIndex_, ref, nearest);
  return true;
}

Vector3 NavAgent::Destination() const {
  return IsOnNavMesh() && hasTarget_ ? destinationLocal_ + surface_->WorldOffset() : destination_;
}

void NavAgent::ResetPath() {
  hasTarget_ = false;
  if (IsOnNavMesh()) surface_->Data()->crowd->resetMoveTarget(crowdIndex_);
}

void NavAgent::SetStopped(bool stopped) {
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (!IsOnNavMesh()) return;
  if (stopped) {
    surface_->Data()->crowd->resetMoveTarget(crowdIndex_);
  } else if (hasTarget_) {
    // Stopping cleared the crowd's target, so resuming asks for a new path from where the agent is
    // now.
    SetDestination(destination_);
  }
}

bool NavAgent::Warp(const Vector3& position) {
  NavWorld* world = gameObject()->GetScene()->GetSubsystem<NavWorld>();
  // Being on a mesh is not required, so an agent that has no surface can be placed on one this
  // way.
  if (!world || !registered_) return false;
  return world->Place(this, position);
}

float NavAgent::RemainingDistance() const {
  if (!IsOnNavMesh() || !hasTarget_) return 0.0f;
  const dtCrowdAgent* ag = surface_->Data()->crowd->getAgent(crowdIndex_);
  Vector3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
  Vector3 target = destinationLocal_;
  // Until the crowd has a valid path with corners, the straight line is the best estimate.
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) {
    return glm::distance(pos, target);
  }
  float d = 0;
  Vector3 prev = pos;
  // Sums the legs through the corners the crowd knows. With the agent at 0, corners at 3 and 7 and
  // the target at 12 on one line, that is 3 + 4, plus 5 straight on because the last corner is not
  // flagged as the end.
  for (int i = 0; i < ag->ncorners; ++i) {
    Vector3 c(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]);
    d += glm::distance(prev, c);
    prev = c;
  }
  if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += glm::distance(prev, target);
  return d;
}

Vector3 NavAgent::Velocity() const {
  if (!IsOnNavMesh()) return Vector3(0);
  const dtCrowdAgent* ag = surface_->Data()->crowd->getAgent(crowdIndex_);
  return Vector3(ag->vel[0], ag->vel[1], ag->vel[2]);
}

}  // namespace scrap
