// The builder model test's harness: a seeded random sequence of builder
// actions run on a script, each checked against a small model of the
// builder's objects. An action is one row of a table: its name, when it may
// run, what it picks, what it does to the script, and what it does to the
// model. A later builder area adds its actions as rows of that table.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/Window.h"

namespace builder_model {

// What the builder should hold: each object's builder type, each type's
// list of names in order, each owner's forward link attributes with the
// objects they name in order, the trash, and each object's user attribute
// definitions by name in order. `links`, the owners each object out of the
// trash lists, follows from the rest (`Derived`); it is not kept by hand.
struct Model {
  std::map<std::string, std::string> typeOf;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> below;
  std::set<std::string> trash;
  std::map<std::string, std::vector<std::string>> fields;
  std::map<std::string, std::set<std::string>> links;
  bool operator==(const Model&) const = default;

  // Owners out of the trash whose link attributes name `item`.
  std::set<std::string> OwnersOf(const std::string& item) const {
    std::set<std::string> out;
    for (const auto& [owner, attrs] : below)
      for (const auto& [attr, items] : attrs)
        if (!trash.contains(owner) && std::find(items.begin(), items.end(), item) != items.end()) out.insert(owner);
    return out;
  }
  // Whether `name` is linked to or links anything.
  bool HasEdges(const std::string& name) const {
    for (const auto& [owner, attrs] : below)
      for (const auto& [attr, items] : attrs)
        if (!items.empty() && (owner == name || std::find(items.begin(), items.end(), name) != items.end()))
          return true;
    return false;
  }
  // Trashing orphans what hangs only below the object, level by level.
  void Trash(const std::string& name) {
    if (!trash.insert(name).second) return;
    for (const auto& [attr, items] : below[name])
      for (const std::string& item : items)
        if (!trash.contains(item) && OwnersOf(item).empty()) Trash(item);
  }
  // Checking one object lists it in its type list; what hangs below it is
  // left alone.
  void List(const std::string& name) {
    auto& list = lists[typeOf[name]];
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  }
  // Taking an object out of the trash checks it and everything below it:
  // each is listed in its type list, re-linked and out of the trash.
  void Recover(const std::string& name) {
    trash.erase(name);
    List(name);
    for (const auto& [attr, items] : below[name])
      for (const std::string& item : items) Recover(item);
  }
  // The link check from the experiment `top`: every object it reaches,
  // depth first in list order, is listed in its type list and out of the
  // trash. True when that changed anything.
  bool Check(const std::string& top) {
    bool changed = false;
    std::function<void(const std::string&)> walk = [&](const std::string& owner) {
      for (const auto& [attr, items] : below[owner])
        for (const std::string& item : items) {
          changed |= trash.erase(item) > 0;
          auto& list = lists[typeOf[item]];
          if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item), changed = true;
          walk(item);
        }
    };
    walk(top);
    return changed;
  }
  // The model with empty lists dropped and the owners filled in.
  Model Derived() const {
    Model m = *this;
    std::erase_if(m.lists, [](const auto& kv) { return kv.second.empty(); });
    for (auto& [owner, attrs] : m.below) std::erase_if(attrs, [](const auto& kv) { return kv.second.empty(); });
    std::erase_if(m.below, [](const auto& kv) { return kv.second.empty(); });
    std::erase_if(m.fields, [](const auto& kv) { return kv.second.empty(); });
    m.links.clear();
    for (const auto& [name, type] : typeOf)
      if (!trash.contains(name))
        if (std::set<std::string> owners = OwnersOf(name); !owners.empty()) m.links[name] = owners;
    return m;
  }
};

// The run's state: the random source, the model, the window the steps
// belong to, and the models on either side of the current undo step.
struct World {
  std::mt19937 rng;
  Model model;
  DialogPtr window = nullptr;
  int counter = 0;  // for fresh names
  std::string made;  // the object or name an action made, for its model update
  std::function<std::string()> saved;  // the script saved, as text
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
  std::string owner, attr;  // a link: its owner and the owner's link attribute
  short at = 0, to = 0;     // positions in a list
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
