/*
 * Throws a ring of round child images out of the object, each shrinking and fading until its fade
 * callback destroys it. The list of references links the methods: Play prunes and fills it,
 * OnDisable destroys what is left and clears it, and IsPlaying looks for live entries.
 */
#include "game/ui/UiBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UiBurst);

void UiBurst::Load(ContentReader& r) {
  r.Read("count", count);
  r.Read("distance", distance);
  r.Read("duration", duration);
  r.Read("size", size);
  r.Read("color", color);
  if (count < 0) r.Fail("count cannot be negative");
}

void UiBurst::Play() {
  // Counted before the active check, so calls on a hidden object count too.
  ++playCount_;
  if (!gameObject()->ActiveInHierarchy()) return;
  // Finished sparks destroy themselves but stay listed; dropping their dead references here stops
  // the list growing with each burst.
  std::erase_if(sparks_, [](const Ref<GameObject>& s) { return !s; });
  Scene& scene = *gameObject()->GetScene();
  constexpr float kTurn = 6.2831853f;
  for (int i = 0; i < count; ++i) {
    GameObject* spark = scene.CreateObject("Spark", transform());
    auto* rt = spark->AddComponent<RectTransform>();
    rt->SetSizeDelta(Vector2(size));
    rt->SetAnchoredPosition(Vector2(0.0f));
    auto* img = spark->AddComponent<Image>();
    img->sprite = Sprites::Get("builtin:circle");
    img->color = color;
    img->raycastTarget = false;
    // Even steps around the circle: with count 12, spark 3 gets a quarter turn and flies to about
    // (0, distance).
    const float a = kTurn * static_cast<float>(i) / static_cast<float>(std::max(count, 1));
    const Vector3 to(std::cos(a) * distance, std::sin(a) * distance, 0.0f);
    Ref<GameObject> keep(spark);
    sparks_.push_back(keep);
    Tweens::LocalMove(spark->transform(), to, duration).SetEase(Ease::OutCubic);
    Tweens::Scale(spark->transform(), 0.3f, duration);
    // The callback holds a Ref, not the raw pointer, because OnDisable may already have destroyed
    // the spark.
    Tweens::Fade(img, 0.0f, duration).SetEase(Ease::InQuad).OnComplete([keep] {
      if (GameObject* s = keep.Get()) s->GetScene()->Destroy(s);
    });
  }
}

void UiBurst::OnDisable() {
  // Sparks of a hidden panel would freeze half-faded when it shows again.
  for (const Ref<GameObject>& s : sparks_) {
    if (GameObject* go = s.Get()) go->GetScene()->Destroy(go);
  }
  sparks_.clear();
}

bool UiBurst::IsPlaying() const {
  return std::any_of(sparks_.begin(), sparks_.end(),
                     [](const Ref<GameObject>& s) { return s && !s->IsDestroyQueued(); });
}

}  // namespace scrap
