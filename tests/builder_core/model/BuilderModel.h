// The builder model test's harness: a seeded random sequence of builder
// actions run on a script, each checked against a small model of the
// builder's objects. An action is one row of a table: its name, when it may
// run, what it picks, what it does to the script, and what it does to the
// model. A later builder area adds its actions as rows of that table.
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/windows/Window.h"

namespace builder_model {

// What the builder should hold: each object's builder type, and each
// type's list of names in order.
struct Model {
  std::map<std::string, std::string> typeOf;
  std::map<std::string, std::vector<std::string>> lists;
  bool operator==(const Model&) const = default;
};

// The run's state: the random source, the model, the window the steps
// belong to, and the models on either side of the current undo step.
struct World {
  std::mt19937 rng;
  Model model;
  DialogPtr window = nullptr;
  int counter = 0;  // for fresh names
  Model stepBefore, stepAfter;
  bool hasStep = false;

  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[Below(from.size())]; }
  std::vector<std::string> Objects() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : model.typeOf) out.push_back(name);
    return out;
  }
};

// What an action picked before it runs (an object, a new name, a type).
struct Choice {
  std::string object, name, type;
};

struct Action {
  const char* name;
  bool (*can)(const World& world);
  Choice (*choose)(World& world);
  // Does the action through the builder; true when it made an undo step.
  bool (*apply)(World& world, const Choice& choice);
  void (*update)(World& world, const Choice& choice);
};

}  // namespace builder_model
