// The builder's object tree: the full link check of a generated script of
// about 1,000 objects (an experiment, 10 groups, 40 blocks, 160 trial
// types, 640 events, 40 factors of 3 levels) whose bookkeeping is already
// complete, so the check walks and verifies everything and repairs
// nothing. Reports milliseconds per check; goal under 50.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "builder_core/tree/LinkCheck.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Generates a script as text, loads it through BenchScript and times CheckAllLinks on it. Generate
// walks the tree from the experiment down, and each Object call files the object's entry text, its
// record in the builder data and its name under its kind, so the three agree. The benchmark adds
// the entries first and the builder data last, then runs two untimed checks: one to settle the
// script, one to prove that no repairs remain. Only then does the timed loop start.
struct Generated {
  std::vector<std::pair<std::string, std::string>> entries;  // name, text
  std::string data;                                          // the builder data entry's text
  std::vector<std::string> lists[7];
};

// One object: its entry text and its bookkeeping.
void Object(Generated& g, int kind, const std::string& name, const std::string& type, const std::string& owner,
            const std::string& text) {
  g.entries.emplace_back(name, text);
  g.data += "\r" + name + ":\r\tObjectType:> " + type;
  if (!owner.empty()) g.data += "\r\tLinks:> " + owner;
  // The kind indexes `lists` and must match the order of `listNames` in Generate: 0 is Groups, 3
  // Events, 6 Levels. The experiment passes -1 and goes in no list.
  if (kind >= 0) g.lists[kind].push_back(name);
}

// Each name brings its own leading space, so the result can follow a colon directly; no names give
// an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

Generated Generate() {
  Generated g;
  std::vector<std::string> groups;
  for (int gi = 0; gi < 10; gi++) groups.push_back("G" + std::to_string(gi));
  Object(g, -1, "Exp", "Experiment", "", "x\rGroups:" + Joined(groups));
  for (int gi = 0; gi < 10; gi++) {
    std::vector<std::string> blocks;
    // A name extends its owner's name, which keeps names unique across the script: event 0 of
    // trial type 1 in block 2 of group 3 is G3B2T1E0.
    for (int b = 0; b < 4; b++) blocks.push_back(groups[gi] + "B" + std::to_string(b));
    Object(g, 0, groups[gi], "Group", "Exp", "x\rBlocks:" + Joined(blocks));
    for (const std::string& block : blocks) {
      std::vector<std::string> trials;
      for (int t = 0; t < 4; t++) trials.push_back(block + "T" + std::to_string(t));
      const std::string factor = block + "F";
      Object(g, 1, block, "Block", groups[gi], "x\rTrialTypes:" + Joined(trials) + "\rFactors: " + factor);
      std::vector<std::string> levels;
      for (int l = 0; l < 3; l++) levels.push_back(factor + "L" + std::to_string(l));
      Object(g, 5, factor, "Factor", block, "x\rLevels:" + Joined(levels));
      for (const std::string& level : levels) Object(g, 6, level, "Level", factor, "x\rDur: 100");
      for (const std::string& trial : trials) {
        std::vector<std::string> events;
        for (int e = 0; e < 4; e++) events.push_back(trial + "E" + std::to_string(e));
        Object(g, 2, trial, "TrialType", block, "x\rEvents:" + Joined(events));
        for (const std::string& event : events) Object(g, 3, event, "Event", trial, "x\rDuration: 500");
      }
    }
  }
  const char* listNames[] = {"Groups", "Blocks", "TrialTypes", "Events", "Stimuli", "Factors", "Levels"};
  // No object is made with kind 4, so the Stimuli list stays empty and gets no line.
  for (int k = 0; k < 7; k++)
    if (!g.lists[k].empty()) g.data += "\r\"" + std::string(listNames[k]) + " In Script\":" + Joined(g.lists[k]);
  // Every level's attribute already has its definition.
  return g;
}

void BM_FullLinkCheck(benchmark::State& state) {
  Generated g = Generate();
  // The entries come to 1 + 10 + 40 + 160 + 640 + 40 + 120 = 1,011, so the table gets 1,021
  // records, one of them for BuilderData.
  bench::BenchScript script(static_cast<SInt16>(g.entries.size() + 10));
  for (auto& [name, text] : g.entries) script.Add(name, text);
  script.Add("BuilderData", "x" + g.data);
  if (!script.ok()) {
    state.SkipWithError("the script did not build");
    return;
  }
  CurrentInChange = 1;
  std::strcpy(currentExperimentName, "Exp");
  check_attrib_links = 0;
  // Cleared before the untimed checks and not again, so a message from those also fails the test
  // after the loop.
  bench::messageCount = 0;
  // The first check adds the factors' definitions; after it nothing is
  // left to repair.
  CheckAllLinks(nullptr, chk_Exp, nullptr, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
  check_attrib_links = 1;
  // Drops the first check's repairs from the count, so that the next check is judged alone.
  linkRepairCount = 0;
  CheckAllLinks(nullptr, chk_Exp, nullptr, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
  if (linkRepairCount != 0) {
    state.SkipWithError(("the generated bookkeeping needed " + std::to_string(linkRepairCount) + " repairs").c_str());
    return;
  }
  for (auto _ : state) {
    short ok = CheckAllLinks(nullptr, chk_Exp, nullptr, CallCheckAllLinksBack, VerifyFactorFunction, nullptr);
    benchmark::DoNotOptimize(ok);
  }
  // The count was zero when the loop began, so a repair in any iteration still shows here.
  if (linkRepairCount != 0 || bench::messageCount != 0) state.SkipWithError("the check repaired or reported");
  state.counters["objects"] = static_cast<double>(g.entries.size());
  state.counters["refs"] = static_cast<double>(refAllocCount);
  CurrentInChange = 0;
  currentExperimentName[0] = 0;
}
BENCHMARK(BM_FullLinkCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
