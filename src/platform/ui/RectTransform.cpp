/*
 * Resolves anchors, pivot and size delta into a rectangle and keeps the Transform's local position
 * in step with it. Apply runs on each layout: it first absorbs moves made through the Transform,
 * then Recompute derives the rectangle and writes the position back. Setters follow the same
 * order, taking over the live position before they change a field. laidOut_, seenParent_ and
 * lastWritten_ decide whether the stored offset or the Transform holds the truth.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RectTransform);

void RectTransform::Load(ContentReader& reader) {
  reader.Read("anchorMin", anchorMin_);
  reader.Read("anchorMax", anchorMax_);
  reader.Read("pivot", pivot_);
  reader.Read("sizeDelta", sizeDelta_);
  reader.Read("anchoredPosition", anchoredPosition_);
  Vector2 size;
  // Read after sizeDelta, so it wins when both are given.
  if (reader.Read("size", size)) sizeDelta_ = size;  // a plain size for point anchors
  initialLocal_ = Vector2(transform()->LocalPosition());
  initialKnown_ = true;
}

void RectTransform::Awake() {
  // Objects that went through Load keep the baseline taken there, so a move made in between still
  // counts as a placement.
  if (initialKnown_) return;
  initialLocal_ = Vector2(transform()->LocalPosition());
  initialKnown_ = true;
}

Vector2 RectTransform::AnchoredPosition() const {
  // anchorRef_ is meaningful only after a layout under the same parent; until then the stored
  // offset is the answer.
  if (!laidOut_ || transform()->Parent() != seenParent_) return anchoredPosition_;
  return Vector2(transform()->LocalPosition()) - anchorRef_;
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  // Recompute writes the position from anchoredPosition_, so without this line a move made through
  // the Transform since the last pass would be undone. The other setters do it for the same
  // reason.
  anchoredPosition_ = AnchoredPosition();
  anchorMin_ = v;
  Recompute();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
  anchoredPosition_ = AnchoredPosition();
  anchorMax_ = v;
  Recompute();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
  anchoredPosition_ = AnchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  Recompute();
}
void RectTransform::SetPivot(const Vector2& v) {
  anchoredPosition_ = AnchoredPosition();
  pivot_ = v;
  Recompute();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
  anchoredPosition_ = AnchoredPosition();
  sizeDelta_ = v;
  Recompute();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
  anchoredPosition_ = v;
  if (!gameObject()) return;
  // An explicit anchored position wins over a pose the Transform was given before the next
  // layout pass (a fresh instance, a re-parenting).
  if (!laidOut_) {
    initialLocal_ = Vector2(transform()->LocalPosition());
    initialKnown_ = true;
  }
  // Accepting the current parent lets Recompute write at once after a re-parenting, and keeps
  // Apply from taking the old pose over this offset.
  seenParent_ = transform()->Parent();
  Recompute();
}
void RectTransform::SetSize(const Vector2& size) {
  // With anchors 0 and 1 in a parent 400 wide, a size of 300 gives a size delta of -100.
  Vector2 anchorSpan = (anchorMax_ - anchorMin_) * parentRect_.size;
  SetSizeDelta(size - anchorSpan);
}

void RectTransform::Apply(const UiRect& parentRect) {
  // Absorb moves made through the Transform since the last pass, so local position keeps
  // meaning the pivot's place. A new parent means the current local pose is authoritative.
  Vector2 local(transform()->LocalPosition());
  const Transform* parent = transform()->Parent();
  bool placedByTransform =
      laidOut_ ? parent != seenParent_ : initialKnown_ && local != initialLocal_;
  // Measured against the old anchorRef_, before the new parent rectangle is used, so the offset
  // survives a parent's resize.
  if (laidOut_ && !placedByTransform && local != lastWritten_)
    anchoredPosition_ = local - anchorRef_;
  parentRect_ = parentRect;
  seenParent_ = parent;
  if (placedByTransform) {
    // Solves Recompute's placement backwards for the offset. If the parent starts at -200 and both
    // anchors are 0, a local x of -150 gives an offset of 50.
    Vector2 aMin = parentRect_.min + anchorMin_ * parentRect_.size;
    Vector2 aMax = parentRect_.min + anchorMax_ * parentRect_.size;
    anchoredPosition_ = local - (aMin + (aMax - aMin) * pivot_);
  }
  // Recompute returns before writing the position unless this is set.
  laidOut_ = true;
  Recompute();
}

void RectTransform::SetDriven(const UiRect& rect) {
  rect_ = rect;
  sizeDelta_ = rect.size;
  anchorMin_ = anchorMax_ = Vector2(0.5f);
  // Inverse of the rectangle made in Recompute: a minimum of -960 with width 1920 gives pivot 0.5.
  // An empty rectangle keeps the old pivot.
  if (rect.size.x > 0 && rect.size.y > 0) pivot_ = -rect.min / rect.size;
  // Keeps Recompute from writing the Transform, whose position stays under outside control.
  laidOut_ = false;
}

void RectTransform::Recompute() {
  Vector2 aMin = parentRect_.min + anchorMin_ * parentRect_.size;
  Vector2 aMax = parentRect_.min + anchorMax_ * parentRect_.size;
  // Equal anchors leave just the size delta; anchors spanning 400 with a delta of -20 give 380.
  Vector2 size = aMax - aMin + sizeDelta_;
  rect_ = UiRect{-pivot_ * size, size};
  // Not laid out yet, or re-parented since: the next pass places it from its Transform.
  if (!laidOut_ || transform()->Parent() != seenParent_) return;
  anchorRef_ = aMin + (aMax - aMin) * pivot_;
  Vector2 local = anchorRef_ + anchoredPosition_;
  Vector3 lp = transform()->LocalPosition();
  // Only x and y are laid out; z is kept, and an unchanged position is not written again.
  if (lp.x != local.x || lp.y != local.y) transform()->SetLocalPosition({local.x, local.y, lp.z});
  // Read back from the Transform, so that Apply compares like with like and does not mistake its
  // own write for a move.
  lastWritten_ = Vector2(transform()->LocalPosition());
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
  const Matrix4& m = transform()->LocalToWorldMatrix();
  Vector2 lo = rect_.min, hi = rect_.Max();
  Vector2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vector2(m * Vector4(local[i], 0.0f, 1.0f));
}

Vector2 RectTransform::ScreenCenter() const {
  const Matrix4& m = transform()->LocalToWorldMatrix();
  return Vector2(m * Vector4(rect_.Center(), 0.0f, 1.0f));
}

bool RectTransform::ScreenToLocal(const Vector2& screen, Vector2& local) const {
  return ScreenPointToRectLocal(transform()->LocalToWorldMatrix(), screen, local);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screen) const {
  Vector2 local;
  // The order matters: local is used only when the mapping succeeded.
  return ScreenToLocal(screen, local) && rect_.Contains(local);
}

}  // namespace scrap
