// The zone's searches against a plain model: random sequences of requests
// and frees run on a real zone chain and on a model that searches the way
// the zone is specified (the chain walked zone by zone, each free list
// scanned for the best fit), and every block must land at the same place.
// The sequences make long free lists and long chains, where the zone
// answers through its index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MessageCapture.h"

namespace {

// A place in a chain: the zone's position and the offset from its start.
struct Place {
  size_t zone;
  SInt32 offset;
  bool operator==(const Place&) const = default;
};

// The zone algorithm with plain searches, on simulated memory.
class ModelChain {
 public:
  ModelChain(SInt32 size, bool combine, SInt32 fixedSize) : size_(size), combine_(combine), fixed_(fixedSize) {
    zones_.push_back(Zone(size));
  }

  Place Malloc(SInt32 request) {
    SInt32 s = request == 0 ? 8 : (request + 7) & ~7;
    if (s + 8 > size_) {
      zones_.push_back(Zone(s + 8));
      Zone& own = zones_.back();
      Mark(own, 0, s, s);
      own.upper = s + 8;
      return {zones_.size() - 1, 4};
    }
    for (size_t i = 0;; i++) {
      if (i == zones_.size()) zones_.push_back(Zone(size_));
      Zone& z = zones_[i];
      SInt32 b = -1;
      if (IsFixed(z)) {
        for (SInt32 p = z.lower; p < z.upper; p += fixed_ + 8)
          if (Tag(z, p) < 0) {
            b = p;
            Mark(z, b, s, s);
            z.lower = b + s + 8;
            break;
          }
      } else {
        b = TakeBestFit(z, s);
      }
      if (b < 0 && z.size - z.upper >= s + 8) {
        b = z.upper;
        Mark(z, b, s, s);
        z.upper += s + 8;
        if (IsFixed(z)) z.lower = z.upper;
      }
      if (b >= 0) return {i, b + 4};
    }
  }

  // Answers the position of the zone the free closed, or -1.
  long Free(Place at) {
    Zone& z = zones_[at.zone];
    SInt32 h = at.offset - 4;
    SInt32 s = Tag(z, h);
    if (combine_ && !IsFixed(z)) {
      bool merged = false;
      if (h > 0 && Tag(z, h - 4) < 0) {
        SInt32 p = -Tag(z, h - 4);
        SInt32 ph = h - 8 - p;
        if (ph >= 0 && Tag(z, ph) == -p) {
          Mark(z, ph, p + s + 8, -(p + s + 8));
          h = ph;
          s = p + s + 8;
          merged = true;
        }
      }
      SInt32 nh = h + s + 8;
      if (nh < z.upper && Tag(z, nh) < 0) {
        SInt32 total = s - Tag(z, nh) + 8;
        auto entry = std::find(z.list.begin(), z.list.end(), nh);
        Mark(z, h, total, -total);
        if (merged) {
          *entry = -1;
          z.emptied++;
        } else {
          *entry = h;
        }
        merged = true;
      }
      if (merged) return -1;
    }
    if (h + s + 8 == z.upper) {
      if (h == 0 && at.zone != 0) {
        zones_.erase(zones_.begin() + static_cast<long>(at.zone));
        return static_cast<long>(at.zone);
      }
      z.upper = h;
      if (IsFixed(z) && h < z.lower) z.lower = h;
      return -1;
    }
    Mark(z, h, s, -s);
    if (IsFixed(z)) {
      if (h < z.lower) z.lower = h;
      return -1;
    }
    if (z.emptied > 20) {
      std::erase(z.list, -1);
      z.emptied = 0;
    }
    z.list.push_back(h);
    return -1;
  }

  // The walk's closing of chained zones that hold no allocated block:
  // their positions, from the last.
  std::vector<size_t> CloseEmptyChainedZones() {
    std::vector<size_t> closed;
    for (size_t i = zones_.size(); i-- > 1;) {
      const Zone& z = zones_[i];
      bool holds = false;
      for (SInt32 p = 0; p < z.upper && !holds; p += (Tag(z, p) < 0 ? -Tag(z, p) : Tag(z, p)) + 8)
        holds = Tag(z, p) > 0;
      if (!holds) {
        zones_.erase(zones_.begin() + static_cast<long>(i));
        closed.push_back(i);
      }
    }
    return closed;
  }

  size_t ZoneCount() const { return zones_.size(); }

 private:
  struct Zone {
    explicit Zone(SInt32 bytes) : size(bytes), words(static_cast<size_t>(bytes / 4 + 2), 0) {}
    SInt32 size;
    SInt32 upper = 0;
    SInt32 lower = 0;
    std::vector<SInt32> list;  // header offsets, -1 emptied
    SInt32 emptied = 0;
    std::vector<SInt32> words;
  };

  bool IsFixed(const Zone& z) const { return fixed_ && z.size == size_; }
  static SInt32 Tag(const Zone& z, SInt32 at) { return z.words[static_cast<size_t>(at / 4)]; }
  static void Mark(Zone& z, SInt32 h, SInt32 payload, SInt32 value) {
    z.words[static_cast<size_t>(h / 4)] = value;
    z.words[static_cast<size_t>((h + 4 + payload) / 4)] = value;
  }

  SInt32 TakeBestFit(Zone& z, SInt32 s) {
    SInt32 best = -1, bestPayload = 0;
    size_t bestEntry = 0;
    for (size_t i = 0; i < z.list.size(); i++) {
      if (z.list[i] < 0) continue;
      SInt32 f = -Tag(z, z.list[i]);
      if (f == s) {
        best = z.list[i], bestPayload = f, bestEntry = i;
        break;
      }
      if (f > s && (best < 0 || f < bestPayload)) best = z.list[i], bestPayload = f, bestEntry = i;
    }
    if (best < 0) return -1;
    if (bestPayload <= s + 12) {
      Mark(z, best, bestPayload, bestPayload);
      z.list[bestEntry] = -1;
      z.emptied++;
      return best;
    }
    Mark(z, best, s, s);
    SInt32 rest = best + s + 8;
    SInt32 restPayload = bestPayload - s - 8;
    Mark(z, rest, restPayload, -restPayload);
    z.list[bestEntry] = rest;
    SInt32 after = rest + restPayload + 8;
    if (combine_ && after < z.upper && Tag(z, after) < 0) {
      auto entry = std::find(z.list.begin(), z.list.end(), after);
      *entry = -1;
      z.emptied++;
      SInt32 merged = restPayload - Tag(z, after) + 8;
      Mark(z, rest, merged, -merged);
    }
    return best;
  }

  SInt32 size_;
  bool combine_;
  SInt32 fixed_;
  std::vector<Zone> zones_;
};

// Where a block of the real chain lies, counted as the model counts.
Place PlaceIn(ExpZoneRec* chain, LogicalAddress block) {
  size_t i = 0;
  for (ExpZoneRec* z = chain; z; z = z->next, i++) {
    Ptr p = static_cast<Ptr>(block);
    if (p >= z->start && p < z->start + z->size) return {i, static_cast<SInt32>(p - z->start)};
  }
  return {SIZE_MAX, -1};
}

// The places after a closed zone move down by one zone.
void ZoneClosed(std::vector<Place>& places, size_t closed) {
  for (Place& p : places)
    if (p.zone > closed) p.zone--;
}

size_t ChainLength(ExpZoneRec* chain) {
  size_t n = 0;
  for (; chain; chain = chain->next) n++;
  return n;
}

struct SearchRun {
  const char* name;
  SInt32 zoneSize;
  bool combine;
  SInt32 fixedSize;
  SInt32 largest;  // requests up to this size, now and then one beyond the zone
  int steps;
};

TEST(ZoneSearch, EveryBlockLandsWhereThePlainSearchPutsIt) {
  const SearchRun runs[] = {
      {"merging", 4000, true, 0, 240, 30000},
      {"not merging", 4000, false, 0, 240, 30000},
      {"few sizes", 2000, true, 0, 48, 30000},
      {"large zone", 400000, true, 0, 400, 20000},
      {"fixed size", 800, false, 24, 24, 20000},
  };
  for (const SearchRun& run : runs) {
    SCOPED_TRACE(run.name);
    MessageCapture messages;
    ExpZoneRec* chain = run.fixedSize ? CreateExpZone(run.zoneSize, 0, static_cast<short>(run.fixedSize))
                                      : CreateExpZone(run.zoneSize, run.combine ? 1 : 0, 0);
    ASSERT_NE(chain, nullptr);
    ModelChain model(run.zoneSize, run.combine, run.fixedSize);
    std::mt19937 random(20260101);
    std::vector<LogicalAddress> live;
    std::vector<Place> modelLive;
    size_t longestChain = 0;
    for (int step = 0; step < run.steps; step++) {
      // Phases of growth and shrinkage leave long free lists behind.
      bool growing = (step / 3000) % 2 == 0;
      if (live.empty() || random() % 100 < (growing ? 60u : 35u)) {
        SInt32 request = static_cast<SInt32>(random() % static_cast<UInt32>(run.largest + 1));
        if (!run.fixedSize && random() % 500 == 0) request = run.zoneSize + static_cast<SInt32>(random() % 64);
        if (run.fixedSize) request = run.fixedSize;
        LogicalAddress got = ExpZoneMalloc(chain, request);
        ASSERT_NE(got, nullptr);
        Place want = model.Malloc(request);
        Place place = PlaceIn(chain, got);
        ASSERT_EQ(place, want) << "step " << step << ", request " << request;
        live.push_back(got);
        modelLive.push_back(want);
      } else {
        size_t i = random() % live.size();
        ASSERT_EQ(ExpZoneFree(chain, live[i]), 1) << "step " << step;
        long closed = model.Free(modelLive[i]);
        live[i] = live.back();
        live.pop_back();
        modelLive[i] = modelLive.back();
        modelLive.pop_back();
        if (closed >= 0) ZoneClosed(modelLive, static_cast<size_t>(closed));
      }
      if (step % 5000 == 4999) {
        // A walk over the chain closes chained zones left empty.
        ExpZoneRec* at = chain;
        for (LogicalAddress p = GetNextZoneItem(&at, nullptr, nullptr); p; p = GetNextZoneItem(&at, p, nullptr)) {
        }
        for (size_t closed : model.CloseEmptyChainedZones()) ZoneClosed(modelLive, closed);
      }
      ASSERT_EQ(ChainLength(chain), model.ZoneCount()) << "step " << step;
      if (step % 1000 == 0) {
        for (size_t k = 0; k < live.size(); k++) {
          ASSERT_EQ(PlaceIn(chain, live[k]), modelLive[k]) << "step " << step;
        }
      }
      longestChain = std::max(longestChain, ChainLength(chain));
    }
    EXPECT_EQ(messages.count(), 0u);
    if (run.zoneSize < 10000) {
      EXPECT_GT(longestChain, 8u) << "the run makes a long chain";
    }
    CloseExpZone(chain);
  }
}

// Emptying a zone in the middle of its life forgets what the index knew:
// the zone serves from its start again, as a fresh one would.
TEST(ZoneSearch, EmptiedZoneServesLikeAFreshOne) {
  MessageCapture messages;
  ExpZoneRec* z = CreateExpZone(3000, 1, 0);
  std::vector<LogicalAddress> blocks;
  for (int i = 0; i < 400; i++) blocks.push_back(ExpZoneMalloc(z, 8 + (i % 7) * 8));
  for (size_t i = 0; i < blocks.size(); i += 2) ExpZoneFree(z, blocks[i]);
  ASSERT_GT(ChainLength(z), 2u);
  InitExpZone(z);
  EXPECT_EQ(z->next, nullptr);
  ModelChain model(3000, true, 0);
  std::mt19937 random(7);
  for (int i = 0; i < 2000; i++) {
    SInt32 request = static_cast<SInt32>(random() % 100);
    ASSERT_EQ(PlaceIn(z, ExpZoneMalloc(z, request)), model.Malloc(request)) << i;
  }
  EXPECT_EQ(messages.count(), 0u);
  CloseExpZone(z);
}

}  // namespace
