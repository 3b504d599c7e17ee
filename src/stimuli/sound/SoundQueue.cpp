// The time queue of sound cues and ends, in ascending time; items of
// equal time keep their order of arrival.
#include "stimuli/sound/SoundODEV.h"

SoundTimeItem* queueHead = nullptr;

SoundTimeItem* addQueueItem(SInt32 time, SInt16 name, SInt16 type, SInt16 pair) {
  auto* item = new SoundTimeItem{time, name, type, pair, nullptr, nullptr};
  SoundTimeItem* after = nullptr;
  SoundTimeItem* before = queueHead;
  while (before && before->time <= time) {
    after = before;
    before = before->next;
  }
  item->prev = after;
  item->next = before;
  if (after)
    after->next = item;
  else
    queueHead = item;
  if (before) before->prev = item;
  return item;
}

void removeQueueItem(SoundTimeItem* item) {
  if (!queueHead || !item) return;
  if (item->prev)
    item->prev->next = item->next;
  else
    queueHead = item->next;
  if (item->next) item->next->prev = item->prev;
  delete item;
}

void Sound_EmptyQueue() {
  while (queueHead) removeQueueItem(queueHead);
}
