/*
 * Turns a parsed JSON document into a controller whose names have been resolved to indices, and
 * shares loaded controllers through a cache. FromJson works in a fixed order: parameters, states,
 * default state, then transitions, because each later part looks names up in the lists filled
 * before it. Every problem is reported through a ContentReader built for the path of the field
 * concerned, and the code after such a Fail relies on it not returning. Load wraps FromJson and
 * parses only when no live controller exists for the same library and path.
 */
#include "platform/anim/AnimatorController.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentLibrary.h"
#include "platform/engine/ContentReader.h"

namespace scrap {

namespace {

// A null result means the field is absent, which the callers treat as an empty or a missing list.
// The second reader exists only to make the error point at the field instead of at the document
// root.
const nlohmann::json* TakeList(ContentReader& r, BuildContext& ctx, const nlohmann::json& doc,
                               const char* field) {
  const nlohmann::json* list = r.Take(field);
  if (list && !list->is_array())
    ContentReader(ctx, doc, std::string("/") + field).Fail("expected a list");
  return list;
}

// The switch has no default, so a compiler can warn when a new mode lacks a case. The last return
// rejects a value outside the enumerators.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (mode) {
    case ConditionMode::If:
    case ConditionMode::IfNot:
      return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    case ConditionMode::Greater:
    case ConditionMode::Less:
      return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual:
      return type == AnimatorParameterType::Int;
  }
  return false;
}

}  // namespace

// FromJson also calls this on the half-filled list, where a hit means the name is a duplicate.
int AnimatorController::ParameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The -1 for "not found" equals AnimatorTransition::kAnyState, so a caller has to rule out an
// unknown name before storing the result as a source state.
int AnimatorController::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc,
                                                                 const std::string& file) {
  BuildContext ctx;
  ctx.library = ContentLibrary::Current();
  ctx.file = file;
  auto c = std::make_shared<AnimatorController>();
  c->file = file;
  ContentReader r(ctx, doc, "");
  if (!doc.is_object()) r.Fail("expected a controller object");

  if (const nlohmann::json* list = TakeList(r, ctx, doc, "parameters")) {
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& j = (*list)[i];
      std::string where = "/parameters/" + std::to_string(i);
      ContentReader pr(ctx, j, where);
      if (!j.is_object()) pr.Fail("expected a parameter object");
      AnimatorParameter p;
      pr.Require("name", p.name);
      // The labels stand in the order of the enumerators Float, Int, Bool, Trigger; keep the two
      // in step. A false result is taken to mean the field is absent.
      if (!pr.ReadEnum("type", p.type, {"float", "int", "bool", "trigger"}))
        pr.Fail("missing field \"type\"");
      // The default is read into a local of the declared type and then stored as a float, so true
      // becomes 1.0 and the int 3 becomes 3.0. An absent default leaves zero.
      if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
        bool b = false;
        pr.Read("default", b);
        p.defaultValue = b ? 1.0f : 0.0f;
      } else if (p.type == AnimatorParameterType::Int) {
        int v = 0;
        pr.Read("default", v);
        p.defaultValue = static_cast<float>(v);
      } else {
        pr.Read("default", p.defaultValue);
      }
      // A new parameter field has to be read above this call.
      pr.CheckAllRead();
      if (p.name.empty()) ContentReader(ctx, j, where + "/name").Fail("the name is empty");
      // The check comes before push_back, so the scan sees only earlier entries and cannot find
      // this one.
      if (c->ParameterIndex(p.name) >= 0)
        ContentReader(ctx, j, where + "/name").Fail("parameter \"" + p.name + "\" is listed twice");
      c->parameters.push_back(std::move(p));
    }
  }

  const nlohmann::json* states = TakeList(r, ctx, doc, "states");
  // Unlike the other two lists, this one is required, and the loop below dereferences it without
  // another test.
  if (!states || states->empty()) r.Fail("a controller needs at least one state in \"states\"");
  for (size_t i = 0; i < states->size(); ++i) {
    const nlohmann::json& j = (*states)[i];
    std::string where = "/states/" + std::to_string(i);
    ContentReader sr(ctx, j, where);
    if (!j.is_object()) sr.Fail("expected a state object");
    AnimatorState s;
    sr.Require("name", s.name);
    std::string clip;
    sr.Require("clip", clip);
    sr.Read("speed", s.speed);
    sr.CheckAllRead();
    // "Any" is reserved because a transition's "from" uses that word for kAnyState; a state so
    // named could not be chosen as a source.
    if (s.name.empty() || s.name == "Any")
      ContentReader(ctx, j, where + "/name").Fail("a state needs a name other than \"Any\"");
    if (c->StateIndex(s.name) >= 0)
      ContentReader(ctx, j, where + "/name").Fail("state \"" + s.name + "\" is listed twice");
    // A clip's own error is wrapped again so that the message names this controller's field as
    // well as the clip.
    try {
      s.clip = AnimationClip::Load(clip);
    } catch (const ContentError& e) {
      ContentReader(ctx, j, where + "/clip").Fail("clip \"" + clip + "\": " + e.what());
    }
    c->states.push_back(std::move(s));
  }

  std::string defaultState;
  r.Require("defaultState", defaultState);
  // Resolved only now, since the default may be any state in the list, including the last.
  c->defaultState = c->StateIndex(defaultState);
  if (c->defaultState < 0)
    ContentReader(ctx, doc, "/defaultState").Fail("no state named \"" + defaultState + "\"");

  if (const nlohmann::json* list = TakeList(r, ctx, doc, "transitions")) {
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& j = (*list)[i];
      std::string where = "/transitions/" + std::to_string(i);
      ContentReader tr(ctx, j, where);
      if (!j.is_object()) tr.Fail("expected a transition object");
      AnimatorTransition t;
      std::string from, to;
      tr.Require("from", from);
      tr.Require("to", to);
      tr.Read("hasExitTime", t.hasExitTime);
      tr.Read("exitTime", t.exitTime);
      tr.Read("duration", t.duration);
      const nlohmann::json* conditions = tr.Take("conditions");
      tr.CheckAllRead();
      // Both "Any" and an unknown name give -1 here, so the next check tests the text of "from" as
      // well as the index.
      t.from = from == "Any" ? AnimatorTransition::kAnyState : c->StateIndex(from);
      if (from != "Any" && t.from < 0)
        ContentReader(ctx, j, where + "/from").Fail("no state named \"" + from + "\"");
      t.to = c->StateIndex(to);
      if (t.to < 0) ContentReader(ctx, j, where + "/to").Fail("no state named \"" + to + "\"");
      // Zero is accepted for both times and there is no upper bound: an exitTime of 2.5 passes.
      if (t.exitTime < 0) ContentReader(ctx, j, where + "/exitTime").Fail("must not be below 0");
      if (t.duration < 0) ContentReader(ctx, j, where + "/duration").Fail("must not be below 0");
      if (conditions && !conditions->is_array())
        ContentReader(ctx, j, where + "/conditions").Fail("expected a list of conditions");
      // The null test comes first in the loop condition, so a transition without conditions never
      // reaches size().
      for (size_t k = 0; conditions && k < conditions->size(); ++k) {
        const nlohmann::json& cj = (*conditions)[k];
        std::string cwhere = where + "/conditions/" + std::to_string(k);
        ContentReader cr(ctx, cj, cwhere);
        if (!cj.is_object()) cr.Fail("expected a condition object");
        AnimatorCondition cond;
        std::string parameter;
        cr.Require("parameter", parameter);
        if (!cr.ReadEnum("mode", cond.mode,
                         {"if", "ifNot", "greater", "less", "equals", "notEqual"}))
          cr.Fail("missing field \"mode\"");
        cr.Read("threshold", cond.threshold);
        cr.CheckAllRead();
        cond.parameter = c->ParameterIndex(parameter);
        if (cond.parameter < 0)
          ContentReader(ctx, cj, cwhere + "/parameter")
              .Fail("no parameter named \"" + parameter + "\"");
        // The reference stays valid because the parameter list no longer grows at this stage.
        const AnimatorParameter& p = c->parameters[static_cast<size_t>(cond.parameter)];
        if (!ModeFits(cond.mode, p.type))
          ContentReader(ctx, cj, cwhere + "/mode")
              .Fail("this mode does not fit the type of parameter \"" + parameter + "\"");
        if (p.type == AnimatorParameterType::Trigger) t.usesTrigger = true;
        t.conditions.push_back(cond);
      }
      // An empty condition list is accepted only with hasExitTime set, which then becomes the sole
      // thing holding the transition back.
      if (t.conditions.empty() && !t.hasExitTime)
        tr.Fail("a transition needs conditions or an exit time (it would fire every frame)");
      c->transitions.push_back(std::move(t));
    }
  }
  r.CheckAllRead();
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
  ContentLibrary* library = ContentLibrary::Current();
  if (!library)
    throw ContentError(std::string(path), "", "no content library to load a controller from");
  // Weak pointers let a controller die with its last user; the expired entry stays until the next
  // load of that key overwrites it.
  static std::map<std::string, std::weak_ptr<const AnimatorController>, std::less<>> cache;
  // The key joins the library's address, its root and the path. A later library at a reused
  // address but with another root therefore gets its own entries.
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(library)) + "|" +
                    library->Root().string() + "|" + std::string(path);
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto c = it->second.lock()) return c;
  }
  std::shared_ptr<const AnimatorController> c = FromJson(library->GetData(path), std::string(path));
  // Stored only after FromJson has returned, so a load that throws leaves no entry and the next
  // call tries again.
  cache[key] = c;
  return c;
}

}  // namespace scrap
