// An animator controller: parameters, states with clips, and the transitions between them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace scrap {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  ///< ints and bools as numbers (bools 0 or 1)
};

/// if / ifNot: bools and triggers; greater / less: floats and ints; equals / notEqual: ints.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  ///< index into the controller's parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  ///< state index, or kAnyState
  int to = 0;
  bool hasExitTime = false;
  /// Normalized time of the source state at which the transition may fire (below 1: once in
  /// every pass of a looping state).
  float exitTime = 1;
  float duration = 0.25f;  ///< cross-fade, seconds
  std::vector<AnimatorCondition> conditions;
  /// Whether a condition reads a trigger (an Any transition into the state already playing
  /// fires only then, so a held bool does not restart the state every frame).
  bool usesTrigger = false;
};

/// A controller file's content, shared between animators and never changed after loading.
class AnimatorController {
 public:
  std::string file;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  /// Index of the named parameter or state; -1 when there is none.
  int ParameterIndex(std::string_view name) const;
  int StateIndex(std::string_view name) const;

  /// The controller at path (content-relative) with its clips, loaded once per content
  /// library and shared. Throws ContentError naming the file and the field at fault.
  static std::shared_ptr<const AnimatorController> Load(std::string_view path);
  /// Reads a controller from a parsed document (its clips through the current library).
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json,
                                                      const std::string& file);
};

}  // namespace scrap
